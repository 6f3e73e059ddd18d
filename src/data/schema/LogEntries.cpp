#include "data/schema/LogEntries.h"

#include "data/base/RoomNames.h"
#include "data/schema/Schema.h"

#include <QStringList>

namespace AuditLog {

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
    case Record::Building:
        return QStringLiteral("楼栋");
    case Record::Database:
        break;
    }
    return QStringLiteral("数据库");
}

std::optional<Record> recordNamed(const QString &name)
{
    for (const Record record : {Record::Student, Record::Room, Record::Type, Record::User,
                                Record::Database, Record::Settings, Record::Building}) {
        if (recordName(record) == name)
            return record;
    }
    return std::nullopt;
}

QString Shape::text() const
{
    QStringList parts;
    for (const Field &field : fields) {
        if (field.told == Field::Told::Always)
            parts.append(QStringLiteral("'%1: ' || %2").arg(field.label, field.text));
    }
    return parts.join(QStringLiteral(" || '; ' || "));
}

QString Shape::select() const
{
    QStringList texts{QStringLiteral("cast(%1 as text)").arg(key)};
    for (const Field &field : fields)
        texts.append(field.text);
    texts.append(room);
    return QStringLiteral("select %1 from %2 where %3=?")
        .arg(texts.join(QStringLiteral(", ")), table, lookup);
}

namespace {

const Shape &before(Record record);

// From buildingsVersion on: rooms by their names, the bed and a room's place in edits.
const Shape &withBuildings(Record record)
{
    using Told = Field::Told;
    static const Shape student = [] {
        Shape shape = before(Record::Student);
        for (Field &field : shape.fields) {
            if (field.label == roomLabel)
                field.text =
                    QStringLiteral("coalesce((select %1 from 房间信息 r where r.房间标识 = "
                                   "学生信息.房间标识), cast(房间编号 as text))")
                        .arg(roomNameSql(QStringLiteral("r")));
        }
        shape.fields.append({QStringLiteral("床位"),
                             QStringLiteral("coalesce(cast(床位 as text), '')"),
                             Told::InEditsOfTheSameRoom});
        return shape;
    }();
    static const Shape room = [] {
        Shape shape = before(Record::Room);
        shape.key = roomNameSql(shape.table);
        shape.keyColumn = QStringLiteral("房间编号");
        shape.orderOfDeleted = QStringLiteral("房间信息.楼栋标识 nulls first, 房间信息.房间编号");
        shape.fields.append({QStringLiteral("楼栋"),
                             QStringLiteral("coalesce((select b.楼栋名称 from 楼栋 b where "
                                            "b.楼栋标识 = 房间信息.楼栋标识), '%1')")
                                 .arg(noBuildingText),
                             Told::InEdits});
        shape.fields.append({QStringLiteral("楼层"),
                             QStringLiteral("coalesce(cast(楼层 as text), '')"), Told::InEdits});
        return shape;
    }();
    // A building by its name, which its fields tell too (a rename among them).
    static const Shape building{
        QStringLiteral("楼栋"),
        QStringLiteral("楼栋名称"),
        {{QStringLiteral("楼栋名称"), QStringLiteral("楼栋名称")},
         {QStringLiteral("性别"), QStringLiteral("coalesce(楼栋性别, '不限')")},
         {QStringLiteral("备注"), QStringLiteral("coalesce(备注, '')")}},
        QStringLiteral("楼栋名称"),
        QStringLiteral("楼栋标识"),
        QStringLiteral("null"),
        QString()};
    switch (record) {
    case Record::Student:
        return student;
    case Record::Room:
        return room;
    case Record::Building:
        return building;
    case Record::Type:
    case Record::User:
    case Record::Database:
    case Record::Settings:
        break;
    }
    return before(record);
}

} // namespace

const Shape &shapeOf(Record record, int version)
{
    return version >= Schema::buildingsVersion ? withBuildings(record) : before(record);
}

const Shape &shapeOf(Record record)
{
    return shapeOf(record, Schema::newestVersion());
}

namespace {

const Shape &before(Record record)
{
    static const Shape student{QStringLiteral("学生信息"),
                               QStringLiteral("学号"),
                               {{QStringLiteral("姓名"), QStringLiteral("姓名")},
                                {QStringLiteral("性别"), QStringLiteral("性别")},
                                {QStringLiteral("房间"), QStringLiteral("cast(房间编号 as text)")},
                                {QStringLiteral("年龄"), QStringLiteral("cast(年龄 as text)")},
                                {QStringLiteral("班级"), QStringLiteral("coalesce(班级, '')")},
                                {QStringLiteral("电话"), QStringLiteral("coalesce(电话, '')")},
                                {QStringLiteral("入住时间"), QStringLiteral("日期")}},
                               QStringLiteral("房间编号, 学号")};
    static const Shape room{
        QStringLiteral("房间信息"),
        QStringLiteral("房间编号"),
        {{QStringLiteral("房间类型"),
          QStringLiteral("coalesce((select t.类型名称 from 房间类型 t where t.类型编号 = "
                         "房间信息.房间类型) || '(' || 房间类型 || ')', cast(房间类型 as text))")},
         {QStringLiteral("使用性别"), QStringLiteral("使用性别")},
         {QStringLiteral("可否入住"),
          QStringLiteral("case when 可否入住 then 'True' else 'False' end")}},
        QStringLiteral("房间编号"),
        roomColumn,
        roomColumn};
    static const Shape type{
        QStringLiteral("房间类型"),
        QStringLiteral("类型编号"),
        {{QStringLiteral("类型名称"), QStringLiteral("类型名称")},
         {QStringLiteral("限住人数"), QStringLiteral("cast(限住人数 as text)")}},
        QStringLiteral("类型编号")};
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
    case Record::Settings:
    case Record::Building:
        break;
    }
    return none;
}

} // namespace

} // namespace AuditLog
