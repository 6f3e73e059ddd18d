// Bringing students in from a spreadsheet: the columns found by their headers, each row's
// problems named, numbers and rooms given, and the whole batch written in one transaction or
// not at all.

#include "data/dormitory/RecordOperations.h"
#include "support/EngineTest.h"
#include "support/NoticeRecorder.h"
#include "support/SheetFiles.h"
#include "support/TestDatabase.h"

#include "data/base/Text.h"
#include "data/dormitory/IntakeColumns.h"
#include "data/dormitory/IntakePlan.h"
#include "data/dormitory/RoomAllocation.h"
#include "data/dormitory/Students.h"
#include "data/files/Backups.h"
#include "data/store/DBCtrl.h"
#include "sheets/IntakeSheet.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

using namespace Intake;

namespace {

// A fixed day in place of the clock: the ages and default move-in dates expected below are worked
// out from it.
const QDate today(2026, 9, 1);

// Fields that are not listed stay as a new RawRow has them. The tests use this for a sheet that
// lacks a column, and set kinds by hand where a cell is a number, a date or an error.
RawRow row(int sheetRow, const QList<QPair<Field, QString>> &values)
{
    RawRow raw;
    raw.sheetRow = sheetRow;
    for (const auto &[field, text] : values)
        raw.setValue(field, text);
    return raw;
}

// A student of the sheet with the usual fields: number, name, sex, room.
RawRow student(int sheetRow, const QString &number, const QString &name, const QString &sex,
               const QString &room = QString(), const QString &className = QString())
{
    // Room and class are set even when empty, as with a blank cell. For the plan a blank room and
    // an absent one come to the same: rows 14 and 15 of the problem test both report a missing
    // room.
    return row(sheetRow, {{Field::StudentNo, number},
                          {Field::Name, name},
                          {Field::Sex, sex},
                          {Field::Room, room},
                          {Field::Class, className}});
}

// Reads the dormitory from the database that is open at the moment, so a TestDatabase must exist
// before the call. The day is set on a copy of the options; a caller that goes on to write() has
// to set it in its own.
Plan planOf(const QList<RawRow> &rows, Options options = Options())
{
    options.today = today;
    const Fallible<Dormitory> dormitory = readDormitory();
    // Not the fatal form, which needs a function returning void.
    EXPECT_TRUE(dormitory);
    return makePlan(rows, *dormitory, options);
}

// One entry for each student in the order given, with "-" for a student who got no bed.
QString roomTexts(const QList<std::optional<qint16>> &found)
{
    QStringList texts;
    for (const auto &room : found)
        texts.append(room ? QString::number(*room) : QStringLiteral("-"));
    return texts.join(QLatin1Char(' '));
}

// Tests of this fixture run once for each engine. Inside them onServer() tells which one it is,
// for the places where the SQL or the expected result differs.
class IntakeWriting : public EngineTest
{
};

} // namespace

RUN_ON_EACH_ENGINE(IntakeWriting);

TEST(RoomAllocation, FreeBedsOfOpenRoomsOfTheSexLowestFirstEachClassKeptTogether)
{
    using RoomAllocation::Room;
    using RoomAllocation::Student;
    const QString m = QStringLiteral("男"), f = QStringLiteral("女");
    // Students of one sex and class are alike to the allocation, so copies of one value will do.
    const auto students = [](const QString &sex, const QString &group, int count) {
        return QList<Student>(count, Student{sex, group});
    };
    // Rooms given out of order; 102 is closed, 104 is women's, 105 of another type.
    const QList<Room> rooms = {{103, 1, m, true, 4}, {101, 1, m, true, 2}, {102, 1, m, false, 4},
                               {104, 1, f, true, 4}, {105, 2, m, true, 6}, {106, 1, m, true, 4}};
    const struct
    {
        // With type 1 the open men's rooms are 101, 103 and 106 with 2, 4 and 4 beds. Three
        // students do not fit 101 and go to 103. Of seven, two fill 101, four fill 103 and the
        // last goes to 106. When any type will do, the five left after 101 fit 105 whole, so 103
        // is passed over. Eleven students meet ten beds, and one is left without.
        const char *what;
        QList<Student> students;
        // No value means rooms of any type.
        std::optional<qint16> type;
        QString expected;
    } cases[] = {
        {"a small class takes the lowest room that holds it whole",
         students(m, QStringLiteral("一班"), 3), 1, QStringLiteral("103 103 103")},
        {"a larger class fills rooms from the lowest up, the rest into one room",
         students(m, QStringLiteral("一班"), 7), 1, QStringLiteral("101 101 103 103 103 103 106")},
        {"any type: the lowest rooms of every type", students(m, QStringLiteral("一班"), 7),
         std::nullopt, QStringLiteral("101 101 105 105 105 105 105")},
        {"the larger class first, each in rooms of its own where beds allow",
         students(m, QStringLiteral("小班"), 2) + students(m, QStringLiteral("大班"), 4), 1,
         QStringLiteral("101 101 103 103 103 103")},
        {"a woman goes to a women's room only, and none is left for the fifth",
         students(f, QString(), 5), 1, QStringLiteral("104 104 104 104 -")},
        {"when beds run out, the rest get none", students(m, QStringLiteral("一班"), 11), 1,
         QStringLiteral("101 101 103 103 103 103 106 106 106 106 -")},
    };
    // The result follows the order of the students, not the order of placing: the small class
    // stands first in the answer although the large one is placed before it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(roomTexts(RoomAllocation::allocate(rooms, c.students, c.type)), c.expected);
    }
}

