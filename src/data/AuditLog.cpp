/*
 * Writes and reads the change log. Student, room and type changes are logged by an insert-select
 * that lets the database render each affected row as text, while write() takes ready-made texts
 * for the rest. An edit needs two calls around the update: beforeEdit() keeps the old text in an
 * Edit, and afterEdit() compares it with the row as it then stands. Reading goes through one
 * statement builder shared by both list() overloads.
 */
#include "AuditLog.h"

#include "DBCtrl.h"
#include "Engine.h"
#include "Recordset.h"
#include "Rights.h"
#include "Session.h"

#include <QDateTime>

namespace AuditLog {

namespace {

// SQL fragments put straight into statements, so they must stay constants and never carry user
// input.
struct Shape
{
    QString table;
    QString key;
    // The row as one text, in SQL that both engines read: what the entry says it was or became.
    QString text;
};

// Users and the database have no table to render here and get the empty shape, which makes no
// valid statement; their entries go through write().
const Shape &shapeOf(Record record)
{
    static const Shape student{
        QStringLiteral("学生信息"), QStringLiteral("学号"),
        QStringLiteral(
            "'姓名: ' || 姓名 || '; 性别: ' || 性别 || '; 房间: ' || 房间编号 || '; 年龄: "
            "' || 年龄 || '; 班级: ' || coalesce(班级, '') || '; 电话: ' || "
            "coalesce(电话, '') || '; 入住时间: ' || 日期")};
    // Concatenating null yields null, so a type without a name row falls back to its bare number:
    // type 2 reads as its name followed by (2), or just 2.
    static const Shape room{
        QStringLiteral("房间信息"), QStringLiteral("房间编号"),
        QStringLiteral(
            "'房间类型: ' || coalesce((select t.类型名称 from 房间类型 t where "
            "t.类型编号 = 房间信息.房间类型) || '(' || 房间类型 || ')', cast(房间类型 as "
            "text)) || '; 使用性别: ' || 使用性别 || '; 可否入住: ' || case when 可否入住 "
            "then 'True' else 'False' end")};
    static const Shape type{
        QStringLiteral("房间类型"), QStringLiteral("类型编号"),
        QStringLiteral("'类型名称: ' || 类型名称 || '; 限住人数: ' || 限住人数")};
    static const Shape none;
    switch (record) {
    case Record::Student:
        return student;
    case Record::Room:
        return room;
    case Record::Type:
        return type;
    case Record::User:
    case Record::Database:
        break;
    }
    return none;
}

const QString columns = QStringLiteral("时间, 用户, 操作, 对象, 记录, 原值, 新值");

// An entry for each row of the record's table that the condition picks, with what it was and
// what it became as SQL expressions over the row (its text, a bound value, or null).
QString fromRows(Record record, const QString &condition, const QString &before,
                 const QString &after, const QString &alsoWhere = QString())
{
    const Shape &shape = shapeOf(record);
    // The four leading placeholders are filled by who(). The multi-argument arg() substitutes in
    // one pass, so a percent sign inside a fragment is not expanded again. alsoWhere is joined
    // with "and", so a condition with a top-level "or" would need parentheses.
    return QStringLiteral("insert into 操作记录 (%1) select ?, ?, ?, ?, cast(%2 as text), %3, %4 "
                          "from %5 where %6%7 order by %2")
        .arg(columns, shape.key, before, after, shape.table, condition, alsoWhere);
}

// The order must match the first four names in columns.
QList<Value> who(const QString &operation, Record record)
{
    return {now(), Session::user(), operation, recordName(record)};
}

Value textOrNull(const QString &text)
{
    return text.isEmpty() ? Value() : Value(text);
}

// Local midnight of a day, as stored times are written.
QString startOf(const QDate &day)
{
    // Stored times are UTC text of one fixed form, so comparing them as text orders them by time.
    return QDateTime(day, QTime(0, 0)).toUTC().toString(Qt::ISODate);
}

QString selectStatement(const Filter &filter, QList<Value> *params)
{
    // The condition 1=1 lets each filter add itself with "and". Every placeholder is appended
    // together with its value, which keeps the two in the same order.
    QString sql = QStringLiteral("select 编号, %1 from 操作记录 where 1=1").arg(columns);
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
        // The end day is included by stopping before the next midnight. At UTC+8, a last day of
        // 2026-03-01 gives times before 2026-03-01T16:00:00Z.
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
    return sql + QStringLiteral(" order by 编号 desc");
}

// Shows the notice itself, so callers just return false.
bool mayRead()
{
    if (Rights::allows(Rights::Right::ReadLog))
        return true;
    DBCtrl::refused(Rights::whyNot(Rights::Right::ReadLog));
    return false;
}

} // namespace

QString recordName(Record record)
{
    switch (record) {
    case Record::Student:
        return QStringLiteral("学生");
    case Record::Room:
        return QStringLiteral("房间");
    case Record::Type:
        return QStringLiteral("房间类型");
    case Record::User:
        return QStringLiteral("用户");
    case Record::Database:
        break;
    }
    return QStringLiteral("数据库");
}

std::optional<Record> recordNamed(const QString &name)
{
    // Searches the names recordName() gives, so the two cannot disagree; a new Record value must
    // be added to this list as well.
    for (const Record record :
         {Record::Student, Record::Room, Record::Type, Record::User, Record::Database}) {
        if (recordName(record) == name)
            return record;
    }
    return std::nullopt;
}

// Must run while the rows still exist, since their text is read from the table.
bool deleting(Record record, const QString &condition)
{
    return DBCtrl::ExecuteSQL(
        fromRows(record, condition, shapeOf(record).text, QStringLiteral("null")),
        who(deletedText, record));
}

bool added(Record record, const QString &condition)
{
    return DBCtrl::ExecuteSQL(
        fromRows(record, condition, QStringLiteral("null"), shapeOf(record).text),
        who(addedText, record));
}

// The condition should pick one row and still pick it after the update, because afterEdit() uses
// it again; an edit that changes the key it names would go unlogged.
bool beforeEdit(Record record, const QString &condition, Edit *edit)
{
    const Shape &shape = shapeOf(record);
    *edit = {record, condition, std::nullopt};
    if (!DBCtrl::ExecuteSQL(
            QStringLiteral("select %1 from %2 where %3").arg(shape.text, shape.table, condition)))
        return false;
    // Without a row, before stays unset and afterEdit() succeeds without writing. The text has to
    // be copied out here, as the next statement replaces Rs.
    if (DBCtrl::Rs.recordCount() > 0)
        edit->before = DBCtrl::Rs.field(0).toString();
    return true;
}

bool afterEdit(const Edit &edit)
{
    if (!edit.before)
        return true;
    const QString text = shapeOf(edit.record).text;
    // The old text is bound twice: first as the stored old value, then for the comparison that
    // skips an unchanged row.
    return DBCtrl::ExecuteSQL(fromRows(edit.record, edit.condition, QStringLiteral("?"), text,
                                       QStringLiteral(" and %1 <> ?").arg(text)),
                              who(changedText, edit.record) << *edit.before << *edit.before);
}

bool write(Engine &db, const Entry &entry, EngineError *error)
{
    // Runs on the given engine rather than DBCtrl, so Rs is left alone. Seven values: four from
    // who(), then key, old and new text.
    return db.execute(
        QStringLiteral("insert into 操作记录 (%1) values (?, ?, ?, ?, ?, ?, ?)").arg(columns),
        who(entry.operation, entry.record)
            << entry.key << textOrNull(entry.before) << textOrNull(entry.after),
        nullptr, error);
}

bool list(const Filter &filter)
{
    if (!mayRead())
        return false;
    QList<Value> params;
    const QString sql = selectStatement(filter, &params);
    return DBCtrl::ExecuteSQL(sql, params);
}

// Builds the same statement as the other overload, but fills the caller's recordset and error.
bool list(Engine &db, const Filter &filter, Recordset *rows, EngineError *error)
{
    QList<Value> params;
    const QString sql = selectStatement(filter, &params);
    return db.execute(sql, params, rows, error);
}

bool users(QStringList *names)
{
    if (!mayRead() ||
        !DBCtrl::ExecuteSQL(QStringLiteral("select distinct 用户 from 操作记录 order by 用户")))
        return false;
    *names = DBCtrl::Rs.columnTexts(QStringLiteral("用户"));
    return true;
}

QString timeText(const Value &stored)
{
    const QString text = stored.toString();
    // The trailing Z of a stored time makes it UTC, which toLocalTime() needs: at UTC+8,
    // 2026-03-05T09:30:15Z becomes 2026/3/5 17:30:15.
    const QDateTime when = QDateTime::fromString(text, Qt::ISODate);
    if (!when.isValid())
        return text;
    return when.toLocalTime().toString(QStringLiteral("yyyy/M/d HH:mm:ss"));
}

QString now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

} // namespace AuditLog
