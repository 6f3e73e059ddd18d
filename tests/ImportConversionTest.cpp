// The parts of the import that need no Access file: decoding Jet's stored values, the stream
// from the reading child, and the checks that decide what comes along.

#include "ImportPlan.h"
#include "ImportStream.h"
#include "JetValue.h"

#include "data/base/Text.h"
#include "data/schema/Schema.h"

#include <gtest/gtest.h>

#include <QTemporaryFile>
#include <QtEndian>

#include <functional>
#include <limits>

namespace {

// Takes ints because a braced list of chars would reject 0xff as narrowing. Each value is cut to
// its low eight bits, so 200 becomes the byte 0xC8.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray result;
    for (int b : list)
        result.append(char(b));
    return result;
}

// Copies the UTF-16 units in the host's byte order, which on a little-endian machine is the stored
// order. size() counts units and not characters, hence two bytes for each: U+20BB7 is a surrogate
// pair and takes four bytes. The byte array owns its copy, so a temporary text may be passed.
QByteArray utf16(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// The argument's type decides the stored width, so callers cast to what the column type holds:
// qint32(40000) gives the four bytes 40 9c 00 00, a double gives eight. The low byte comes first
// on every host.
template <typename T> QByteArray little(T value)
{
    QByteArray result(sizeof(T), '\0');
    qToLittleEndian(value, result.data());
    return result;
}

QByteArray i16(qint16 v)
{
    return little(v);
}

// A Boolean column is one byte here, unlike the two-byte -1 that the case with other number widths
// puts in the same column.
QByteArray flag(bool v)
{
    return QByteArray(1, v ? 1 : 0);
}

// The braces fill the fields in order: name, columns, stored row count, whether rows were read,
// rows. They are evaluated left to right, so the size is taken before the rows are moved away. The
// stored count thus agrees with the rows; a test that adds or clears rows must set it too, or
// planImport refuses the file.
SourceTable table(const QString &name, QList<SourceColumn> columns, std::vector<SourceRow> rows)
{
    SourceTable t{name, std::move(columns), quint32(rows.size()), true, std::move(rows)};
    return t;
}

// An old file holding a little of everything, all of it fit to come along.
SourceFile oldFile()
{
    using namespace Jet;
    // Built anew on each call, so a case may change its copy without touching the next one.
    SourceFile file;
    // The order counts: tests reach the plan's tables by position, 0 to 3 for room types, rooms,
    // students and users, and drop the rooms with removeAt(1) and the users with removeLast(). The
    // rows refer to each other, the student to room 101 and that room to type 1. The second room
    // type holds both ends of the 16-bit range and a compressed name; the student has a NULL phone
    // beside an empty class.
    file.tables = {
        table(QStringLiteral("房间类型"),
              {{QStringLiteral("类型编号"), Integer},
               {QStringLiteral("类型名称"), Text},
               {QStringLiteral("限住人数"), Integer}},
              {{i16(1), utf16(QStringLiteral("四人间")), i16(4)},
               {i16(-32768), bytes({0xff, 0xfe, 'S', 'i', 'n', 'g', 'l', 'e'}), i16(32767)}}),
        table(QStringLiteral("房间信息"),
              {{QStringLiteral("房间编号"), Integer},
               {QStringLiteral("房间类型"), Integer},
               {QStringLiteral("可否入住"), Boolean},
               {QStringLiteral("使用性别"), Text}},
              {{i16(101), i16(1), flag(false), utf16(QStringLiteral("男"))}}),
        table(QStringLiteral("学生信息"),
              {{QStringLiteral("学号"), Integer},
               {QStringLiteral("姓名"), Text},
               {QStringLiteral("性别"), Text},
               {QStringLiteral("房间编号"), Integer},
               {QStringLiteral("年龄"), Integer},
               {QStringLiteral("电话"), Text},
               {QStringLiteral("班级"), Memo},
               {QStringLiteral("日期"), DateTime}},
              {{i16(1), utf16(QStringLiteral("张三")), utf16(QStringLiteral("男")), i16(101),
                i16(19), std::nullopt, QByteArray(), little(44075.75)}}),
        table(QStringLiteral("Users"),
              {{QStringLiteral("Name"), Text}, {QStringLiteral("Password"), Text}},
              {{utf16(QStringLiteral("admin")), utf16(QStringLiteral("密码"))}}),
    };
    return file;
}

// Returns a reference into the file's list, good until that list changes. The match is exact in
// case, so a test that renames a table has to fetch it first and keep the reference.
SourceTable &tableOf(SourceFile &file, const char *name)
{
    for (SourceTable &t : file.tables) {
        if (t.name == QString::fromUtf8(name))
            return t;
    }
    // Marks the test failed and carries on, since a reference must still be returned. That needs a
    // file with at least one table.
    ADD_FAILURE() << "no table " << name;
    return file.tables.first();
}

// A row holds its values by column position, so the same place has to go from the header and from
// each row; otherwise the values after it would be read under the wrong column.
void removeColumn(SourceTable &t, int index)
{
    t.columns.removeAt(index);
    for (SourceRow &row : t.rows)
        row.erase(row.begin() + index);
}

// The number of rows of each table of ours, "2 1 1 1".
std::string rowCounts(const ImportPlan &plan)
{
    QStringList counts;
    // A table that brings no rows still counts, as 0, which keeps the places fixed: "2 0 1 1" says
    // that the rooms are the ones missing.
    for (const ImportTable &t : plan.tables)
        counts.append(QString::number(t.rows.size()));
    return counts.join(u' ').toStdString();
}

// Joined, so that a difference reads as text; NULL and empty text written apart.
std::string joined(const QStringList &list)
{
    return list.join(u'|').toStdString();
}

// Values that are not NULL are put in quotes, so a missing value reads NULL, an empty text '' and
// a text of those four letters 'NULL'.
std::string texts(const QList<Value> &row)
{
    QStringList result;
    for (const Value &v : row)
        result.append(v.isNull() ? QStringLiteral("NULL")
                                 : QLatin1Char('\'') + v.toString() + QLatin1Char('\''));
    return joined(result);
}

} // namespace