TEST(IntakeColumns, TheHeaderRowIsFoundBelowATitleAndColumnsByTheirUsualNames)
{
    QTemporaryDir dir;
    const Fallible<Spreadsheet::Book> read =
        Spreadsheet::read(makeSheets(dir.path(), {QStringLiteral("registrar.xlsx")}));
    ASSERT_TRUE(read) << read.outcome.text.toStdString();
    const Spreadsheet::Book &book = *read;
    const Mapping mapping = findColumns(book.table);
    // Counts the rows of the table that was read, not of the sheet: index 1 here is row 3 of the
    // sheet. The sheet's own number is kept in sheetRow.
    EXPECT_EQ(mapping.headerRow, 1); // the sheet's third row, after the title
    EXPECT_EQ(mapping.column(Field::StudentNo), 0);
    EXPECT_EQ(mapping.column(Field::Phone), 4);     // 手机
    EXPECT_EQ(mapping.column(Field::Class), 5);     // 班级名称
    EXPECT_EQ(mapping.column(Field::Room), 6);      // 房间号
    EXPECT_EQ(mapping.column(Field::BirthDate), 7); // 出生日期
    // -1 stands for a field without a column. The mapping is still usable, as a student number or
    // a registrar's number is enough.
    EXPECT_EQ(mapping.column(Field::RegistrarNo), -1);
    EXPECT_TRUE(checkMapping(mapping));
    EXPECT_EQ(columnTitles(book.table, mapping).mid(0, 2),
              (QStringList{QStringLiteral("A 学号"), QStringLiteral("B 姓名")}));

    const QList<RawRow> rows = rowsOf(book.table, mapping);
    ASSERT_EQ(rows.size(), 3);
    // The number the user sees in the spreadsheet, so that a problem can be looked up there.
    EXPECT_EQ(rows[1].sheetRow, 5);
    // The cells come through as written, with the space inside the name and the age in full-width
    // digits. Cleaning up is left to makePlan, which lets messages quote the sheet's own text.
    EXPECT_EQ(rows[1].value(Field::Name), QStringLiteral("李 四"));
    EXPECT_EQ(rows[1].value(Field::Age), QStringLiteral("１９"));
    // An error cell keeps its kind beside its text, so the plan can report it as a formula's error
    // and not as a badly written phone number.
    EXPECT_EQ(rows[2].kinds[size_t(Field::Phone)], SheetCell::Kind::Error);

    // Headers written otherwise: full-width, marked as required, with a remark.
    SheetTable odd;
    // A table built by hand has to state its width itself.
    odd.columns = 4;
    odd.rows = {{1,
                 {{SheetCell::Kind::Text, QStringLiteral("姓名*")},
                  {SheetCell::Kind::Text, QStringLiteral(" 性 别 ")},
                  {SheetCell::Kind::Text, QStringLiteral("学籍号(必填)")},
                  {SheetCell::Kind::Text, QStringLiteral("联系电话：")}}}};
    const Mapping found = findColumns(odd);
    EXPECT_EQ(found.headerRow, 0);
    EXPECT_EQ(found.column(Field::Sex), 1);
    EXPECT_EQ(found.column(Field::RegistrarNo), 2);
    EXPECT_EQ(found.column(Field::Phone), 3);
    // Number, name and sex are enough; the class and the room may be missing.
    EXPECT_TRUE(checkMapping(found));

    // What cannot be used says what is missing.
    Mapping partial = found;
    partial.setColumn(Field::Sex, -1);
    // This table has no student number column, so taking away the registrar's number leaves the
    // row without either. The message names the two as one choice.
    partial.setColumn(Field::RegistrarNo, -1);
    EXPECT_TRUE(checkMapping(partial).text.contains(QStringLiteral("学号或学籍号、性别")))
        << checkMapping(partial).text.toStdString();
    partial = found;
    // Column 1 already serves the sex. The message names it by its spreadsheet letter, B.
    partial.setColumn(Field::Class, 1);
    EXPECT_TRUE(checkMapping(partial).text.contains(QStringLiteral("B 列对应了不止一项")));
    SheetTable none;
    none.rows = {{1, {{SheetCell::Kind::Text, QStringLiteral("随便")}}}};
    // When no row looks like a header the result is -1, and checkMapping says that, not which
    // columns are missing.
    EXPECT_EQ(findColumns(none).headerRow, -1);
    EXPECT_TRUE(checkMapping(findColumns(none)).text.contains(QStringLiteral("找不到表头")));
}

TEST(IntakeColumns, TheUsualVariantsOfEveryHeaderAndTheChoicesOfTheUser)
{
    const struct
    {
        const char *header;
        Field field;
    } variants[] = {
        {"专业班级", Field::Class},        {"班级名称", Field::Class},
        {"行政班", Field::Class},          {"所在班级", Field::Class},
        {"所属班级", Field::Class},        {"国家学籍号", Field::RegistrarNo},
        {"学生姓名", Field::Name},         {"联系手机", Field::Phone},
        {"本人电话", Field::Phone},        {"身份证号码", Field::IdNumber},
        {"公民身份号码", Field::IdNumber}, {"房号", Field::Room},
        {"出生时间", Field::BirthDate},    {"周岁", Field::Age},
        {"入住日", Field::InDate},
    };
    // Compared as ints, the form in which fieldOfHeader gives a field.
    for (const auto &v : variants)
        EXPECT_EQ(fieldOfHeader(QString::fromUtf8(v.header)), int(v.field)) << v.header;

    SheetTable table;
    table.columns = 4;
    table.rows = {{1,
                   {{SheetCell::Kind::Text, QStringLiteral("姓名")},
                    {SheetCell::Kind::Text, QStringLiteral("性别")},
                    {SheetCell::Kind::Text, QStringLiteral("编号")},
                    {SheetCell::Kind::Text, QStringLiteral("班")}}}};
    const Mapping found = findColumns(table);
    // The header 编号 alone could number anything, so it is not guessed to be the student number.
    // The user has to choose it, as done below.
    EXPECT_EQ(found.column(Field::StudentNo), -1);
    // Missing columns name where to choose them, as the caller says.
    EXPECT_EQ(checkMapping(found, QStringLiteral("可用 --column 指定。")).text,
              QStringLiteral("表中没有找到这些列: 学号或学籍号。可用 --column 指定。"));

    Mapping chosen = found;
    // Each choice is a field, an equals sign and a header text. With nothing after the sign the
    // field loses its column, so 学号 moves to column 2 and 班级, which had been found in column 3,
    // goes to -1.
    const Outcome applied = applyChoices(table, QStringLiteral("学号=编号,班级="), &chosen);
    ASSERT_TRUE(applied) << applied.text.toStdString();
    EXPECT_EQ(chosen.column(Field::StudentNo), 2);
    EXPECT_EQ(chosen.column(Field::Class), -1);
    EXPECT_EQ(checkMapping(chosen).text, QString());
    // Kept by the headers' texts, they come back the same for the same headers.
    const QString kept = choicesText(table, found, chosen);
    // Only what differs from the columns found is kept: name and sex do not appear. The parts are
    // split by line breaks here and by a comma in the text above; applyChoices reads both.
    EXPECT_EQ(kept, QStringLiteral("学号=编号\n班级="));
    Mapping again = found;
    ASSERT_TRUE(applyChoices(table, kept, &again));
    EXPECT_EQ(again.columns, chosen.columns);
    // The key comes from the headers and not from the columns chosen, otherwise a remembered
    // choice could not be found again for a fresh sheet.
    EXPECT_EQ(rememberedKey(table, found), rememberedKey(table, chosen));
    SheetTable other = table;
    // One changed header makes another key, so choices made for one layout are not applied to a
    // different one.
    other.rows[0].cells[3].text = QStringLiteral("班级");
    EXPECT_NE(rememberedKey(other, findColumns(other)), rememberedKey(table, found));

    // A field that does not exist, a header that is not in the table, and a choice without an
    // equals sign.
    for (const QString &wrong :
         {QStringLiteral("宿舍楼=编号"), QStringLiteral("学号=没有这列"), QStringLiteral("学号")}) {
        Mapping unchanged = found;
        const Outcome problem = applyChoices(table, wrong, &unchanged);
        EXPECT_FALSE(problem) << wrong.toStdString();
        EXPECT_FALSE(problem.text.isEmpty());
        // A choice that fails leaves the mapping as it was, so the caller can go on with it.
        EXPECT_EQ(unchanged.columns, found.columns);
    }
}

