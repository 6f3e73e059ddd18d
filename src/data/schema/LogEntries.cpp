#include "data/schema/LogEntries.h"

#include <QStringList>

#include <vector>

namespace AuditLog {

namespace {

std::vector<Move> &moves()
{
    static std::vector<Move> living;
    return living;
}

std::optional<UndoUnderWay> &undoing()
{
    static std::optional<UndoUnderWay> living;
    return living;
}

} // namespace

Undoing::Undoing(qint64 entry, const QString &word)
{
    undoing() = UndoUnderWay{entry, word};
}

Undoing::~Undoing()
{
    undoing().reset();
}

std::optional<UndoUnderWay> currentUndo()
{
    return undoing();
}

QString undoWord(const QString &operation)
{
    if (operation.startsWith(undoPrefix))
        return redoPrefix + operation.mid(undoPrefix.size());
    if (operation.startsWith(redoPrefix))
        return undoPrefix + operation.mid(redoPrefix.size());
    return undoPrefix + operation;
}

Naming::Naming(Move move)
{
    moves().push_back(move);
}

Naming::~Naming()
{
    moves().pop_back();
}

Move currentMove()
{
    return moves().empty() ? Move::None : moves().front();
}

QString moveText(Move move)
{
    switch (move) {
    case Move::MoveOut:
        return movedOutText;
    case Move::ChangeOfRoom:
        return roomChangedText;
    case Move::None:
        break;
    }
    return QString();
}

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
    case Record::Database:
        break;
    }
    return QStringLiteral("数据库");
}

std::optional<Record> recordNamed(const QString &name)
{
    for (const Record record : {Record::Student, Record::Room, Record::Type, Record::User,
                                Record::Database, Record::Settings}) {
        if (recordName(record) == name)
            return record;
    }
    return std::nullopt;
}

QString Shape::text() const
{
    QStringList parts;
    for (const Field &field : fields)
        parts.append(QStringLiteral("'%1: ' || %2").arg(field.label, field.text));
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

const Shape &shapeOf(Record record)
{
    static const Shape student{QStringLiteral("学生信息"),
                               QStringLiteral("学号"),
                               {{QStringLiteral("姓名"), QStringLiteral("姓名")},
                                {QStringLiteral("性别"), QStringLiteral("性别")},
                                {studentsRoomLabel, QStringLiteral("cast(房间编号 as text)")},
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
        break;
    }
    return none;
}

} // namespace AuditLog
