#pragma once

#include "data/base/Outcome.h"
#include "data/base/RoomId.h"
#include "data/base/TextTable.h"
#include "data/engine/Recordset.h"
#include "data/engine/Value.h"
#include "data/store/Rows.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What the building's four registers (repairs, hygiene inspections, visitors, late returns)
// share: how they keep and show times, the periods their lists are asked for, a room's
// building, their columns as the lists, exports, printouts and the tool show them, and the
// living student an entry is made for.
namespace Registers {

// A moment as the registers keep it (ISO 8601 in UTC: 2026-12-22T13:30:00Z), and back in the
// desk's local time (invalid for Null or a text that is none).
QString storedTime(const QDateTime &moment);
QDateTime timeOf(const Value &stored);
// As the lists show it, in the desk's local time: 2026/12/22 21:30. Empty for Null.
QString timeText(const Value &stored);
// A stored ISO date as the lists show it: 2026/12/22.
QString dateText(const Value &stored);

// Calendar days of the desk, both included; either end may be open (an invalid date).
struct Period
{
    QDate from, to;

    bool isOpen() const { return !from.isValid() && !to.isValid(); }
    bool contains(const QDate &day) const
    {
        return (!from.isValid() || day >= from) && (!to.isValid() || day <= to);
    }
};
// The month of the day given.
Period monthOf(const QDate &day);
// The period as typed (2026-12-01, 2026/12/1, ...), either text possibly empty. False, with
// what is wrong in the program's words, when a date cannot be read or the period ends before it
// starts.
bool readPeriod(const QString &from, const QString &to, Period *period, QString *message);
// The condition that a stored moment (the column) falls in the period, its values appended:
// from the desk's midnight of the first day to that of the day after the last.
QString momentIn(const QString &column, const Period &period, QList<Value> *params);
// The same for a stored ISO date.
QString dayIn(const QString &column, const Period &period, QList<Value> *params);

// The building's name of the room of the statement's row `room` (an alias of 房间信息), as SQL;
// Null for a room of none. Every register filters and groups by it.
QString buildingOf(const QString &room);
// A list's own read joins the building once instead (a subquery of each row opens and closes
// its cursors row after row): the join of 楼栋 as `listBuilding` to the room `room`, and the
// building's name it gives (Null for a room of none).
QString joinBuilding(const QString &room);
inline const QString listBuilding = QStringLiteral("bd.楼栋名称");
// What a list shows for a room without a building.
QString buildingText(const Value &stored);

// A query and its values, for a list that the data store or the tool's engine runs.
struct Query
{
    QString sql;
    QList<Value> params;
};
// The conditions on where an entry is that every register's list takes: the rooms of the
// buildings given (by the building's name of its room as it is now, `buildingName` as SQL; 未分楼栋
// for those of none), one room (by the identity in the column given); empty for what is not
// asked.
QString inPlace(const QString &buildingName, const QString &roomColumn,
                const QStringList &buildings, RoomId roomAsked, QList<Value> *params);
// The buildings of a filter that asks for one building, or for all (empty).
QStringList buildingsOf(const QString &building);
// A register's statement run through the data store: its rows, or its failure (told).
Fallible<Recordset> read(const Query &query);
// Its rows as Row reads them, in the statement's order.
template <class Row> Fallible<Rows<Row>> rowsOf(const Query &query)
{
    const Fallible<Recordset> rows = read(query);
    if (!rows)
        return rows.outcome;
    return Rows<Row>(*rows);
}
// Its first row, as Row reads it; none when there is none.
template <class Row> Fallible<std::optional<Row>> firstOf(const Query &query)
{
    const Fallible<Recordset> rows = read(query);
    if (!rows)
        return rows.outcome;
    if (rows->recordCount() == 0)
        return std::optional<Row>();
    return std::optional(Row::read(*rows, 0));
}

// A column of a register's list: what it is headed, the field of the rows it shows, and how a
// value reads there.
struct Column
{
    enum class Shown { AsStored, Time, Date, Money, Building };
    QString header;
    QString field;
    Shown shown = Shown::AsStored;
    bool number = false; // a count or a number of the database: right-aligned, sorted as one
};
QString text(const Column &column, const Value &value);
// The same for scripts (the tool's CSV): a moment as stored (UTC), a date in ISO form, money as
// typed (1234.50), no building as empty.
QString plainText(const Column &column, const Value &value);
// The columns without the building's while no row of the snapshot has one.
QList<Column> shownColumns(const QList<Column> &columns, const Recordset &rows);
// Rows read by their entries' numbers, the latest entered first, in the order of the time in
// the field, the latest first (equal times by number): entries are mostly entered as they
// happen, so this is most often one pass that finds them in order already; a wide snapshot
// sorts much faster here than in the engine.
Recordset latestFirst(const Recordset &rows, const QString &timeField);
// A 16-bit number that may be Null.
std::optional<qint16> optionalNumber(const Value &value);
// Every shown cell of a row, and every row as a table (an export, a printout, the tool).
QStringList rowTexts(const QList<Column> &columns, const Recordset &rows, int row);
TextTable table(const QList<Column> &columns, const Recordset &rows);

// The student an entry names, living here now, read inside the entry's transaction: Gone, with
// the user's text, for a student who has moved out (or never moved in).
struct Living
{
    qint16 number = 0;
    QString name;
    RoomId room;
    qint16 roomNo = 0;
};
Fallible<Living> livingStudent(qint16 number);
// The room an entry names, read the same way: its number; Gone, with the text, when it is gone.
Fallible<qint16> roomStillThere(RoomId room);

// A moment an entry is given (invalid: now), refused when it lies ahead (a time that has not
// come cannot have been seen): Invalid, with the text naming the field.
Fallible<QDateTime> pastMoment(const QDateTime &given, const QString &field);

} // namespace Registers
