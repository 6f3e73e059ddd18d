/*
 * Holds the words and row descriptions that entries of the log of changes are written from. Naming
 * and Undoing mark the work under way in process-wide state for as long as they live, and
 * currentMove and currentUndo read it, so either must be made before the work that is to be logged
 * under it. A Shape is a set of SQL fragments: shapeOf picks one by the kind of record and the
 * version, and its text() and select() join the fragments into an expression or a query. The
 * shapes from buildingsVersion on are copies of the earlier ones with changes, so an edit in
 * before() reaches both unless withBuildings replaces that part. No function here runs any SQL.
 */
#include "data/schema/LogEntries.h"

#include "data/base/RoomNames.h"
#include "data/schema/Schema.h"

#include <QStringList>

#include <vector>

namespace AuditLog {

namespace {

// The moves of the living Namings, in the order they were made. A static inside the function is
// built at its first use, so a caller in another source file need not care about the order in
// which globals are set up. The list is one for the whole process, not one for each thread.
std::vector<Move> &moves()
{
    static std::vector<Move> living;
    return living;
}

// A single slot, unlike the list of moves: it is empty when no undo is under way.
std::optional<UndoUnderWay> &undoing()
{
    static std::optional<UndoUnderWay> living;
    return living;
}

} // namespace

// Fills the slot, replacing whatever it held, and the destructor empties it without bringing an
// earlier value back. So Undoings must not be nested: the end of the inner one would end the outer
// one's mark too.
Undoing::Undoing(qint64 entry, const QString &word)
{
    undoing() = UndoUnderWay{entry, word};
}

Undoing::~Undoing()
{
    undoing().reset();
}

// Returns a copy, which stays as it was after the Undoing has ended.
std::optional<UndoUnderWay> currentUndo()
{
    return undoing();
}

// The prefix is exchanged, not put in front of the other, so the word stays at one prefix however
// often an entry is undone and redone: 迁出 gives 撤销迁出, that gives 重做迁出, and that gives 撤销迁出 again.
// An operation whose own name began with one of the prefixes would be taken for an undo or a redo.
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

// Takes off the last move, whichever Naming made it. That is its own only when Namings end in the
// reverse order of their making, as local variables do.
Naming::~Naming()
{
    moves().pop_back();
}

// The front is the outermost Naming: a move-out that makes a ChangeOfRoom Naming inside its work
// still reads as MoveOut. An outer Naming of Move::None hides the inner ones in the same way.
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

// recordNamed finds a kind again by this word, so the words must differ from each other, and a
// changed word no longer matches text kept under the old one. They are not always the table's
// name: a charge is 住宿费, while its table is 住宿费用.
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
    case Record::Term:
        return QStringLiteral("学期");
    case Record::Price:
        return QStringLiteral("住宿费标准");
    case Record::Charge:
        return QStringLiteral("住宿费");
    case Record::Payment:
        return QStringLiteral("收费");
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
    case Record::Building:
        return QStringLiteral("楼栋");
    // Leaves the switch for the return at the end, so that every path gives a word.
    case Record::Database:
        break;
    }
    return QStringLiteral("数据库");
}

// A new kind must be added here by hand: without it recordNamed does not find the kind, even when
// recordName has a word for it.
const QList<Record> &records()
{
    static const QList<Record> all = {Record::Student,    Record::Room,
                                      Record::Type,       Record::User,
                                      Record::Database,   Record::Settings,
                                      Record::Building,   Record::Term,
                                      Record::Price,      Record::Charge,
                                      Record::Payment,    Record::Repair,
                                      Record::Inspection, Record::InspectionResult,
                                      Record::Visit,      Record::LateReturn};
    return all;
}

// The reverse of recordName, by exact comparison. An unknown or empty name gives nullopt, not a
// default kind.
std::optional<Record> recordNamed(const QString &name)
{
    for (const Record record : records()) {
        if (recordName(record) == name)
            return record;
    }
    return std::nullopt;
}

// Gives an SQL expression, not the row's values: for a room type it is '类型名称: ' || 类型名称 || '; ' ||
// '限住人数: ' || cast(限住人数 as text). A Null in one part makes the whole expression Null, which is why
// columns that may be empty are wrapped in coalesce. Labels go between single quotes as they are,
// so a label must not contain one. Without fields the result is an empty string, which is no
// expression.
QString Shape::text() const
{
    QStringList parts;
    for (const Field &field : fields) {
        // Fields told in edits only are left out here, but select() reads them all.
        if (field.told == Field::Told::Always)
            parts.append(QStringLiteral("'%1: ' || %2").arg(field.label, field.text));
    }
    return parts.join(QStringLiteral(" || '; ' || "));
}

// With n fields the query has n + 2 columns: 0 is the key, field i is at i + 1, and the room is at
// n + 1. Readers depend on these positions, so a column added here shifts them. The one bound
// value is compared with lookup, which for a room is its identity and not the key that is shown.
// All three parts go into one arg call, so a percent sign inside a field's SQL is not taken for a
// place marker.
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

// Declared ahead because withBuildings starts from these shapes; the definition follows further
// down.
const Shape &before(Record record);

