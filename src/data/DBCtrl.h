#pragma once

#include "Recordset.h"
#include "Value.h"

#include <QList>
#include <QString>

// The data store: one connection and one shared result set for the whole program. Every
// query replaces Rs; other statements leave it alone. Failures are told to the user here, in
// the two boxes of ExecuteSQL; the record operations only return false.
namespace DBCtrl {

extern Recordset Rs;

inline const QString connectFailedText =
    QStringLiteral("连接数据库失败,请检查当前目录中数据库文件db.mdb是否存在!");
inline const QString statementFailedText = QStringLiteral("查询数据库失败,请检查SQL语句是否正确!");

bool OpenConn();
// Runs one statement with its text values bound in order. A statement is a query when its
// first six characters are exactly "select".
bool ExecuteSQL(const QString &sql, const QList<Value> &params = {});
void CloseConn();

bool AddStuInfo(qint16 StuNo, const QString &StuName, const QString &Sex, qint16 RoomNo, qint16 Age,
                const QString &Phone, const QString &StuClass, const QString &InDate);
bool EditStuInfo(qint16 StuNo, const QString &StuName, const QString &Sex, qint16 RoomNo,
                 qint16 Age, const QString &Phone, const QString &StuClass);
bool DelStuInfo(qint16 KeyNo, bool ByStuNo);
bool AddRoomInfo(qint16 RoomNo, qint16 TypeId, const QString &Sex, bool CanUse);
bool EditRoomInfo(qint16 RoomNo, qint16 TypeId, const QString &Sex, bool CanUse);
bool DelRoomInfo(qint16 KeyNo, bool ByRoomNo);
bool AddRoomClass(const QString &TypeName, qint16 FullValue);
bool EditRoomClass(qint16 TypeId, const QString &TypeName, qint16 FullValue);
bool DelRoomClass(qint16 TypeId);

} // namespace DBCtrl
