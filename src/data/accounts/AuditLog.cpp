#include "data/accounts/AuditLog.h"

#include "data/accounts/Rights.h"
#include "data/accounts/Session.h"
#include "data/base/Clock.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/store/DBCtrl.h"

#include <QDateTime>

namespace AuditLog {

namespace {

struct Field
{
    QString label;
    QString text; // SQL that both engines read, giving the field's value as text, never Null
};

struct Shape
{
    QString table;
    QString key; // what names the row in an entry
    QList<Field> fields;
    QString lookup = key;                  // what finds the row
    QString room = QStringLiteral("null"); // the room an entry is about, by its identity

    // The row as one text: what an entry says was added or deleted.
    QString text() const
    {
        QStringList parts;
        for (const Field &field : fields)
            parts.append(QStringLiteral("'%1: ' || %2").arg(field.label, field.text));
        return parts.join(QStringLiteral(" || '; ' || "));
    }
    // Each field's text of the row with the bound key, in order, and first the key's.
    QString select() const
    {
        QStringList texts{QStringLiteral("cast(%1 as text)").arg(key)};
        for (const Field &field : fields)
            texts.append(field.text);
        texts.append(room);
        return QStringLiteral("select %1 from %2 where %3=?")
            .arg(texts.join(QStringLiteral(", ")), table, lookup);
    }
};

const Shape &shapeOf(Record record)
{
    static const Shape student{QStringLiteral("学生信息"),
                               QStringLiteral("学号"),
                               {{QStringLiteral("姓名"), QStringLiteral("姓名")},
                                {QStringLiteral("性别"), QStringLiteral("性别")},
                                {QStringLiteral("房间"), QStringLiteral("cast(房间编号 as text)")},
                                {QStringLiteral("年龄"), QStringLiteral("cast(年龄 as text)")},
                                {QStringLiteral("班级"), QStringLiteral("coalesce(班级, '')")},
                                {QStringLiteral("电话"), QStringLiteral("coalesce(电话, '')")},
                                {QStringLiteral("入住时间"), QStringLiteral("日期")}}};
    static const Shape room{
        QStringLiteral("房间信息"),
        QStringLiteral("房间编号"),
        {{QStringLiteral("房间类型"),
          QStringLiteral("coalesce((select t.类型名称 from 房间类型 t where t.类型编号 = "
                         "房间信息.房间类型) || '(' || 房间类型 || ')', cast(房间类型 as text))")},
         {QStringLiteral("使用性别"), QStringLiteral("使用性别")},
         {QStringLiteral("可否入住"),
          QStringLiteral("case when 可否入住 then 'True' else 'False' end")}},
        QStringLiteral("房间标识"),
        QStringLiteral("房间标识")};
    static const Shape type{
        QStringLiteral("房间类型"),
        QStringLiteral("类型编号"),
        {{QStringLiteral("类型名称"), QStringLiteral("类型名称")},
         {QStringLiteral("限住人数"), QStringLiteral("cast(限住人数 as text)")}}};
    const auto optional = [](const QString &column) {
        return QStringLiteral("coalesce(cast(%1 as text), '')").arg(column);
    };
    const QString roomId = QStringLiteral("房间标识");
    const Field roomNo{QStringLiteral("房间"), QStringLiteral("cast(房间编号 as text)")};
    static const Shape repair{
        QStringLiteral("报修"),
        QStringLiteral("报修编号"),
        {roomNo,
         {QStringLiteral("床号"), optional(QStringLiteral("床号"))},
         {QStringLiteral("报修类别"), QStringLiteral("报修类别")},
         {QStringLiteral("报修内容"), optional(QStringLiteral("报修内容"))},
         {QStringLiteral("报修人"), QStringLiteral("报修人")},
         {QStringLiteral("学号"), optional(QStringLiteral("学号"))},
         {QStringLiteral("报修时间"), QStringLiteral("报修时间")},
         {QStringLiteral("状态"), QStringLiteral("状态")},
         {QStringLiteral("完成人"), optional(QStringLiteral("完成人"))},
         {QStringLiteral("完成时间"), optional(QStringLiteral("完成时间"))},
         // In yuan, as it is typed: whole fen, never negative.
         {QStringLiteral("费用"),
          QStringLiteral("cast(费用 / 100 as text) || '.' || case when 费用 % 100 < 10 then '0' "
                         "else '' end || cast(费用 % 100 as text)")}},
        QStringLiteral("报修编号"),
        roomId};
    static const Shape inspection{QStringLiteral("卫生检查"),
                                  QStringLiteral("检查编号"),
                                  {{QStringLiteral("检查日期"), QStringLiteral("检查日期")},
                                   {QStringLiteral("检查人"), QStringLiteral("检查人")},
                                   {QStringLiteral("评分方式"), QStringLiteral("评分方式")}}};
    static const Shape inspectionResult{
        QStringLiteral("卫生检查结果"),
        QStringLiteral("结果编号"),
        {{QStringLiteral("检查编号"), QStringLiteral("cast(检查编号 as text)")},
         roomNo,
         {QStringLiteral("分数"), optional(QStringLiteral("分数"))},
         {QStringLiteral("等级"), optional(QStringLiteral("等级"))},
         {QStringLiteral("备注"), optional(QStringLiteral("备注"))}},
        QStringLiteral("结果编号"),
        roomId};
    // The document's number as every list shows it, never whole.
    static const Shape visit{QStringLiteral("访客登记"),
                             QStringLiteral("访客编号"),
                             {{QStringLiteral("姓名"), QStringLiteral("姓名")},
                              {QStringLiteral("证件号码"), QStringLiteral("显示号码")},
                              {QStringLiteral("电话"), optional(QStringLiteral("电话"))},
                              {QStringLiteral("学号"), QStringLiteral("cast(学号 as text)")},
                              {QStringLiteral("学生姓名"), QStringLiteral("学生姓名")},
                              roomNo,
                              {QStringLiteral("来访时间"), QStringLiteral("来访时间")},
                              {QStringLiteral("离开时间"), optional(QStringLiteral("离开时间"))}},
                             QStringLiteral("访客编号"),
                             roomId};
    static const Shape lateReturn{QStringLiteral("晚归登记"),
                                  QStringLiteral("晚归编号"),
                                  {{QStringLiteral("学号"), QStringLiteral("cast(学号 as text)")},
                                   {QStringLiteral("姓名"), QStringLiteral("姓名")},
                                   roomNo,
                                   {QStringLiteral("返回时间"), QStringLiteral("返回时间")},
                                   {QStringLiteral("原因"), optional(QStringLiteral("原因"))}},
                                  QStringLiteral("晚归编号"),
                                  roomId};
    static const Shape none;
    switch (record) {
    case Record::Student:
        return student;
    case Record::Room:
        return room;
    case Record::Type:
        return type;
    case Record::Repair:
        return repair;
    case Record::Inspection:
        return inspection;
    case Record::InspectionResult:
        return inspectionResult;
    case Record::Visit:
        return visit;
    case Record::LateReturn:
        return lateReturn;
    case Record::User:
    case Record::Database:
    case Record::Settings:
        break;
    }
    return none;
}

// The first row that the query left in Rs, as texts (its room last, as a value); none when it
// found no row.
std::optional<QStringList> firstRow(Value *room = nullptr)
{
    if (DBCtrl::Rs.recordCount() == 0)
        return std::nullopt;
    QStringList texts;
    DBCtrl::Rs.moveFirst();
    for (int c = 0; c + 1 < DBCtrl::Rs.fieldCount(); ++c)
        texts.append(DBCtrl::Rs.field(c).toString());
    if (room)
        *room = DBCtrl::Rs.field(DBCtrl::Rs.fieldCount() - 1);
    return texts;
}

const QString columns = QStringLiteral("时间, 用户, 操作, 对象, 记录, 原值, 新值");
const QString columnsWithRoom = columns + QStringLiteral(", 房间标识");

bool writing = true;

// An entry for each row of the record's table that the condition picks, with what it was and
// what it became as SQL expressions over the row (its text, or null). A condition on a bound
// value keeps one text for every row, so that the statement is prepared once.
QString fromRows(Record record, const QString &condition, const QString &before,
                 const QString &after)
{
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
    return QDateTime(day, QTime(0, 0)).toUTC().toString(Qt::ISODate);
}

QString selectStatement(const Filter &filter, QList<Value> *params)
{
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
    case Record::Settings:
        return QStringLiteral("办公室设置");
    case Record::Repair:
        return QStringLiteral("报修");
    case Record::Inspection:
        return QStringLiteral("卫生检查");
    case Record::InspectionResult:
        return QStringLiteral("卫生检查结果");
    case Record::Visit:
        return QStringLiteral("访客登记");
    case Record::LateReturn:
        return QStringLiteral("晚归登记");
    case Record::Database:
        break;
    }
    return QStringLiteral("数据库");
}

const QList<Record> &records()
{
    static const QList<Record> all = {Record::Student, Record::Room,       Record::Type,
                                      Record::User,    Record::Database,   Record::Settings,
                                      Record::Repair,  Record::Inspection, Record::InspectionResult,
                                      Record::Visit,   Record::LateReturn};
    return all;
}

std::optional<Record> recordNamed(const QString &name)
{
    for (const Record record : records()) {
        if (recordName(record) == name)
            return record;
    }
    return std::nullopt;
}

bool deleting(Record record, const QString &column, const Value &value)
{
    if (!writing)
        return true;
    return DBCtrl::ExecuteSQL(fromRows(record, column + QStringLiteral("=?"),
                                       shapeOf(record).text(), QStringLiteral("null")),
                              who(deletedText, record) << value);
}

bool deletingStudentsOfType(qint16 typeId)
{
    if (!writing)
        return true;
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
    return added(record, shapeOf(record).lookup, key);
}

bool added(Record record, const QString &column, const Value &value)
{
    if (!writing)
        return true;
    return DBCtrl::ExecuteSQL(fromRows(record, column + QStringLiteral("=?"),
                                       QStringLiteral("null"), shapeOf(record).text()),
                              who(addedText, record) << value);
}

bool added(Record record, const QString &keys)
{
    if (!writing)
        return true;
    const Shape &shape = shapeOf(record);
    return DBCtrl::ExecuteSQL(fromRows(record, QStringLiteral("%1 in (%2)").arg(shape.lookup, keys),
                                       QStringLiteral("null"), shape.text()),
                              who(addedText, record));
}

bool beforeEdit(Record record, const Value &key, Edit *edit)
{
    *edit = {record, key, std::nullopt};
    if (!writing)
        return true;
    if (!DBCtrl::ExecuteSQL(shapeOf(record).select(), {key}))
        return false;
    edit->before = firstRow();
    return true;
}

bool afterEdit(const Edit &edit)
{
    if (!edit.before)
        return true;
    const Shape &shape = shapeOf(edit.record);
    if (!DBCtrl::ExecuteSQL(shape.select(), {edit.key}))
        return false;
    Value room;
    const std::optional<QStringList> after = firstRow(&room);
    if (!after)
        return true;
    // What changed, field by field; an edit that changed nothing is no change.
    QStringList was, became;
    for (qsizetype i = 0; i < shape.fields.size(); ++i) {
        if (edit.before->at(i + 1) == after->at(i + 1))
            continue;
        const QString label = shape.fields.at(i).label + QStringLiteral(": ");
        was.append(label + edit.before->at(i + 1));
        became.append(label + after->at(i + 1));
    }
    if (was.isEmpty())
        return true;
    return DBCtrl::ExecuteSQL(
        QStringLiteral("insert into 操作记录 (%1) values (?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(columnsWithRoom),
        who(changedText, edit.record) << after->first() << was.join(QStringLiteral("; "))
                                      << became.join(QStringLiteral("; ")) << room);
}

bool write(Engine &db, const Entry &entry, EngineError *error)
{
    return db.execute(entrySql, entryValues(entry), nullptr, error);
}

bool write(const Entry &entry)
{
    if (!writing)
        return true;
    return DBCtrl::ExecuteSQL(entrySql, entryValues(entry));
}

Fallible<Recordset> list(const Filter &filter)
{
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

Fallible<QStringList> users()
{
    if (const Outcome allowed = Rights::check(Rights::Right::ReadLog); !allowed)
        return allowed;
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
    const QDateTime when = QDateTime::fromString(text, Qt::ISODate);
    if (!when.isValid())
        return text;
    return when.toLocalTime().toString(QStringLiteral("yyyy/M/d HH:mm:ss"));
}

QString now()
{
    return Clock::nowUtc().toString(Qt::ISODate);
}

} // namespace AuditLog