// Puts one row for each kind of problem into a single sheet, because rows affect each other: they
// compete for beds and for numbers. A row may carry several problems, and the order of the list
// counts.
TEST(IntakePlan, EveryRowsProblemsAreNamed)
{
    TestDatabase db(standardSeed() +
                    QStringList{QStringLiteral("insert into 房间信息 (房间编号, 房间类型, "
                                               "可否入住, 使用性别) values (103, 2, true, '男')")});
    // Listens for messages to the user. Planning should raise none, since the problems belong to
    // the rows.
    NoticeRecorder notices;
    const struct
    {
        RawRow row;
        // Empty for a row that is fit to come in. These are rows 11, 12 and 18, which is where the
        // 3 of plan.ready() below comes from.
        QStringList problems;
    } cases[] = {
        {student(2, QStringLiteral("1"), QStringLiteral("甲"), QStringLiteral("男"), "102"),
         {QStringLiteral("学号[1]已有学生住宿(张三)")}},
        {student(3, QStringLiteral("40000"), QStringLiteral("甲"), QStringLiteral("男"), "102"),
         {QStringLiteral("学号[40000]不在 -32768 到 32767 之间,也不是 10 到 12 位的学籍号")}},
        {student(4, QStringLiteral("A12"), QStringLiteral("甲"), QStringLiteral("男"), "102"),
         {QStringLiteral("学号[A12]不是数字")}},
        {student(5, QStringLiteral("1.23457E+11"), QStringLiteral("甲"), QStringLiteral("男"),
                 "102"),
         {QStringLiteral("学号[1.23457E+11]是科学计数法,后面的数字已经丢失:请把这一列设为文本"
                         "格式,重新填写后再导入")}},
        {student(6, QStringLiteral("20"), QStringLiteral("  "), QStringLiteral("M"), "103"),
         {QStringLiteral("姓名为空"), QStringLiteral("性别[M]不是\"男\"或\"女\"")}},
        {row(7, {{Field::StudentNo, QStringLiteral("21")},
                 {Field::Name, QStringLiteral("乙")},
                 {Field::Sex, QStringLiteral("男")},
                 {Field::Age, QStringLiteral("十八")},
                 {Field::Room, QStringLiteral("103")}}),
         {QStringLiteral("年龄[十八]不是数字")}},
        {student(8, QStringLiteral("22"), QStringLiteral("丙"), QStringLiteral("男"), "999"),
         {QStringLiteral("房间[999]不存在")}},
        {student(9, QStringLiteral("23"), QStringLiteral("丁"), QStringLiteral("男"), "301"),
         {QStringLiteral("房间[301]不能入住")}},
        {student(10, QStringLiteral("24"), QStringLiteral("戊"), QStringLiteral("男"), "201"),
         {QStringLiteral("房间[201]是女生宿舍")}},
        {student(11, QStringLiteral("25"), QStringLiteral("己"), QStringLiteral("男"), "101室"),
         {}},
        {student(12, QStringLiteral("26"), QStringLiteral("庚"), QStringLiteral("男"), "101"), {}},
        // 101 holds four: two live there, the two rows above take the rest.
        {student(13, QStringLiteral("27"), QStringLiteral("辛"), QStringLiteral("男"), "101"),
         {QStringLiteral("房间[101]将超过限住人数(限住 4 人,已住 2 人)")}},
        {student(14, QStringLiteral("28"), QStringLiteral("壬"), QStringLiteral("男")),
         {QStringLiteral("没有房间编号")}},
        {row(15, {{Field::Name, QStringLiteral("癸")}, {Field::Sex, QStringLiteral("女")}}),
         {QStringLiteral("没有学号或学籍号"), QStringLiteral("没有房间编号")}},
        {student(16, QStringLiteral("30"), QStringLiteral("子"), QStringLiteral("女"), "201"),
         {QStringLiteral("学号[30]在表中出现了 2 次(第 16、17 行)")}},
        {student(17, QStringLiteral("30"), QStringLiteral("丑"), QStringLiteral("女"), "201"),
         {QStringLiteral("学号[30]在表中出现了 2 次(第 16、17 行)")}},
        // Full-width digits, spaces around, a number with leading zeros.
        {student(18, QStringLiteral(" ０３１ "), QStringLiteral(" 寅 "), QStringLiteral(" 女 "),
                 QStringLiteral("２０１")),
         {}},
        {row(19, {{Field::StudentNo, QStringLiteral("32")},
                  {Field::Name, QStringLiteral("卯")},
                  {Field::Sex, QStringLiteral("女")},
                  {Field::Room, QStringLiteral("201")},
                  {Field::BirthDate, QStringLiteral("明年")},
                  {Field::InDate, QStringLiteral("2026/13/1")}}),
         {QStringLiteral("出生日期[明年]不是日期"), QStringLiteral("入住时间[2026/13/1]不是日期")}},
    };
    QList<RawRow> rows;
    for (const auto &c : cases)
        rows.append(c.row);
    // A formula's error value, in a row of its own.
    RawRow error = student(20, QStringLiteral("33"), QStringLiteral("辰"), QStringLiteral("女"),
                           QStringLiteral("201"));
    // Sets text and kind side by side, as the reader does for the error cell of the registrar's
    // sheet.
    error.values[size_t(Field::Phone)] = QStringLiteral("#N/A");
    error.kinds[size_t(Field::Phone)] = SheetCell::Kind::Error;
    rows.append(error);

    const Plan plan = planOf(rows);
    // The plan keeps one entry for each row, in the same order, including rows with problems. The
    // checks below rely on equal positions.
    ASSERT_EQ(plan.entries.size(), rows.size());
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(plan.entries[i].sheetRow);
        EXPECT_EQ(plan.entries[i].problems, cases[i].problems);
    }
    EXPECT_EQ(plan.entries.last().problems,
              QStringList{QStringLiteral("电话[#N/A]是公式的错误值")});
    // The last case but one is row 18, written with full-width digits and stray spaces. It comes
    // out as the number 31, with the spaces gone from the name and sex, and without a date in the
    // sheet it moves in today.
    const Entry &plainOne = plan.entries[int(std::size(cases)) - 2];
    EXPECT_EQ(plainOne.number, qint16(31));
    EXPECT_EQ(plainOne.name, QStringLiteral("寅"));
    EXPECT_EQ(plainOne.sex, QStringLiteral("女"));
    EXPECT_EQ(plainOne.room, qint16(201));
    EXPECT_EQ(plainOne.inDate, shortDateText(today));
    // One row with a problem is enough to hold back the whole batch, though three rows are ready.
    EXPECT_FALSE(plan.writable());
    EXPECT_EQ(plan.ready(), 3);
    EXPECT_TRUE(notices.notices.isEmpty());

    // Left out, a row with problems keeps nothing from coming in and takes no bed: without
    // row 11, row 13 fits into 101.
    QList<RawRow> fixed;
    for (int i = 0; i < rows.size(); ++i) {
        RawRow r = rows[i];
        // Keeps the rows without problems and row 13, but not row 11. That leaves rows 12 and 13
        // for the two free beds of 101 and row 18 for 201, the three counted below.
        r.included = (plan.entries[i].problems.isEmpty() || r.sheetRow == 13) && r.sheetRow != 11;
        fixed.append(r);
    }
    const Plan without = planOf(fixed);
    EXPECT_TRUE(without.writable());
    EXPECT_EQ(without.ready(), 3);
    // Rows left out by the user stay in the plan and are counted.
    EXPECT_EQ(without.leftOut(), rows.size() - 3);
    EXPECT_EQ(without.rooms(), (QMap<qint16, int>{{101, 2}, {201, 1}}));
}