TEST(JetValue, TextIsDecodedFromBothStoredForms)
{
    const struct
    {
        const char *name;
        // Text is either plain two-byte units or, after the mark ff fe, one byte for a character
        // until a 0x00 switches the width. In the mixed case '1' is one byte, 00 switches, 8b 73
        // is U+738B, 42 d8 b7 df is the pair D842 DFB7 for U+20BB7, 00 switches back and '2' is
        // one byte again.
        QByteArray stored;
        // Without a value where the bytes are no text: half a unit left over, or a surrogate
        // without its partner. Empty input is different, a valid empty text.
        std::optional<QString> text;
    } cases[] = {
        {"plain", utf16(QStringLiteral("计算机2001班")), QStringLiteral("计算机2001班")},
        {"plain outside the BMP", utf16(QStringLiteral("a\U00020BB7b")),
         QStringLiteral("a\U00020BB7b")},
        {"compressed", bytes({0xff, 0xfe, 'C', 'l', 'a', 's', 's'}), QStringLiteral("Class")},
        // 0x00 switches to two-byte characters and back.
        {"compressed with wide characters",
         bytes({0xff, 0xfe, '1', 0x00, 0x8b, 0x73, 0x42, 0xd8, 0xb7, 0xdf, 0x00, '2'}),
         QStringLiteral("1王\U00020BB72")},
        {"empty", QByteArray(), QString()},
        {"compressed empty", bytes({0xff, 0xfe}), QString()},
        {"odd length", bytes({'a', 0, 'b'}), std::nullopt},
        {"a wide character cut", bytes({0xff, 0xfe, 'a', 0x00, 0x8b}), std::nullopt},
        {"an unpaired high surrogate", bytes({'a', 0, 0x42, 0xd8}), std::nullopt},
        {"an unpaired low surrogate", bytes({0xb7, 0xdf, 'a', 0}), std::nullopt},
    };
    // A refusal is compared as "(none)", so a failure prints readable text on both sides. As
    // standard strings a null and an empty QString are equal, so this check does not tell those
    // two apart.
    for (const auto &c : cases)
        EXPECT_EQ(Jet::text(c.stored).value_or(QStringLiteral("(none)")).toStdString(),
                  c.text.value_or(QStringLiteral("(none)")).toStdString())
            << c.name;
}

