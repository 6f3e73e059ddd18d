#pragma once

#include "data/base/Outcome.h"
#include "data/base/RoomId.h"
#include "data/dormitory/Registers.h"
#include "data/store/Rows.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// The late returns (晚归登记) as the windows and the tool read them, the latest first; how many
// a student has in a term, and the students with more than the office lets pass. The record
// operations are in RegisterOperations.h.
namespace LateReturns {

struct LateReturn
{
    qint64 id = 0;
    qint16 student = 0;
    QString name;
    RoomId room;
    qint16 roomNo = 0;
    QString building;
    QDateTime back; // local time
    QString reason;
    QString clerk;

    static LateReturn read(const Recordset &rows, int row);
};

inline const QString idField = QStringLiteral("晚归编号");
inline const QString studentField = QStringLiteral("学号");
inline const QString nameField = QStringLiteral("姓名");
inline const QString roomField = QStringLiteral("房间标识");
inline const QString roomNoField = QStringLiteral("房间编号");
inline const QString buildingField = QStringLiteral("楼栋");
inline const QString backField = QStringLiteral("返回时间");
inline const QString reasonField = QStringLiteral("原因");
inline const QString clerkField = QStringLiteral("登记人");

const QList<Registers::Column> &columns();
QList<Registers::Column> shownColumns(const Recordset &rows);

struct Filter
{
    QStringList buildings; // of the rooms of those buildings (none: of all)
    RoomId room;
    Registers::Period period; // back then
    std::optional<qint16> student;
    qint64 id = 0;
};
Registers::Query select(const Filter &filter);
Fallible<Rows<LateReturn>> list(const Filter &filter = {});
// A student's late returns, for the student list.
Fallible<Rows<LateReturn>> ofStudent(qint16 student);
Fallible<std::optional<LateReturn>> withId(qint64 id);

// The term a day falls in: the spring term from 1 February to 31 July, the autumn term from
// 1 August to 31 January, so that each holds its holidays' end.
Registers::Period termOf(const QDate &day);
QString termText(const Registers::Period &term); // 2026/8/1-2027/1/31
// A student's late returns in the term.
Fallible<qint64> countIn(qint16 student, const Registers::Period &term);

// A student with more late returns in a term than the limit: how many, the last, and the
// student's name and room as the latest entry has them.
struct Frequent
{
    qint16 student = 0;
    QString name;
    qint16 roomNo = 0;
    QString building;
    qint64 count = 0;
    QDateTime last;

    static Frequent read(const Recordset &rows, int row);
};
inline const QString countField = QStringLiteral("次数");
inline const QString lastField = QStringLiteral("最近返回时间");
const QList<Registers::Column> &frequentColumns();
// The students over the limit in the term (a building's, when given), the most first; the limit
// is the office's when none is given.
Fallible<Rows<Frequent>> overLimit(const Registers::Period &term,
                                   std::optional<int> limit = std::nullopt,
                                   const QString &building = QString());
Registers::Query overLimitQuery(const Registers::Period &term, int limit,
                                const QString &building = QString());

} // namespace LateReturns