TEST(IntakePlan, RegistrarNumbersAreKeptAndEachStudentGetsTheLowestFreeNumber)
{
    // Adds a registrar's number for student 3, who lives here, and a student 5, so that the
    // numbers in use have a gap at 4.
    TestDatabase db(standardSeed() +
                    QStringList{QStringLiteral("insert into 学生学籍号 values (3, '202500000009')"),
                                QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, "
                                               "年龄, 电话, 班级, 日期) values (5, '赵', '女', "
                                               "201, 0, NULL, NULL, '2024/9/1')")});
    Options options;
    options.allocate = true;
    // A registrar's number is recognised in the student number column as well as in its own: rows
    // 2 and 5 bring it in the first, row 3 in the second.
    const Plan plan = planOf(
        {student(2, QStringLiteral("202601010001"), QStringLiteral("甲"), QStringLiteral("男")),
         row(3, {{Field::RegistrarNo, QStringLiteral("202601010002")},
                 {Field::Name, QStringLiteral("乙")},
                 {Field::Sex, QStringLiteral("男")}}),
         student(4, QStringLiteral("4"), QStringLiteral("丙"), QStringLiteral("男")),
         student(5, QStringLiteral("202601010003"), QStringLiteral("丁"), QStringLiteral("男")),
         student(6, QStringLiteral("202500000009"), QStringLiteral("戊"), QStringLiteral("女")),
         row(7, {{Field::RegistrarNo, QStringLiteral("12345")},
                 {Field::Name, QStringLiteral("己")},
                 {Field::Sex, QStringLiteral("女")}})},
        options);
    QStringList shown;
    // Writes number, registrar's number, room and problems. A row without a registrar's number
    // shows as two spaces in a row, "4  102 ". The row whose student lives here already still gets
    // a number and a bed in the plan, while the one with a malformed registrar's number gets no
    // number.
    for (const Entry &e : plan.entries)
        shown.append(QStringLiteral("%1 %2 %3 %4")
                         .arg(e.number ? QString::number(*e.number) : QStringLiteral("-"),
                              e.registrar, e.room ? QString::number(*e.room) : QStringLiteral("-"))
                         .arg(e.problems.join(QLatin1Char(';'))));
    // 1, 2, 3 and 5 live here and the sheet gives 4: the lowest free are 6 and 7, then 8. The
    // four men, of no class, share the lowest room that takes them all.
    EXPECT_EQ(shown,
              (QStringList{
                  QStringLiteral("6 202601010001 102 "),
                  QStringLiteral("7 202601010002 102 "),
                  QStringLiteral("4  102 "),
                  QStringLiteral("8 202601010003 102 "),
                  QStringLiteral("9 202500000009 201 学籍号[202500000009]的学生已经住宿(学号 3)"),
                  QStringLiteral("-  201 学籍号[12345]应为 10 到 12 位数字"),
              }));
}

TEST(IntakePlan, APhoneOfTheSheetInFullWidthIsTakenInHalfWidth)
{
    TestDatabase db(standardSeed());
    // Phones stay texts: full-width digits and the full-width dash are turned into half-width
    // ones, the spaces around go, and the zero at the front of 0138 is kept.
    const struct
    {
        QString sheet, taken;
    } phones[] = {
        {QStringLiteral("１３８００１３８０００"), QStringLiteral("13800138000")},
        {QStringLiteral(" ０１０－６２７５１２３４ "), QStringLiteral("010-62751234")},
        {QStringLiteral("0138"), QStringLiteral("0138")},
    };
    QList<RawRow> rows;
    for (const auto &p : phones) {
        // Data starts in row 2, under the header. Numbers from 60 on are free in the seed, so no
        // row fails for its number.
        RawRow r = student(int(rows.size()) + 2, QString::number(60 + rows.size()),
                           QStringLiteral("甲"), QStringLiteral("男"), QStringLiteral("102"));
        r.setValue(Field::Phone, p.sheet);
        rows.append(r);
    }
    const Plan plan = planOf(rows);
    ASSERT_EQ(plan.entries.size(), qsizetype(std::size(phones)));
    for (int i = 0; i < int(std::size(phones)); ++i)
        EXPECT_EQ(plan.entries[i].phone, phones[i].taken) << phones[i].sheet.toStdString();
}