TEST(JetValue, DateTimesCountDaysFromTheEndOf1899)
{
    const struct
    {
        // The whole part counts days from 1899-12-30 and the fraction is the time of day, also
        // below zero: -1.25 is one day back, the 29th, and then a quarter of a day forward, 06:00.
        // The value 44075.9999999 lies about 0.009 seconds before midnight, so it has to round up
        // and carry into the date.
        double stored;
        QDate date;
        QTime time;
    } cases[] = {
        {0.0, QDate(1899, 12, 30), QTime(0, 0)},
        {44075.0, QDate(2020, 9, 1), QTime(0, 0)},
        {36525.0 + (23 * 3600 + 59 * 60 + 58) / 86400.0, QDate(1999, 12, 31), QTime(23, 59, 58)},
        // Before the epoch the time of day still runs forward from the date.
        {-1.25, QDate(1899, 12, 29), QTime(6, 0)},
        {-0.5, QDate(1899, 12, 30), QTime(12, 0)},
        // A value a hair below midnight is midnight of the next day.
        {44075.9999999, QDate(2020, 9, 2), QTime(0, 0)},
        {2958465.5, QDate(9999, 12, 31), QTime(12, 0)},
        {-657434.0, QDate(100, 1, 1), QTime(0, 0)},
    };
    for (const auto &c : cases) {
        const std::optional<Jet::Moment> moment = Jet::moment(c.stored);
        // Stops the test here, since the next lines read through the optional.
        ASSERT_TRUE(moment) << c.stored;
        EXPECT_EQ(moment->date, c.date) << c.stored;
        EXPECT_EQ(moment->time, c.time) << c.stored;
    }
    // The first two lie one day beyond either end of the range: 2958465 is still 9999-12-31 and
    // -657434 still 0100-01-01. NaN compares false with both bounds, so a check that only looks
    // for too small or too large would let it through.
    for (double outside : {2958466.0, -657435.0, 1.0e7, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(Jet::moment(outside)) << outside;
}

TEST(ImportStream, ACompleteStreamIsTakenAndAnyCutOrChangedOneIsNot)
{
    QTemporaryFile buffer;
    // The file must be open before handle() is asked, as the writer below works on the bare
    // descriptor.
    ASSERT_TRUE(buffer.open());
    SourceFile sent = oldFile();
    SourceTable foreign = table(QStringLiteral("备份"), {{QStringLiteral("x"), Jet::Text}}, {});
    // A table that is only listed: its row count travels with it, but no rows do. The stored 7
    // beside an empty row list must therefore survive the trip and not be taken for lost rows.
    foreign.withRows = false;
    foreign.storedRows = 7;
    sent.tables.append(foreign);
    {
        // The writer lives only in this block, so it is gone before the file is read back.
        ImportStream::Writer writer(buffer.handle());
        ASSERT_TRUE(writer.begin());
        for (const SourceTable &t : sent.tables) {
            // The calls follow the stream's order: begin, then for each table its header, its rows
            // and endTable with the number of rows sent, and last end with the number of tables.
            // For the listed table endTable gets 0, not the stored 7.
            ASSERT_TRUE(writer.table(t));
            for (const SourceRow &row : t.rows)
                ASSERT_TRUE(writer.row(row));
            ASSERT_TRUE(writer.endTable(quint32(t.rows.size())));
        }
        ASSERT_TRUE(writer.end(quint32(sent.tables.size())));
    }
    // The writer has moved the position of the shared descriptor to the end, so reading starts
    // with a step back to the beginning.
    buffer.seek(0);
    const QByteArray stream = buffer.readAll();

    SourceFile got;
    QString message;
    ASSERT_EQ(ImportStream::parse(stream, &got, &message), ImportStream::Outcome::Complete)
        << message.toStdString();
    // Fatal, because the loop below uses the same index in both lists.
    ASSERT_EQ(got.tables.size(), sent.tables.size());
    for (int i = 0; i < got.tables.size(); ++i) {
        const SourceTable &a = got.tables.at(i), &b = sent.tables.at(i);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.storedRows, b.storedRows);
        EXPECT_EQ(a.withRows, b.withRows);
        // Compares optional values, so a NULL that came back as empty text would show: the
        // student's phone is NULL and the class is empty.
        EXPECT_EQ(a.rows, b.rows);
        ASSERT_EQ(a.columns.size(), b.columns.size());
        for (int c = 0; c < a.columns.size(); ++c) {
            EXPECT_EQ(a.columns.at(c).name, b.columns.at(c).name);
            EXPECT_EQ(a.columns.at(c).type, b.columns.at(c).type);
        }
    }

    // Tries each shorter length, from the empty stream to one byte missing. This includes cuts
    // that fall between two frames, where what is there is well formed and only the missing end
    // frame tells that the child stopped early.
    for (qsizetype cut = 0; cut < stream.size(); ++cut)
        EXPECT_EQ(ImportStream::parse(stream.left(cut), &got, &message),
                  ImportStream::Outcome::Malformed)
            << "cut at " << cut;
    // One byte after the end frame is enough to refuse the stream.
    EXPECT_EQ(ImportStream::parse(stream + 'Z', &got, &message), ImportStream::Outcome::Malformed);
    // The end frame's table count, the stream's last four bytes.
    QByteArray wrongCount = stream;
    // Adds one to the first of the count's four bytes. That changes the number whichever byte
    // order it is written in, while the frames stay as they were.
    wrongCount[wrongCount.size() - 4] = char(wrongCount.at(wrongCount.size() - 4) + 1);
    EXPECT_EQ(ImportStream::parse(wrongCount, &got, &message), ImportStream::Outcome::Malformed);
}

TEST(ImportStream, TheReadersOwnFailureIsPassedOn)
{
    QTemporaryFile buffer;
    ASSERT_TRUE(buffer.open());
    {
        ImportStream::Writer writer(buffer.handle());
        writer.begin();
        // The file is a temporary, but it lives until the whole statement is done, so the table
        // may be passed by reference. No endTable follows: the reader breaks off in the middle of
        // a table.
        writer.table(oldFile().tables.first());
        writer.failure(QStringLiteral("无法读取表 房间类型 的结构"));
    }
    buffer.seek(0);
    SourceFile got;
    QString message;
    // A failure that the child reports has an outcome of its own, apart from a damaged stream, and
    // brings the child's message word for word.
    EXPECT_EQ(ImportStream::parse(buffer.readAll(), &got, &message),
              ImportStream::Outcome::ReaderFailed);
    EXPECT_EQ(message, QStringLiteral("无法读取表 房间类型 的结构"));
    // The table header sent before the failure must not reach the caller as half a file.
    EXPECT_TRUE(got.tables.isEmpty());
}

// The plan for an undamaged file, checked value by value. The student's stored 44075.75 is 18:00
// on 2020-09-01 and becomes that day's short date text; the room type's compressed name comes out
// as plain text.
TEST(ImportPlan, ConvertsEachValueAsTheProgramKeepsIt)
{
    const ImportPlan plan = planImport(oldFile());
    ASSERT_TRUE(plan.failure.isEmpty()) << plan.failure.toStdString();
    EXPECT_EQ(joined(plan.leftOut), "");
    // Fatal, as the lines below index into these rows.
    ASSERT_EQ(rowCounts(plan), "2 1 1 1");
    EXPECT_EQ(texts(plan.tables.at(0).rows.at(1)), "'-32768'|'Single'|'32767'");
    EXPECT_EQ(plan.tables.at(1).rows.at(0),
              (QList<Value>{Value(qint16(101)), Value(qint16(1)), Value(false),
                            Value(QStringLiteral("男"))}))
        << texts(plan.tables.at(1).rows.at(0));
    // NULL and empty text stay apart; the time of day is dropped.
    EXPECT_EQ(plan.tables.at(2).rows.at(0),
              (QList<Value>{Value(qint16(1)), Value(QStringLiteral("张三")),
                            Value(QStringLiteral("男")), Value(qint16(101)), Value(qint16(19)),
                            Value(), Value(QString()), Value(shortDateText(QDate(2020, 9, 1)))}))
        << texts(plan.tables.at(2).rows.at(0));
    EXPECT_EQ(texts(plan.tables.at(3).rows.at(0)), "'admin'|'密码'");
}

// Each case spoils one thing in a fresh file and states two results: the exact messages, in order,
// and the rows that still come along. A spoiled row or column is reported in leftOut while failure
// stays empty, so the rest of the import goes ahead.
TEST(ImportPlan, NamesEverythingThatCannotComeAlong)
{
    using namespace Jet;
    const struct
    {
        const char *name;
        std::function<void(SourceFile &)> change;
        QStringList leftOut;
        const char *rows; // per table of ours
    } cases[] = {
        {"a key twice",
         [](SourceFile &f) {
             auto &t = tableOf(f, "房间类型");
             t.rows.push_back({i16(1), utf16(QStringLiteral("重")), i16(2)});
             // Raised together with the row. With the count left at 2 beside three rows, the whole
             // file would be refused for a mismatch and this case would not reach the duplicate
             // key. The first row with key 1 stays, the third is left out.
             ++t.storedRows;
         },
         {QStringLiteral("房间类型 第 3 行 (类型编号 1): 类型编号 与第 1 行重复")},
         "2 1 1 1"},
        {"a number beyond 16 bits",
         [](SourceFile &f) {
             auto &t = tableOf(f, "学生信息");
             // The column has to be widened too, since 40000 does not fit the two bytes of an
             // Integer. The target keeps 16 bits, so the whole student is left out, not just the
             // age.
             t.columns[4].type = LongInteger;
             t.rows[0][4] = little(qint32(40000));
         },
         {QStringLiteral("学生信息 第 1 行 (学号 1): 年龄 40000 超出 -32768..32767")},
         "2 1 0 1"},
        {"NULL where a value is needed",
         [](SourceFile &f) { tableOf(f, "房间类型").rows[1][1] = std::nullopt; },
         {QStringLiteral("房间类型 第 2 行 (类型编号 -32768): 类型名称 为空")},
         "1 1 1 1"},
        {"text that is no text",
         [](SourceFile &f) {
             // The bytes 42 d8 are D842, the first half of a surrogate pair with nothing after it.
             tableOf(f, "学生信息").rows[0][1] = bytes({0x42, 0xd8});
         },
         {QStringLiteral("学生信息 第 1 行 (学号 1): 姓名 不是有效的文本")},
         "2 1 0 1"},
        {"a user without a password, who is named but whose password never is",
         [](SourceFile &f) {
             auto &t = tableOf(f, "Users");
             t.rows.push_back({utf16(QStringLiteral("guest")), std::nullopt});
             ++t.storedRows;
         },
         {QStringLiteral("Users 第 2 行 (Name guest): Password 为空")},
         "2 1 1 1"},
        {"a column that may be empty missing",
         [](SourceFile &f) { removeColumn(tableOf(f, "学生信息"), 5); },
         {QStringLiteral("缺少列 学生信息.电话")},
         "2 1 1 1"},
        {"a column that must be there missing",
         [](SourceFile &f) { removeColumn(tableOf(f, "学生信息"), 1); },
         {QStringLiteral("缺少列 学生信息.姓名"),
          QStringLiteral("学生信息 的 1 行因缺少上述列都未导入")},
         "2 1 0 1"},
        {"a column of a type that does not convert",
         [](SourceFile &f) { tableOf(f, "学生信息").columns[4].type = Double; },
         {QStringLiteral("列 学生信息.年龄 的类型是双精度型,无法转换"),
          QStringLiteral("学生信息 的 1 行因缺少上述列都未导入")},
         "2 1 0 1"},
        {"a column of its own",
         [](SourceFile &f) {
             auto &t = tableOf(f, "学生信息");
             // The header and the row grow together, to keep the positions in step. The extra
             // column is reported, but the student still comes along.
             t.columns.append({QStringLiteral("备注"), Text});
             t.rows[0].push_back(utf16(QStringLiteral("x")));
         },
         {QStringLiteral("列 学生信息.备注 在新数据库中没有位置,其内容未导入")},
         "2 1 1 1"},
        {"a table of its own",
         [](SourceFile &f) {
             SourceTable t = table(QStringLiteral("备份"), {{QStringLiteral("x"), Text}}, {});
             t.withRows = false;
             // No rows were read for this table; the 5 in the message comes from the stored count.
             t.storedRows = 5;
             f.tables.append(t);
         },
         {QStringLiteral("表 备份 不属于 Tarnwick,未导入(5 行)")},
         "2 1 1 1"},
        {"a table missing",
         [](SourceFile &f) { f.tables.removeAt(1); },
         {QStringLiteral("缺少表 房间信息")},
         "2 0 1 1"},
        {"names in other case and other number widths",
         [](SourceFile &f) {
             auto &users = tableOf(f, "Users");
             // Renamed through the reference already held, because tableOf would no longer find
             // "Users". Table and column names are matched without regard to case.
             users.name = QStringLiteral("users");
             users.columns[0].name = QStringLiteral("NAME");
             auto &rooms = tableOf(f, "房间信息");
             rooms.columns[0].type = LongInteger;
             // Width alone is no reason to leave a value out: 101 in four bytes still fits 16
             // bits.
             rooms.rows[0][0] = little(qint32(101));
             rooms.columns[2].type = Integer;
             rooms.rows[0][2] = i16(-1);
             auto &students = tableOf(f, "学生信息");
             students.columns[4].type = Byte;
             students.rows[0][4] = bytes({200});
         },
         {},
         "2 1 1 1"},
    };
    // Comparing the joined messages checks their order and number as well as their wording.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SourceFile file = oldFile();
        c.change(file);
        const ImportPlan plan = planImport(file);
        EXPECT_TRUE(plan.failure.isEmpty()) << plan.failure.toStdString();
        EXPECT_EQ(joined(plan.leftOut), joined(c.leftOut));
        EXPECT_EQ(rowCounts(plan), c.rows);
    }
}

