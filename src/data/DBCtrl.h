#pragma once

#include "Recordset.h"
#include "Value.h"

#include <QList>
#include <QString>

#include <functional>

// The data store: one connection and one shared result set for the whole program. Every
// query replaces Rs; other statements leave it alone. ExecuteSQL tells of its two failures
// through the notice handler, which the window layer installs to show them as boxes; the
// record operations only return false.
namespace DBCtrl {

extern Recordset Rs;

inline const QString connectFailedText =
    QStringLiteral("连接数据库失败,请检查当前目录中数据库文件db.mdb是否存在!");
inline const QString statementFailedText = QStringLiteral("查询数据库失败,请检查SQL语句是否正确!");
// The connection box for the database at a location: the text above for a file, and for a
// server, one that names it.
QString connectFailedTextFor(const QString &location);

// The cascades back a database file up before they delete more than one row; a backup
// that cannot be made stops the deletion with this notice, naming the backup folder.
QString backupFailedText(const QString &folder);

enum class Notice { ConnectFailed, StatementFailed, BackupFailed };
// text: what the user is told (one of the texts above); details: the reason behind it.
using NoticeHandler =
    std::function<void(Notice notice, const QString &text, const QString &details)>;
// Replaces the handler; returns the one that was in place. Without one, notices are dropped.
NoticeHandler setNoticeHandler(NoticeHandler handler);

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
// Whether the cascades make their backup (on unless turned off); the benchmarks weigh it.
void setBackupsBeforeDeleting(bool on);

// The lowest number from `from` up that no row of the table has in the column, found
// through ExecuteSQL; 32768 when every one up to 32767 is taken. False when the query failed.
bool LowestFreeNumber(const QString &table, const QString &column, qint16 from, qint64 *number);

} // namespace DBCtrl