TEST(IntakePlan, AnAgeFromTheBirthDateAndTheMoveInDateOfTheSheet)
{
    TestDatabase db(standardSeed());
    // Born on 2008-09-02 and moved in on a day of its own; on 1 September 2026 the 18th birthday
    // is still one day off, so the age is 17.
    RawRow born = row(2, {{Field::StudentNo, QStringLiteral("40")},
                          {Field::Name, QStringLiteral("甲")},
                          {Field::Sex, QStringLiteral("男")},
                          {Field::Room, QStringLiteral("102")},
                          {Field::BirthDate, QStringLiteral("2008-09-02")},
                          {Field::InDate, QStringLiteral("2026-08-30")}});
    born.kinds[size_t(Field::BirthDate)] = SheetCell::Kind::Date;
    // A copy in which the birth date is a bare number, as in a cell without a date format. 39571
    // is read as a count of days. The move-in date is emptied, so today takes its place.
    RawRow serial = born;
    serial.sheetRow = 3;
    serial.setValue(Field::StudentNo, QStringLiteral("41"));
    serial.values[size_t(Field::BirthDate)] = QStringLiteral("39571"); // 2008-05-03
    serial.kinds[size_t(Field::BirthDate)] = SheetCell::Kind::Number;
    serial.setValue(Field::InDate, QString());
    // Dates written as texts: in the registrar's compact form, full-width, in Chinese, and one
    // that could be two dates, which is none.
    QList<RawRow> rows = {born, serial};
    const struct
    {
        const char *birth;
        // -1 marks a text that must be refused: 3/4/2008 may be March or April. 2008年9月1日 is the
        // edge, as the student turns 18 on the very day of the intake.
        int age;
    } written[] = {
        {"20080503", 18}, {"２００８／９／２", 17}, {"2008年9月1日", 18}, {"3/4/2008", -1}};
    for (const auto &w : written) {
        RawRow r = serial;
        // Two rows stand before these, so the first written date gets sheet row 4 and student
        // number 42.
        r.sheetRow = int(rows.size()) + 2;
        r.setValue(Field::StudentNo, QString::number(40 + rows.size()));
        r.setValue(Field::BirthDate, QString::fromUtf8(w.birth));
        rows.append(r);
    }
    // All six rows ask for room 102. With fewer beds the last of them would carry a problem about
    // beds beside what is tested here.
    db.exec(
        QStringLiteral("update 房间信息 set 房间类型 = 2 where 房间编号 = 102")); // room for six
    const Plan plan = planOf(rows);
    EXPECT_EQ(plan.entries[0].age, 17); // a day short of 18
    EXPECT_EQ(plan.entries[0].inDate, shortDateText(QDate(2026, 8, 30)));
    EXPECT_EQ(plan.entries[1].age, 18);
    EXPECT_EQ(plan.entries[1].inDate, shortDateText(today));
    for (int i = 0; i < int(std::size(written)); ++i) {
        // Skips the two rows that do not come from the list of written dates.
        const Entry &e = plan.entries[i + 2];
        SCOPED_TRACE(written[i].birth);
        if (written[i].age < 0) {
            EXPECT_EQ(e.problems, QStringList{QStringLiteral("出生日期[3/4/2008]不是日期")});
        } else {
            EXPECT_TRUE(e.problems.isEmpty()) << e.problems.join(u';').toStdString();
            EXPECT_EQ(e.age, written[i].age);
        }
    }
}

TEST(IntakePlan, WithoutAnAgeTheIdNumbersBirthDateGivesItAndNothingGivesZero)
{
    TestDatabase db(standardSeed());
    // Five students go into room 102, so it gets the larger type here too.
    db.exec(QStringLiteral("update 房间信息 set 房间类型 = 2 where 房间编号 = 102"));
    const struct
    {
        // Digits 7 to 14 hold the birth date: 20080831 makes 18 on 1 September 2026. The third
        // number repeats the seventeen digits of the second, whose check digit is 6, so the x at
        // its end cannot be right.
        const char *id;
        const char *age;
        int expected;
        // Where this is set the row must carry exactly this problem, and the age is not looked at.
        QString problem;
    } cases[] = {
        {"110101200809031236", "", 17, {}}, // a day short of 18
        {"110101200808311236", "", 18, {}},
        {"11010120080831123x", "", -1,
         QStringLiteral("身份证号[11010120080831123x]不是有效的 18 "
                        "位身份证号(出生日期或校验位不对),无法算出年龄")},
        {"110101200809031236", "20", 20, {}}, // the sheet's own age first
        {"", "", 0, {}},                      // nothing to tell: 年龄 holds no Null
    };
    QList<RawRow> rows;
    for (const auto &c : cases) {
        RawRow r = student(int(rows.size()) + 2, QString::number(50 + rows.size()),
                           QStringLiteral("甲"), QStringLiteral("男"), QStringLiteral("102"));
        r.setValue(Field::IdNumber, QString::fromUtf8(c.id));
        // An empty age counts as not given, so the ID number decides. A given age wins: 20 stays,
        // though the ID number would give 17.
        r.setValue(Field::Age, QString::fromUtf8(c.age));
        rows.append(r);
    }
    const Plan plan = planOf(rows);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].id);
        if (cases[i].problem.isEmpty()) {
            EXPECT_TRUE(plan.entries[i].problems.isEmpty())
                << plan.entries[i].problems.join(u';').toStdString();
            EXPECT_EQ(plan.entries[i].age, cases[i].expected);
        } else {
            EXPECT_EQ(plan.entries[i].problems, QStringList{cases[i].problem});
        }
    }
}

TEST_P(IntakeWriting, TheBatchComesInWholeWithItsRegistrarNumbersAfterABackup)
{
    TestDatabase db(standardSeed());
    NoticeRecorder notices;
    Options options;
    // Allocation is on, yet the second row names its room, 201, and keeps it. Only rows without a
    // room are given one.
    options.allocate = true;
    options.today = today;
    const QList<RawRow> rows = {
        student(2, QStringLiteral("202601010001"), QStringLiteral("甲"), QStringLiteral("男"),
                QString(), QStringLiteral("一班")),
        student(3, QStringLiteral("50"), QStringLiteral("乙"), QStringLiteral("女"),
                QStringLiteral("201"), QStringLiteral("二班")),
        student(4, QStringLiteral("202601010002"), QStringLiteral("丙"), QStringLiteral("男"),
                QString(), QStringLiteral("一班")),
    };
    const Fallible<Dormitory> dormitory = readDormitory();
    ASSERT_TRUE(dormitory);
    // The plan as the user would see it. write() gets it together with the rows and makes sure
    // that the outcome is still the one shown.
    const Plan shown = makePlan(rows, *dormitory, options);
    ASSERT_TRUE(shown.writable());
    const Fallible<Plan> written = write(rows, options, shown);
    // Fatal, since the lines below read the plan inside the result.
    ASSERT_EQ(written.outcome.kind, Outcome::Kind::Done);
    // The two of 一班 together into the two free beds of 101.
    EXPECT_EQ(written->rooms(), (QMap<qint16, int>{{101, 2}, {201, 1}}));
    const QString date = shortDateText(today);
    // The registrar's numbers live in a table of their own, so the join is a left one: student 50
    // has none and shows NULL. Numbers up to 3 are the seed's students.
    EXPECT_EQ(db.rows(QStringLiteral("select s.学号, 姓名, 性别, 房间编号, 班级, 日期, r.学籍号 "
                                     "from 学生信息 s left join 学生学籍号 r on r.学号 = s.学号 "
                                     "where s.学号 > 3 order by s.学号")),
              (QStringList{QStringLiteral("4|甲|男|101|一班|%1|202601010001").arg(date),
                           QStringLiteral("5|丙|男|101|一班|%1|202601010002").arg(date),
                           QStringLiteral("50|乙|女|201|二班|%1|NULL").arg(date)}));
    // On a server no backup is listed for the path; with a database file the write leaves one.
    EXPECT_EQ(Backups::list(db.path()).size(), onServer() ? 0 : 1);
    EXPECT_TRUE(notices.notices.isEmpty());

    // Moving a student out takes the registrar number along.
    ASSERT_TRUE(DBCtrl::DelStuInfo(4));
    // Given a room in place of a student number, the same call moves out whoever lives there. That
    // includes student 5, whose registrar's number was the last one left in the table.
    ASSERT_TRUE(DBCtrl::DelStuInfo(roomNo(101)));
    EXPECT_EQ(db.rows(QStringLiteral("select * from 学生学籍号")), QStringList());
}