// These end in plan.failure, which stands for the whole file, unlike the single rows and columns
// listed in leftOut.
TEST(ImportPlan, RefusesAFileThatCannotMakeAUsableDatabase)
{
    const struct
    {
        const char *name;
        std::function<void(SourceFile &)> change;
        QString failure;
    } cases[] = {
        {"rows lost in reading", [](SourceFile &f) { tableOf(f, "学生信息").storedRows = 3; },
         QStringLiteral("表 学生信息 记有 3 行,读到的却是 1 行")},
        {"no users",
         [](SourceFile &f) {
             // The stored count is cleared as well; one recorded user beside none read would be a
             // mismatch and not a file without users.
             tableOf(f, "Users").rows.clear(), tableOf(f, "Users").storedRows = 0;
         },
         QStringLiteral("没有人能登录")},
        {"no Users table", [](SourceFile &f) { f.tables.removeLast(); },
         QStringLiteral("没有人能登录")},
        {"none of our tables", [](SourceFile &f) { f.tables.clear(); },
         QStringLiteral("文件中没有 Tarnwick 的表")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SourceFile file = oldFile();
        c.change(file);
        const ImportPlan plan = planImport(file);
        // Looks only for the telling part of the message, so the text around it may differ.
        EXPECT_TRUE(plan.failure.contains(c.failure)) << plan.failure.toStdString();
    }
}
