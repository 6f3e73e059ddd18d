#pragma once

#include "data/base/Outcome.h"
#include "data/base/RoomId.h"
#include "data/dormitory/Registers.h"
#include "data/store/Rows.h"

#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

// The visitors' book (访客登记) as the windows and the tool read it, the latest first. A
// visitor's document number is kept whole but read here only as every list, export, printout,
// the log and the tool show it: masked (3301**********1234). Only wholeIdNumber reads it whole,
// for an administrator. The record operations that enter visits and their leaving are in
// RegisterOperations.h.
namespace Visits {

// The number as it is shown everywhere: its first four and last four characters, the rest
// starred (fewer kept of a short number, so that at least a third of it is always hidden).
QString masked(const QString &idNumber);

// A visit as a list reads it (the fields of columns()), or with its room's identity and who
// registered it, as its own read (withId) has it for its dialog.
struct Visit
{
    qint64 id = 0;
    QString name;
    QString shownId; // masked
    QString phone;
    qint16 student = 0;
    QString studentName;
    RoomId room;
    qint16 roomNo = 0;
    QString building;  // empty while rooms have none
    QDateTime in, out; // local time; out invalid while the visitor is inside
    QString clerk, outClerk;

    bool inside() const { return !out.isValid(); }
    static Visit read(const Recordset &rows, int row);
};

inline const QString idField = QStringLiteral("访客编号");
inline const QString nameField = QStringLiteral("姓名");
inline const QString shownIdField = QStringLiteral("显示号码");
inline const QString phoneField = QStringLiteral("电话");
inline const QString studentField = QStringLiteral("学号");
inline const QString studentNameField = QStringLiteral("学生姓名");
inline const QString roomField = QStringLiteral("房间标识");
inline const QString roomNoField = QStringLiteral("房间编号");
inline const QString buildingField = QStringLiteral("楼栋");
inline const QString inField = QStringLiteral("来访时间");
inline const QString outField = QStringLiteral("离开时间");
inline const QString clerkField = QStringLiteral("登记人");
inline const QString outClerkField = QStringLiteral("离开登记人");

const QList<Registers::Column> &columns();
QList<Registers::Column> shownColumns(const Recordset &rows);

struct Filter
{
    QStringList buildings; // of the rooms of those buildings (none: of all)
    RoomId room;
    Registers::Period period; // came then
    std::optional<qint16> student;
    bool insideOnly = false; // not yet left
    QDateTime cameBefore;    // came before this moment
    qint64 id = 0;
};
// The statement of a list (the fields of columns()), or of whole entries (what withId reads).
enum class Fields { List, Whole };
Registers::Query select(const Filter &filter, Fields fields = Fields::List);
Fallible<Rows<Visit>> list(const Filter &filter = {});
// The visitors still inside.
Fallible<Rows<Visit>> inside();
// A student's visitors, for the student list.
Fallible<Rows<Visit>> ofStudent(qint16 student);
Fallible<std::optional<Visit>> withId(qint64 id);

// The office's closing hour last passed at the moment: today's when it has, else yesterday's.
QDateTime lastClosing(const QTime &closing, const QDateTime &now);
// The closing the visit should have left by: the first at or after it came.
QDateTime closingAfter(const QTime &closing, const QDateTime &in);
// The visitors still inside that the office's closing hour has passed on (需要注意), at the
// moment given (invalid: now).
Fallible<Rows<Visit>> pastClosing(const QDateTime &now = QDateTime());

// The visitor's whole document number, for the entry's own dialog: Refused (told) unless the
// account is an administrator now; Gone when the visit is not there.
Fallible<QString> wholeIdNumber(qint64 visit);

} // namespace Visits