// A number someone has lived here with is never given again: the stays keep it theirs.
TEST_P(IntakeWriting, ANewNumberIsTheLowestThatNobodyHasLivedHereWith)
{
    const QString stay = QStringLiteral(
        "insert into 住宿记录 (学号, 姓名, 性别, 房间编号, 入住日期, 迁出日期, 结束方式) values "
        "(%1, '旧生', '男', 101, '2020-09-01', '2021-07-01', '迁出')");
    const struct
    {
        const char *label;
        std::function<void(TestDatabase &)> before;
        // Wider than a student number, so that 32768 can say that none of 1 to 32767 is left.
        qint64 lowest;
    } cases[] = {
        {"the living only", [](TestDatabase &) {}, 4},
        {"the highest moved out", [](TestDatabase &) { ASSERT_TRUE(DBCtrl::DelStuInfo(3)); }, 4},
        {"one moved out below the living",
         [](TestDatabase &) { ASSERT_TRUE(DBCtrl::DelStuInfo(1)); }, 4},
        {"a stay of years ago above them", [&](TestDatabase &db) { db.exec(stay.arg(4)); }, 5},
        {"stays of years ago with a gap",
         [&](TestDatabase &db) {
             db.exec(stay.arg(4));
             // Stays for 4 and 6 leave 5 open. The lowest gap is taken, not the number after the
             // highest.
             db.exec(stay.arg(6));
         },
         5},
        {"every number used",
         [](TestDatabase &db) {
             // Makes a stay for each number from 4 to 32767. With the three students of the seed
             // no number remains.
             db.exec(QStringLiteral("with recursive n(i) as (select 4 union all select i + 1 from "
                                    "n where i < 32767) insert into 住宿记录 (学号, 姓名, 性别, "
                                    "房间编号) select i, '旧生', '男', 101 from n"));
         },
         32768},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // A new database for each case, as the stays of one would use up numbers in the next.
        TestDatabase db(standardSeed());
        // Where a student is moved out, the move itself leaves a stay. That is why the lowest
        // number remains 4 after student 3 or student 1 has gone, and neither 3 nor 1 is given
        // again.
        c.before(db);
        const Fallible<qint64> lowest = Students::lowestUnusedNumber();
        ASSERT_TRUE(lowest);
        EXPECT_EQ(*lowest, c.lowest);
        // The intake gives it to a row that brings only a registrar's number, and the next
        // unused one to the row after.
        const Plan plan = planOf({row(2, {{Field::RegistrarNo, QStringLiteral("202601010001")},
                                          {Field::Name, QStringLiteral("甲")},
                                          {Field::Sex, QStringLiteral("男")},
                                          {Field::Room, QStringLiteral("102")}})});
        ASSERT_EQ(plan.entries.size(), 1);
        // Asked first, because the cast to 16 bits below holds only up to 32767. Past that the row
        // gets no number and a problem in its place.
        if (c.lowest > 32767) {
            EXPECT_FALSE(plan.entries[0].number);
            EXPECT_EQ(plan.entries[0].problems,
                      QStringList{QStringLiteral("没有空闲的学号了(1 到 32767 都已有学生用过)")});
        } else {
            EXPECT_EQ(plan.entries[0].number, std::optional<qint16>(qint16(c.lowest)));
        }
    }
}

TEST_P(IntakeWriting, ABatchWithATakenNumberOrAGoneRoomWritesNone)
{
    TestDatabase db(standardSeed());
    // Students, stays and log in one text, so a trace left in any of them by a batch that failed
    // would show.
    const QString before = db.studentsStaysAndLog();
    const auto newStudent = [](qint16 number, qint16 room) {
        return DBCtrl::NewStudent{
            number,    QStringLiteral("新生"),    QStringLiteral("男"), roomNo(room), 18, QString(),
            QString(), QStringLiteral("2026/9/1")};
    };
    const struct
    {
        const char *label;
        QList<DBCtrl::NewStudent> batch;
        // In both batches the first student is fine and the second is not, so writing row by row
        // without undoing would leave student 10 behind. The kind tells a taken number from a room
        // that no longer exists.
        Outcome::Kind kind;
    } cases[] = {
        {"a number taken", {newStudent(10, 101), newStudent(1, 102)}, Outcome::Kind::Taken},
        {"a room gone", {newStudent(10, 101), newStudent(11, 999)}, Outcome::Kind::Gone},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DBCtrl::AddStudents(c.batch).kind, c.kind) << c.label;
        EXPECT_EQ(db.studentsStaysAndLog(), before) << c.label;
    }
    // Student 10 goes in now, which also shows that the refused batches left nothing under that
    // number. The empty phone is stored as NULL, hence the 1 in the third column below.
    ASSERT_TRUE(DBCtrl::AddStudents({newStudent(10, 101), newStudent(11, 102)}));
    EXPECT_EQ(db.rows(QStringLiteral("select 学号, 房间编号, 电话 is null, 日期 from 学生信息 "
                                     "where 学号 >= 10 order by 学号")),
              (QStringList{"10|101|1|2026/9/1", "11|102|1|2026/9/1"}));
}