// From buildingsVersion on: rooms by their names, the bed and a room's place in edits.
const Shape &withBuildings(Record record)
{
    using Told = Field::Told;
    // Built once, from a copy, so the shape for earlier versions stays unchanged.
    static const Shape student = [] {
        Shape shape = before(Record::Student);
        // The field is found by its label, not its position, so fields in before() may be
        // reordered. Its new text falls back to the bare number when no room has the student's
        // 房间标识. The outer column is written with its table because the room in the subquery has a
        // column of the same name.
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
        // The key becomes an expression for display, while lookup keeps the 房间标识 it was copied
        // with, so the row is still found by its identity. keyColumn must be a real column and
        // therefore stays the number.
        shape.key = roomNameSql(shape.table);
        shape.keyColumn = QStringLiteral("房间编号");
        // SQLite sorts Nulls first by default and PostgreSQL last; saying it outright gives both
        // the same order, rooms in no building first.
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
    // Only these kinds differ from before(). The others are listed without a default, so that a
    // compiler that checks switches can point out a new kind.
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
    case Record::Term:
    case Record::Price:
    case Record::Charge:
    case Record::Payment:
    // The registers keep the room's number as it was when the entry was made.
    case Record::Repair:
    case Record::Inspection:
    case Record::InspectionResult:
    case Record::Visit:
    case Record::LateReturn:
        break;
    }
    return before(record);
}

} // namespace

// The returned reference is to a static shape and stays valid while the program runs. Pass the
// version of the database whose log is written: the newer shapes name columns and a table that an
// earlier one lacks.
const Shape &shapeOf(Record record, int version)
{
    return version >= Schema::buildingsVersion ? withBuildings(record) : before(record);
}

const Shape &shapeOf(Record record)
{
    return shapeOf(record, Schema::newestVersion());
}

