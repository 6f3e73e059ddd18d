/*
 * Writes the entries of 操作记录 and reads them back. Record operations mostly log with an insert that
 * selects from the record's own table, so an entry's texts come from the rows as they stand at
 * that moment: deletions are logged before the delete, additions after the insert. An edit takes
 * two calls, beforeEdit and afterEdit, around the update, and only the fields that differ are
 * written. Functions without an engine parameter go through DBCtrl, and several of them replace
 * its shared Rs. Every listing gets its statement from selectStatement.
 */
#include "data/accounts/AuditLog.h"

#include "data/accounts/Rights.h"
#include "data/base/Clock.h"
#include "data/base/Session.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/store/DBCtrl.h"

#include <QDateTime>

namespace AuditLog {

namespace {

// The first row that the query left in Rs, as texts (its room last, as a value); none when it
// found no row.
std::optional<QStringList> firstRow(Value *room = nullptr)
{
    if (DBCtrl::Rs.recordCount() == 0)
        return std::nullopt;
    QStringList texts;
    DBCtrl::Rs.moveFirst();
    // Stops one column short because the last is the room. The key is therefore text 0 and the
    // record's fields start at 1, which afterEdit counts on.
    for (int c = 0; c + 1 < DBCtrl::Rs.fieldCount(); ++c)
        texts.append(DBCtrl::Rs.field(c).toString());
    if (room)
        *room = DBCtrl::Rs.field(DBCtrl::Rs.fieldCount() - 1);
    return texts;
}

const QString columnsWithRoom = columns + QStringLiteral(", ") + roomColumn;

bool writing = true;

// Whether the program writes the entries of a change now: not where the database does.
bool programWrites()
{
    // With no engine open, the flag alone decides; on Postgres the answer is no even while the
    // flag is on.
    Engine *db = DBCtrl::engine();
    return writing && !(db && keptByDatabase(*db));
}

// An entry for each row of the record's table that the condition picks, with what it was and
// what it became as SQL expressions over the row (its text, or null). A condition on a bound
// value keeps one text for every row, so that the statement is prepared once.
QString fromRows(Record record, const QString &condition, const QString &before,
                 const QString &after)
{
    // The four bare places take the values of who(), so callers append the condition's values
    // after them. The texts go in with one arg call, which does not look for markers inside a text
    // it has just inserted.
    const Shape &shape = shapeOf(record);
    return QStringLiteral("insert into 操作记录 (%1) select ?, ?, ?, ?, cast(%2 as text), %3, %4, "
                          "%5 from %6 where %7 order by %2")
        .arg(columnsWithRoom, shape.key, before, after, shape.room, shape.table, condition);
}

// One entry as it is given, through either path.
const QString entrySql =
    QStringLiteral("insert into 操作记录 (%1) values (?, ?, ?, ?, ?, ?, ?)").arg(columns);

QList<Value> who(const QString &operation, Record record)
{
    // The order is that of the first four places in every insert here, and writeLogin replaces the
    // user by its index.
    return {now(), Session::user(), operation, recordName(record)};
}

Value textOrNull(const QString &text)
{
    return text.isEmpty() ? Value() : Value(text);
}

QList<Value> entryValues(const Entry &entry)
{
    return who(entry.operation, entry.record)
           << entry.key << textOrNull(entry.before) << textOrNull(entry.after);
}

// Local midnight of a day, as stored times are written.
QString startOf(const QDate &day)
{
    // At UTC+8, 5 March 2026 becomes 2026-03-04T16:00:00Z. Stored times have the same form, so
    // comparing them as text compares them in time.
    return QDateTime(day, QTime(0, 0)).toUTC().toString(Qt::ISODate);
}

QString selectStatement(const Filter &filter, QList<Value> *params)
{
    // The condition that is always true lets each filter below start with "and". Each one appends
    // its value as it adds its place, which keeps the two in step.
    QString sql = QStringLiteral("select %1 from 操作记录 where 1=1").arg(columns);
    if (!filter.user.isEmpty()) {
        sql += QStringLiteral(" and 用户=?");
        params->append(filter.user);
    }
    if (filter.from.isValid()) {
        sql += QStringLiteral(" and 时间>=?");
        params->append(startOf(filter.from));
    }
    if (filter.to.isValid()) {
        sql += QStringLiteral(" and 时间<?");
        // The last day counts in full: up to 5 March means before midnight of 6 March, so an entry
        // at 23:59:59 on the 5th is listed.
        params->append(startOf(filter.to.addDays(1)));
    }
    if (filter.record) {
        sql += QStringLiteral(" and 对象=?");
        params->append(recordName(*filter.record));
    }
    if (!filter.key.isEmpty()) {
        sql += QStringLiteral(" and 记录=?");
        params->append(filter.key);
    }
    // Times are whole seconds, so entries of one operation can share one; the number still tells
    // them apart.
    return sql + QStringLiteral(" order by 编号 desc");
}

} // namespace

QString roleText(const QString &stored)
{
    // Goes from the stored text to a role and back, so a text that stands for no named role reads
    // as (无).
    const QString name = Session::roleName(Session::roleNamed(stored));
    return QStringLiteral("角色: ") + (name.isEmpty() ? QStringLiteral("(无)") : name);
}

bool keptByDatabase(const Engine &db)
{
    return db.dialect() == Engine::Dialect::Postgres;
}

bool deleting(Record record, const QString &column, const Value &value)
{
    if (!programWrites())
        return true;
    // The same delete is logged as a move-out when it is part of one; other records' deletions are
    // unaffected by the current move.
    const bool movedOut = record == Record::Student && currentMove() == Move::MoveOut;
    return DBCtrl::ExecuteSQL(fromRows(record, column + QStringLiteral("=?"),
                                       shapeOf(record).text(), QStringLiteral("null")),
                              who(movedOut ? movedOutText : deletedText, record) << value);
}

bool deletingStudentsOfType(qint16 typeId)
{
    if (!programWrites())
        return true;
    // Built apart from fromRows because it orders by room before key and leaves the room column
    // out, so these entries carry no room.
    const Shape &shape = shapeOf(Record::Student);
    return DBCtrl::ExecuteSQL(
        QStringLiteral("insert into 操作记录 (%1) select ?, ?, ?, ?, cast(%2 as text), %3, null "
                       "from %4 where 房间标识 in (select 房间标识 from 房间信息 where 房间类型=?) "
                       "order by 房间编号, %2")
            .arg(columns, shape.key, shape.text(), shape.table),
        who(deletedText, Record::Student) << typeId);
}

bool added(Record record, const Value &key)
{
    // The lookup column finds the row, while the shape's key expression names it in the entry; for
    // a room the two differ.
    return added(record, shapeOf(record).lookup, key);
}

bool added(Record record, const QString &column, const Value &value)
{
    if (!programWrites())
        return true;
    return DBCtrl::ExecuteSQL(fromRows(record, column + QStringLiteral("=?"),
                                       QStringLiteral("null"), shapeOf(record).text()),
                              who(addedText, record) << value);
}

bool added(Record record, const QList<Value> &keys)
{
    if (!programWrites())
        return true;
    // One statement logs them all, an entry for each row found; a key without a row adds nothing
    // and is no error.
    const Shape &shape = shapeOf(record);
    return DBCtrl::ExecuteSQL(
        fromRows(record,
                 QStringLiteral("%1 in (%2)").arg(shape.lookup, DBCtrl::placesFor(keys.size())),
                 QStringLiteral("null"), shape.text()),
        who(addedText, record) + keys);
}

bool addedWhere(Record record, const QString &condition, const QList<Value> &bound)
{
    // The condition becomes part of the SQL, so its values belong in bound, in the order of its
    // places.
    if (!programWrites())
        return true;
    return DBCtrl::ExecuteSQL(
        fromRows(record, condition, QStringLiteral("null"), shapeOf(record).text()),
        who(addedText, record) + bound);
}

bool beforeEdit(Record record, const Value &key, Edit *edit)
{
    *edit = {record, key, std::nullopt};
    // Leaves before empty, which is how afterEdit knows that there is nothing to log.
    if (!programWrites())
        return true;
    if (!DBCtrl::ExecuteSQL(shapeOf(record).select(), {key}))
        return false;
    edit->before = firstRow();
    return true;
}

bool afterEdit(const Edit &edit)
{
    // Only before is asked here, not programWrites: an edit that was read while writing was on is
    // still logged if it is turned off in between.
    if (!edit.before)
        return true;
    const Shape &shape = shapeOf(edit.record);
    if (!DBCtrl::ExecuteSQL(shape.select(), {edit.key}))
        return false;
    Value room;
    const std::optional<QStringList> after = firstRow(&room);
    // The row is no longer found under its key, so there is nothing to compare and no entry.
    if (!after)
        return true;
    // What changed, field by field; an edit that changed nothing is no change.
    QStringList was, became;
    // Settled in a loop of its own, since a field that depends on it may come before the room in
    // the shape's order.
    bool roomKept = true;
    for (qsizetype i = 0; i < shape.fields.size(); ++i) {
        if (shape.fields.at(i).label == roomLabel)
            roomKept = edit.before->at(i + 1) == after->at(i + 1);
    }
    // If field A went from 1 to 2 and B stayed 3, the texts are "A: 1" and "A: 2". Fields told
    // only in edits of the same room are left out once the room differs.
    for (qsizetype i = 0; i < shape.fields.size(); ++i) {
        if (edit.before->at(i + 1) == after->at(i + 1) ||
            (shape.fields.at(i).told == Field::Told::InEditsOfTheSameRoom && !roomKept))
            continue;
        const QString label = shape.fields.at(i).label + QStringLiteral(": ");
        was.append(label + edit.before->at(i + 1));
        became.append(label + after->at(i + 1));
    }
    if (was.isEmpty())
        return true;
    // A student's room can also differ outside a change of room; that is logged as an ordinary
    // edit.
    const bool changedRoom =
        edit.record == Record::Student && !roomKept && currentMove() == Move::ChangeOfRoom;
    // Key and room are those read after the update. The eight places are who()'s four, the key,
    // both texts and the room.
    return DBCtrl::ExecuteSQL(
        QStringLiteral("insert into 操作记录 (%1) values (?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(columnsWithRoom),
        who(changedRoom ? roomChangedText : changedText, edit.record)
            << after->first() << was.join(QStringLiteral("; ")) << became.join(QStringLiteral("; "))
            << room);
}

bool write(Engine &db, const Entry &entry, EngineError *error)
{
    // The flag of setWriting is not asked here, so turning it off leaves these entries in place.
    if (keptByDatabase(db))
        return true;
    return db.execute(entrySql, entryValues(entry), nullptr, error);
}

bool writeLogin(Engine &db, const Entry &entry, EngineError *error)
{
    // Replaces the session's user, since a name that is still logging in is not the session's yet.
    // Unlike write, this also inserts on a server.
    QList<Value> values = entryValues(entry);
    values[1] = entry.key;
    return db.execute(entrySql, values, nullptr, error);
}

bool write(const Entry &entry)
{
    if (!programWrites())
        return true;
    return DBCtrl::ExecuteSQL(entrySql, entryValues(entry));
}

Fallible<Recordset> list(const Filter &filter)
{
    // Checked before the log is queried; a refusal or a failed read of the role goes back as it
    // is.
    if (const Outcome allowed = Rights::check(Rights::Right::ReadLog); !allowed)
        return allowed;
    QList<Value> params;
    const QString sql = selectStatement(filter, &params);
    Recordset rows;
    if (!DBCtrl::select(sql, params, &rows))
        return DBCtrl::failure();
    return rows;
}

bool list(Engine &db, const Filter &filter, Recordset *rows, EngineError *error)
{
    QList<Value> params;
    const QString sql = selectStatement(filter, &params);
    return db.execute(sql, params, rows, error);
}

std::unique_ptr<Cursor> listing(Engine &db, const Filter &filter, EngineError *error)
{
    QList<Value> params;
    const QString sql = selectStatement(filter, &params);
    return db.query(sql, params, error);
}

Fallible<QStringList> users()
{
    if (const Outcome allowed = Rights::check(Rights::Right::ReadLog); !allowed)
        return allowed;
    // The names arrive in the shared Rs, replacing any result a caller was still reading there.
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select distinct 用户 from 操作记录 order by 用户")))
        return DBCtrl::failure();
    return DBCtrl::Rs.columnTexts(QStringLiteral("用户"));
}

void setWriting(bool on)
{
    writing = on;
}

QString timeText(const Value &stored)
{
    const QString text = stored.toString();
    // At UTC+8, 2026-12-22T09:30:15Z is shown as 2026/12/22 17:30:15.
    const QDateTime when = QDateTime::fromString(text, Qt::ISODate);
    if (!when.isValid())
        return text;
    return when.toLocalTime().toString(QStringLiteral("yyyy/M/d HH:mm:ss"));
}

QString now()
{
    // Whole seconds in one fixed form, which the text comparisons in selectStatement rely on.
    return Clock::nowUtc().toString(Qt::ISODate);
}

} // namespace AuditLog