TEST_P(IntakeWriting, WhatChangedSinceThePreviewWritesNothing)
{
    TestDatabase db(standardSeed());
    NoticeRecorder notices;
    Options options;
    options.today = today;
    const QList<RawRow> rows = {
        student(2, QStringLiteral("60"), QStringLiteral("甲"), QStringLiteral("男"), "102"),
        student(3, QStringLiteral("61"), QStringLiteral("乙"), QStringLiteral("男"), "102"),
    };
    const Fallible<Dormitory> dormitory = readDormitory();
    ASSERT_TRUE(dormitory);
    const Plan shown = makePlan(rows, *dormitory, options);
    ASSERT_TRUE(shown.writable());
    // Taken before the change from outside and compared again after the write that fails halfway.
    const QStringList before = db.rows(QStringLiteral("select * from 学生信息 order by 学号"));

    // Another desk moves a student in under the second number meanwhile.
    db.exec(QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 电话, 班级, "
                           "日期, 房间标识) values (61, '别人', '男', 101, 0, NULL, NULL, "
                           "'2026/9/1', (select 房间标识 from 房间信息 where 房间编号 = 101))"));
    const Fallible<Plan> refused = write(rows, options, shown);
    // Changed, not Failed: write() found that the plan no longer holds before it wrote a row. The
    // result carries the new plan, so the user can see what is wrong now.
    EXPECT_EQ(refused.outcome.kind, Outcome::Kind::Changed);
    EXPECT_EQ(refused->entries[1].problems,
              QStringList{QStringLiteral("学号[61]已有学生住宿(别人)")});
    // The three students of the seed and the one moved in meanwhile.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息")), QStringLiteral("4"));
    // Row 60 had no problem of its own and still stays out, as the batch goes in whole or not at
    // all.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息 where 学号 = 60")),
              QStringLiteral("0"));
    // The refusal comes before the backup is made, so none is left lying about for a write that
    // did not happen.
    EXPECT_TRUE(Backups::list(db.path()).isEmpty());

    // A statement that fails halfway through undoes the rows before it.
    db.exec(QStringLiteral("delete from 学生信息 where 学号 = 61"));
    // Makes the database itself reject 61 while the plan still finds the number free, so the error
    // strikes at the second insert, after 60 has gone in. A server takes a check constraint for
    // this, SQLite a trigger that aborts the statement.
    db.exec(onServer()
                ? QStringLiteral("alter table 学生信息 add constraint no61 check (学号 <> 61)")
                : QStringLiteral("create trigger no61 before insert on 学生信息 when "
                                 "new.学号 = 61 begin select raise(abort, 'no 61'); end"));
    const Fallible<Plan> failed = write(rows, options, shown);
    EXPECT_EQ(failed.outcome.kind, Outcome::Kind::Failed);
    // The same rows as at the start: the insert of 60 was undone with its transaction.
    EXPECT_EQ(db.rows(QStringLiteral("select * from 学生信息 order by 学号")), before);
    // One message for the whole batch. The refusal above raised none, as the changed plan explains
    // itself.
    ASSERT_EQ(notices.notices.size(), 1);
    EXPECT_EQ(notices.notices[0].text, DBCtrl::statementFailedText);
}

TEST(IntakeSheet, SerialDatesOutOfTheRangeOfDaysAreRowProblems)
{
    TestDatabase db(standardSeed());
    // The sheet has six students for room 102, so it needs the larger type; a missing bed would
    // add a problem to a row.
    db.exec(QStringLiteral("update 房间信息 set 房间类型 = 2 where 房间编号 = 102"));
    QTemporaryDir dir;
    const Fallible<Sheet> sheet =
        readSheet(makeSheets(dir.path(), {QStringLiteral("bad-dates.xlsx")}));
    ASSERT_TRUE(bool(sheet)) << sheet.outcome.text.toStdString();
    const Plan plan = planOf(sheet->rows);
    ASSERT_EQ(plan.entries.size(), 6);
    EXPECT_TRUE(plan.entries[0].problems.isEmpty());
    EXPECT_EQ(plan.entries[0].inDate, shortDateText(QDate(2025, 8, 31)));
    const QString range = QStringLiteral("不是日期(日期的序号应在 1 到 2958465 之间)");
    // What the messages quote, in the order of the sheet. 2958466 is one day past the last serial
    // and 0 one before the first, so both ends of the range are tried from outside.
    const QStringList shown = {QStringLiteral("1e+300"), QStringLiteral("#NUM!"),
                               QStringLiteral("2958466"), QStringLiteral("0"),
                               QStringLiteral("-1")};
    // Entry 0 is the row with a good date, hence the step of one between entries and texts.
    for (int i = 1; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plan.entries[i].problems,
                  QStringList{QStringLiteral("入住时间[%1]").arg(shown[i - 1]) + range});
    }
}

// The limit is applied on reading, before any plan is made, and in the same words for a workbook
// and for a CSV file.
TEST(IntakeSheet, ASheetOfMoreStudentsThanOneBatchTakesIsRefusedAtOnce)
{
    QTemporaryDir dir;
    for (const QString &name : {QStringLiteral("many.xlsx"), QStringLiteral("many.csv")}) {
        const Fallible<Intake::Sheet> sheet = Intake::readSheet(makeSheets(dir.path(), {name}));
        EXPECT_FALSE(sheet);
        // The result can be looked into even after a refusal, and it must not hold the students
        // read so far.
        EXPECT_TRUE(sheet->rows.isEmpty());
        EXPECT_TRUE(sheet.outcome.text.contains(QStringLiteral("一次最多导入 10000 名学生")))
            << sheet.outcome.text.toStdString();
    }
}