namespace {

// Members left out at the end of a shape take their defaults in order of declaration: lookup and
// keyColumn become the key, and room becomes the text null. The statics are built at the first
// call and shared from then on.
const Shape &before(Record record)
{
    static const Shape student{QStringLiteral("学生信息"),
                               QStringLiteral("学号"),
                               {{QStringLiteral("姓名"), QStringLiteral("姓名")},
                                {QStringLiteral("性别"), QStringLiteral("性别")},
                                {roomLabel, QStringLiteral("cast(房间编号 as text)")},
                                {QStringLiteral("年龄"), QStringLiteral("cast(年龄 as text)")},
                                {QStringLiteral("班级"), QStringLiteral("coalesce(班级, '')")},
                                {QStringLiteral("电话"), QStringLiteral("coalesce(电话, '')")},
                                {QStringLiteral("入住时间"), QStringLiteral("日期")}},
                               QStringLiteral("房间编号, 学号")};
    // The type is shown with its number, such as 四人间(2) for type 2 of that name. When no such type
    // exists, the subquery is Null, and with it the whole concatenation, so coalesce falls back to
    // 2 alone.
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
    // A term by its number, which never changes, its name among its fields.
    static const Shape term{QStringLiteral("学期"),
                            QStringLiteral("学期编号"),
                            {{QStringLiteral("学期名称"), QStringLiteral("学期名称")},
                             {QStringLiteral("开始日期"), QStringLiteral("开始日期")},
                             {QStringLiteral("结束日期"), QStringLiteral("结束日期")}},
                            QStringLiteral("学期编号")};
    // A price is never edited: another for the same term takes its place.
    static const Shape price{
        QStringLiteral("住宿费标准"),
        QStringLiteral("标准编号"),
        {{QStringLiteral("房间类型"),
          QStringLiteral("coalesce((select t.类型名称 from 房间类型 t where t.类型编号 = "
                         "住宿费标准.类型编号) || '(' || 住宿费标准.类型编号 || ')', "
                         "cast(住宿费标准.类型编号 as text))")},
         {QStringLiteral("起始学期"),
          QStringLiteral("coalesce((select m.学期名称 from 学期 m where m.学期编号 = "
                         "住宿费标准.起始学期), cast(住宿费标准.起始学期 as text))")},
         {QStringLiteral("金额"), moneyText(QStringLiteral("金额"))}},
        QStringLiteral("标准编号")};
    // The term is looked up by its number and is empty text when there is none, whereas the room
    // number and the type's name are read from the charge's own row.
    static const Shape charge{
        QStringLiteral("住宿费用"),
        QStringLiteral("费用编号"),
        {{QStringLiteral("类别"), QStringLiteral("类别")},
         {QStringLiteral("学期"), QStringLiteral("coalesce((select m.学期名称 from 学期 m where "
                                                 "m.学期编号 = 住宿费用.学期编号), '')")},
         {QStringLiteral("学号"), QStringLiteral("cast(学号 as text)")},
         {QStringLiteral("姓名"), QStringLiteral("姓名")},
         {QStringLiteral("房间"), QStringLiteral("cast(房间编号 as text)")},
         {QStringLiteral("房间类型"), QStringLiteral("类型名称")},
         {QStringLiteral("起止"), QStringLiteral("起始日期 || ' - ' || 截止日期")},
         {QStringLiteral("计费"), QStringLiteral("计费")},
         {QStringLiteral("金额"), moneyText(QStringLiteral("金额"))},
         {QStringLiteral("冲正"), QStringLiteral("coalesce(cast(冲正费用 as text), '')")},
         {QStringLiteral("说明"), QStringLiteral("coalesce(说明, '')")}},
        QStringLiteral("费用编号")};
    static const Shape payment{
        QStringLiteral("住宿费收支"),
        QStringLiteral("收支编号"),
        {{QStringLiteral("类别"), QStringLiteral("类别")},
         {QStringLiteral("学号"), QStringLiteral("cast(学号 as text)")},
         {QStringLiteral("姓名"), QStringLiteral("姓名")},
         {QStringLiteral("金额"), moneyText(QStringLiteral("金额"))},
         {QStringLiteral("日期"), QStringLiteral("日期")},
         {QStringLiteral("方式"), QStringLiteral("coalesce(方式, '')")},
         {QStringLiteral("收据号"), QStringLiteral("coalesce(cast(收据号 as text), '')")},
         {QStringLiteral("冲正"), QStringLiteral("coalesce(cast(冲正收支 as text), '')")},
         {QStringLiteral("说明"), QStringLiteral("coalesce(说明, '')")}},
        QStringLiteral("收支编号")};
    // For columns that may be Null: gives empty text instead, so that one missing value does not
    // make the whole of text() Null.
    const auto optional = [](const QString &column) {
        return QStringLiteral("coalesce(cast(%1 as text), '')").arg(column);
    };
    const Field roomNo{QStringLiteral("房间"), QStringLiteral("cast(房间编号 as text)")};
    // lookup repeats the key only because the members are given by position and room comes after
    // it.
    static const Shape repair{QStringLiteral("报修"),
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
                               {QStringLiteral("费用"), moneyText(QStringLiteral("费用"))}},
                              QStringLiteral("报修编号"),
                              QStringLiteral("报修编号"),
                              roomColumn};
    // A round has no room of its own, so room keeps its default null; the results of the round
    // carry the rooms.
    static const Shape inspection{QStringLiteral("卫生检查"),
                                  QStringLiteral("检查编号"),
                                  {{QStringLiteral("检查日期"), QStringLiteral("检查日期")},
                                   {QStringLiteral("检查人"), QStringLiteral("检查人")},
                                   {QStringLiteral("评分方式"), QStringLiteral("评分方式")}},
                                  QStringLiteral("检查编号")};
    static const Shape inspectionResult{
        QStringLiteral("卫生检查结果"),
        QStringLiteral("结果编号"),
        {{QStringLiteral("检查编号"), QStringLiteral("cast(检查编号 as text)")},
         roomNo,
         {QStringLiteral("分数"), optional(QStringLiteral("分数"))},
         {QStringLiteral("等级"), optional(QStringLiteral("等级"))},
         {QStringLiteral("备注"), optional(QStringLiteral("备注"))}},
        QStringLiteral("结果编号"),
        QStringLiteral("结果编号"),
        roomColumn};
    // The field labelled 证件号码 reads the column 显示号码, the form meant for showing. Reading another
    // column here would put a different number into the log.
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
                             QStringLiteral("访客编号"),
                             roomColumn};
    static const Shape lateReturn{QStringLiteral("晚归登记"),
                                  QStringLiteral("晚归编号"),
                                  {{QStringLiteral("学号"), QStringLiteral("cast(学号 as text)")},
                                   {QStringLiteral("姓名"), QStringLiteral("姓名")},
                                   roomNo,
                                   {QStringLiteral("返回时间"), QStringLiteral("返回时间")},
                                   {QStringLiteral("原因"), optional(QStringLiteral("原因"))}},
                                  QStringLiteral("晚归编号"),
                                  QStringLiteral("晚归编号"),
                                  roomColumn};
    // For kinds without a described row: table, key and fields are empty, so its text() and
    // select() give no SQL that can run. A building comes here only for versions before
    // buildingsVersion.
    static const Shape none;
    switch (record) {
    case Record::Student:
        return student;
    case Record::Room:
        return room;
    case Record::Type:
        return type;
    case Record::Term:
        return term;
    case Record::Price:
        return price;
    case Record::Charge:
        return charge;
    case Record::Payment:
        return payment;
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
    case Record::Building:
        break;
    }
    return none;
}

} // namespace

// Works on whole fen with integer division: 123450 gives 1234.50, and 5 gives 0.05 through the
// added zero. The sign is written apart from the digits because -50 / 100 is 0 and would lose it;
// this way it gives -0.50. A Null amount gives Null, so a column that may be empty needs a
// coalesce around the result.
QString moneyText(const QString &column)
{
    return QStringLiteral("case when %1 < 0 then '-' else '' end || cast(abs(%1) / 100 as text) "
                          "|| '.' || case when abs(%1) % 100 < 10 then '0' else '' end || "
                          "cast(abs(%1) % 100 as text)")
        .arg(column);
}

} // namespace AuditLog