TEST(RoomAllocation, BuildingByBuildingFloorsFromTheLowestEachClassOnOneFloorWhereBedsAllow)
{
    using RoomAllocation::Room;
    using RoomAllocation::Student;
    const QString m = QStringLiteral("男");
    const BuildingId first(1), second(2);
    // 1号楼: floor 1 with 2 + 2 beds, floor 2 with 4 + 4; 2号楼 floor 1 with 4; a room of no
    // building, 901 (floor 9), comes before them all.
    const QList<Room> rooms = {
        {201, 1, m, true, 4, first, 2},  {101, 1, m, true, 2, first, 1},
        {102, 1, m, true, 2, first, 1},  {202, 1, m, true, 4, first, 2},
        {101, 1, m, true, 4, second, 1}, {901, 1, m, true, 1, BuildingId(), 9},
    };
    // place() answers with positions in the room list, not with room numbers: 101 exists in two
    // buildings, so its number alone would not tell which is meant. The room without a building
    // prints as 0.
    const auto names = [&](const QList<std::optional<int>> &placed) {
        QStringList texts;
        for (const std::optional<int> room : placed)
            texts.append(room ? QStringLiteral("%1/%2")
                                    .arg(rooms[*room].building.value())
                                    .arg(rooms[*room].number)
                              : QStringLiteral("-"));
        return texts.join(QLatin1Char(' '));
    };
    const auto ofClass = [&](const QString &group, int count) {
        return QList<Student>(count, Student{m, group});
    };
    const struct
    {
        // A floor that holds the class is looked for before a room is. Three students go to floor
        // 1, into 101 and 102, though 201 alone would hold them. Five find one bed with 901 and
        // four on floor 1, so they take floor 2. Ten fit no floor and fill up from the lowest: 1,
        // 2, 2 and 4 beds, and the last in 202.
        const char *what;
        QList<Student> students;
        QString expected;
    } cases[] = {
        {"one student: the room of no building first", ofClass(QStringLiteral("一班"), 1),
         QStringLiteral("0/901")},
        {"a class of five on the first floor that takes it whole, over two rooms",
         ofClass(QStringLiteral("一班"), 5), QStringLiteral("1/201 1/201 1/201 1/201 1/202")},
        {"a class of three: floor 1 of 1号楼 takes it whole", ofClass(QStringLiteral("二班"), 3),
         QStringLiteral("1/101 1/101 1/102")},
        {"a class no floor takes: from the lowest rooms on", ofClass(QStringLiteral("三班"), 10),
         QStringLiteral("0/901 1/101 1/101 1/102 1/102 1/201 1/201 1/201 1/201 1/202")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(names(RoomAllocation::place(rooms, c.students)), c.expected);
    }
}

TEST(IntakePlan, RoomsAreNamedByBuildingAndNumberAndTheIntakeKeepsToTheBuildingsChosen)
{
    TestDatabase db(buildingsSeed());
    const QList<RawRow> rows = {
        student(2, QStringLiteral("20"), QStringLiteral("甲"), QStringLiteral("男"),
                QStringLiteral("1号楼 102")),
        student(3, QStringLiteral("21"), QStringLiteral("乙"), QStringLiteral("男"),
                QStringLiteral("学苑楼101室")),
        student(4, QStringLiteral("22"), QStringLiteral("丙"), QStringLiteral("男"),
                QStringLiteral("101")),
        student(5, QStringLiteral("23"), QStringLiteral("丁"), QStringLiteral("男"),
                QStringLiteral("9号楼 101")),
        student(6, QStringLiteral("24"), QStringLiteral("戊"), QStringLiteral("男"),
                QStringLiteral("1号楼 999")),
        student(7, QStringLiteral("25"), QStringLiteral("己"), QStringLiteral("女"),
                QStringLiteral("2号楼 101")),
    };
    // Shows the room the plan understood, or else the problems, so one list covers both kinds of
    // row.
    const auto outcome = [](const Plan &plan) {
        QStringList texts;
        for (const Entry &e : plan.entries)
            texts.append(e.problems.isEmpty() ? e.roomName : e.problems.join(QLatin1Char(';')));
        return texts;
    };
    // Room 101 exists in three buildings, so the bare number is refused with the candidates named.
    // An unknown building and an unknown room in a known building get messages of their own.
    EXPECT_EQ(outcome(planOf(rows)),
              (QStringList{"1号楼 102", "学苑楼 101",
                           "房间[101]在几个楼栋中都有(1号楼 101、2号楼 101、学苑楼 101),请写明楼栋,"
                           "例如“1号楼 101”",
                           "没有楼栋[9号楼]", "房间[1号楼 999]不存在", "2号楼 101"}));
    // Into 学苑楼 only: its own 101 is the one meant.
    Options options;
    options.buildings = {BuildingId(3)};
    // The choice of buildings works both ways: the bare 101 now has a single meaning, and 1号楼 102,
    // fine a moment ago, is turned down.
    const Plan chosen = planOf(rows.mid(0, 3), options);
    EXPECT_EQ(outcome(chosen),
              (QStringList{"房间[1号楼 102]不在所选的楼栋中", "学苑楼 101", "学苑楼 101"}));

    // Written: each into the lowest free bed, those before counted.
    const Options none;
    // Rows 0, 1 and 5 are the ones that had no problem above, so the plan can be written.
    const Plan plan = planOf({rows[0], rows[1], rows[5]}, none);
    ASSERT_TRUE(plan.writable());
    const Fallible<Dormitory> dormitory = readDormitory();
    EXPECT_EQ(plan.rooms(*dormitory),
              (QList<QPair<QString, int>>{{"1号楼 102", 1}, {"2号楼 101", 1}, {"学苑楼 101", 1}}));
    Options writing;
    // planOf set the day only on its own copy of the options, so write() needs it here.
    writing.today = today;
    ASSERT_TRUE(write({rows[0], rows[1], rows[5]}, writing, plan));
    // Number, room key and bed. The room is stored by its key, which tells the three rooms 101
    // apart: 6 is the one in 学苑楼, 4 the one in 2号楼. There student 25 gets bed 2, the lowest one
    // free.
    EXPECT_EQ(db.rows(QStringLiteral("select 学号, 房间标识, 床位 from 学生信息 where 学号 >= 20 "
                                     "order by 学号")),
              (QStringList{"20|2|1", "21|6|1", "25|4|2"}));
}

TEST(IntakePlan, AnAllocationIntoOneBuildingFillsItsFloorsFromTheLowest)
{
    TestDatabase db(buildingsSeed());
    QList<RawRow> rows;
    // Five men of one class without a room. The class matters: it is what keeps them together on
    // one floor.
    for (int i = 0; i < 5; ++i)
        rows.append(student(2 + i, QString::number(30 + i), QStringLiteral("新%1").arg(i),
                            QStringLiteral("男"), QString(), QStringLiteral("一班")));
    Options options;
    options.allocate = true;
    // Limits the search to one building, so beds elsewhere are not considered even when they are
    // lower.
    options.buildings = {BuildingId(1)};
    const Plan plan = planOf(rows, options);
    QStringList rooms;
    for (const Entry &e : plan.entries)
        rooms.append(e.roomName);
    // 1号楼's first floor has two beds left in 101 and four in 102: the class of five on it.
    EXPECT_EQ(rooms,
              (QStringList{"1号楼 101", "1号楼 101", "1号楼 102", "1号楼 102", "1号楼 102"}));
    // None left in 2号楼 for men: the rows say where they looked.
    options.buildings = {BuildingId(2)};
    // The message repeats what was searched, the sex, the type and the buildings chosen, so the
    // user can see which limit to loosen.
    EXPECT_EQ(planOf(rows.mid(0, 1), options).entries.first().problems,
              QStringList{QStringLiteral("没有可分配的空床位(男生宿舍,任何类型,2号楼)")});
}
