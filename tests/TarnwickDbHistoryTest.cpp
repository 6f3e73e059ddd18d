// tarnwick-db history and export of stays: the rows the window lists, as aligned columns, CSV
// or a workbook, filtered the same way; bad input told once, with its exit status.

#include "support/SpreadsheetReader.h"
#include "support/StayFixture.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include "data/schema/Schema.h"

#include <gtest/gtest.h>

#include <QDate>

#include <QTemporaryDir>

namespace {

// Runs the history and export commands on seeded databases and compares what they print or write
// with tables of expected rows kept here. The six stays of the common seed are held once, in the
// window's form, and helpers turn them into the CSV a script gets, so the tests for filters,
// export and older databases share one source. Other tests cover a history of thousands of rows,
// refused options, a file of an earlier version, and stays with buildings and beds, which have
// their own seed and two more columns. Row order matters nearly everywhere, as results are
// compared by position or as whole text.
const QStringList headers = {"学号",     "姓名",     "性别",       "班级",
                             "电话",     "房间",     "房间类型",   "入住日期",
                             "迁出日期", "结束方式", "入住登记人", "迁出登记人"};

// The history's stays as the window shows them, in the order they were recorded.
const QList<QStringList> &stays()
{
    // Tests pick rows and columns from this table by index, so a new stay goes at the end and the
    // counts of 6 and 7 below change with it. The rows hold the awkward cases: an unknown move-in
    // date, stays not yet ended, a name with a quote and wildcard characters, and a phone number
    // that looks like a formula.
    static const QList<QStringList> all = {
        {"1", "张三", "男", "", "", "101", "四人间", "2020/9/1", "2021/1/31", "调换房间", "甲",
         "乙"},
        {"1", "张三", "男", "", "", "102", "四人间", "2021/1/31", "2021/7/15", "迁出", "乙", "乙"},
        {"2", "李四", "男", "", "", "301", "旧类型", "不详", "2025/10/1", "删除房间", "", "甲"},
        {"3", "王芳", "女", "", "", "301", "单人间", "2025/11/1", "", "", "甲", ""},
        {"4", "O'Brien_50%", "男", "计算机2301班", "=1+1", "201", "六人间", "2024/2/1", "2024/6/30",
         "批量迁出", "甲", "乙"},
        {"5", "赵六", "男", "", "", "301", "单人间", "2026/2/1", "", "", "乙", ""},
    };
    return all;
}

// For scripts, as report --csv: every text as it is stored, a formula's = included.
// The stays' dates as a .csv for programs has them: ISO dates.
QStringList withIsoDates(QStringList row)
{
    // Columns 7 and 8 are the move-in and move-out dates. 2020/9/1 becomes 2020-09-01, while an
    // unknown date or the empty end of a current stay does not parse and stays as it is.
    for (const int date : {7, 8}) {
        const QDate day = QDate::fromString(row[date], QStringLiteral("yyyy/M/d"));
        if (day.isValid())
            row[date] = day.toString(Qt::ISODate);
    }
    return row;
}

// Joins the cells without quoting them, which holds only while no expected cell contains a comma,
// a double quote or a line break.
QString csvOf(const QList<QStringList> &rows)
{
    QString text = headers.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (const QStringList &row : rows)
        text += withIsoDates(row).join(QLatin1Char(',')) + QStringLiteral("\r\n");
    return text;
}

} // namespace

TEST(TarnwickDbHistory, PrintsEveryStayOrThoseTheOptionsAskForAsTheWindowListsThem)
{
    TestDatabase db(historySeed());
    const ToolRun all = runTool({QStringLiteral("history"), db.path(), QStringLiteral("--csv")});
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    EXPECT_EQ(all.out, csvOf(stays()));

    // The period selects stays that overlap it, not only those that begin in it. Room 301 has
    // three: one with no known start that ended on 2025/10/1, one open since 2025/11/1, and one
    // from 2026/2/1, a day too late. The two bounds are written in different date forms on
    // purpose.
    const ToolRun term =
        runTool({QStringLiteral("history"), db.path(), QStringLiteral("--room"),
                 QStringLiteral("301"), QStringLiteral("--from"), QStringLiteral("2025/9/1"),
                 QStringLiteral("--to"), QStringLiteral("2026-01-31"), QStringLiteral("--csv")});
    ASSERT_EQ(term.exitCode, 0) << term.err.toStdString();
    EXPECT_EQ(term.out, csvOf({stays().at(2), stays().at(3)}));
    const ToolRun student = runTool(
        {QStringLiteral("history"), db.path(), QStringLiteral("--student"), QStringLiteral("1")});
    ASSERT_EQ(student.exitCode, 0);
    // The first four lines are the heading, its rule and both stays of student 1. Spaces are
    // compared exactly: numbers are aligned right, text left, and a Chinese character fills two
    // columns, so the padding differs from what character counts suggest.
    EXPECT_EQ(
        student.out.split(QLatin1Char('\n')).mid(0, 4),
        (QStringList{"  学号 姓名 性别 班级 电话 房间 房间类型 入住日期  迁出日期  结束方式 "
                     "入住登记人 迁出登记人",
                     "  ---- ---- ---- ---- ---- ---- -------- --------- --------- -------- "
                     "---------- ----------",
                     "     1 张三 男              101 四人间   2020/9/1  2021/1/31 调换房间 甲  "
                     "       乙",
                     "     1 张三 男              102 四人间   2021/1/31 2021/7/15 迁出     乙  "
                     "       乙"}));
}

TEST(TarnwickDbHistory, TheExportOfStaysHoldsTheSameRowsAsTheHistory)
{
    TestDatabase db(historySeed());
    QTemporaryDir out;
    // The suffix alone chooses the format; the command is otherwise the same.
    for (const char *suffix : {"csv", "xlsx"}) {
        SCOPED_TRACE(suffix);
        const QString file = out.filePath(QStringLiteral("住宿记录.") + QLatin1String(suffix));
        const ToolRun run =
            runTool({QStringLiteral("export"), db.path(), QStringLiteral("stays"), file});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("已导出 6 行")));
        const ReadSheet sheet = readSpreadsheet(file);
        ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
        // The heading and six stays. Asserted, since the rows are read by index below.
        ASSERT_EQ(sheet.cells.size(), 7);
        EXPECT_EQ(sheet.cells.first(), headers);
        for (int row = 0; row < 6; ++row) {
            QStringList expected = stays().at(row);
            // Only the CSV differs from the window's form. Its dates are ISO, and a cell starting
            // with an equals sign gets an apostrophe in front, so =1+1 is written '=1+1 and a
            // spreadsheet takes it as text. The history's own CSV leaves that cell unchanged.
            if (QLatin1String(suffix) == QLatin1String("csv")) {
                if (expected[4].startsWith(u'='))
                    expected[4].prepend(QLatin1Char('\''));
                expected = withIsoDates(expected);
            }
            EXPECT_EQ(sheet.cells.at(row + 1), expected) << row;
        }
        // Cell text alone cannot tell a number or date from a string that looks like one, so the
        // types of the first stay's student number, room and move-in date are checked too.
        if (QLatin1String(suffix) == QLatin1String("xlsx")) {
            EXPECT_EQ(sheet.types.at(1).at(0), QStringLiteral("n")) << "学号";
            EXPECT_EQ(sheet.types.at(1).at(5), QStringLiteral("n")) << "房间";
            EXPECT_EQ(sheet.types.at(1).at(7), QStringLiteral("d")) << "入住日期";
        }
    }
}

// How many columns of a terminal a line takes: Chinese characters two.
qsizetype columnsOf(const QString &line)
{
    qsizetype width = 0;
    // A string's size would not do for comparing alignment: 学生1 has three characters but takes
    // five columns.
    for (const QChar c : line)
        width += c.unicode() >= 0x1100 ? 2 : 1;
    return width;
}

// A history longer than what the tool keeps in memory comes out aligned as a short one, every
// row in its order.
TEST(TarnwickDbHistory, ALongHistoryIsPrintedWholeAndAligned)
{
    // The recursive query adds 20000 stays, with student numbers 1001 to 21000, after the six of
    // the seed. The numbers stay below 32767, the highest the tool accepts for a student.
    TestDatabase db(
        historySeed() +
        QStringList{QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < "
            "20000) insert into 住宿记录 (学号, 姓名, 性别, 房间编号, 类型名称, 入住日期, "
            "迁出日期, 结束方式) select 1000 + i, '学生' || i, '男', 101, "
            "'四人间', '2019-09-01', '2020-07-01', '迁出' from n")});
    const ToolRun run = runTool({QStringLiteral("history"), db.path()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // Heading, rule, the six seeded stays and the generated ones, which puts the first generated
    // stay at index 8.
    ASSERT_EQ(lines.size(), 2 + 6 + 20000);
    // Three spaces, not two, stand before 1001: the column is five digits wide because of 21000 in
    // the last row. The widths therefore have to take in the whole history before the first line
    // is printed.
    EXPECT_TRUE(lines.at(8).startsWith(QStringLiteral("   1001 学生1 ")))
        << lines.at(8).toStdString();
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("  21000 学生20000 ")))
        << lines.last().toStdString();
    // The generated stays end in the same column, wherever they were kept.
    for (const int i : {9, 5000, 16000, int(lines.size()) - 1})
        EXPECT_EQ(columnsOf(lines.at(i)), columnsOf(lines.at(8))) << i;
}

TEST(TarnwickDbHistory, BadInputIsToldOnceAndNothingIsListed)
{
    TestDatabase db(historySeed());
    // Input that cannot be read ends with 2 and prints no list. A student or room that is unknown
    // and has no stays ends with 1 but still prints an empty list, just the heading in CSV. A
    // known room without stays in the period is no error and ends with 0.
    const struct
    {
        QStringList options;
        int exitCode;
        QString said;
        QString listed;
    } cases[] = {
        {{"--from", "2025/13/1"}, 2, "[2025/13/1]不是有效的日期!", ""},
        {{"--from", "2025/9/1", "--to", "2024/1/1"},
         2,
         "结束日期[2024/1/1]早于开始日期[2025/9/1]!",
         ""},
        {{"--student", "x"}, 2, "学号[x]不是 -32768 到 32767 之间的整数!", ""},
        {{"--student", "99", "--csv"},
         1,
         "学号为[99]的学生不存在,也没有住宿记录!",
         headers.join(QLatin1Char(',')) + QStringLiteral("\r\n")},
        {{"--room", "999"}, 1, "房间编号为[999]的房间不存在,也没有住宿记录!", "  (无)\n"},
        {{"--room", "102", "--from", "2030/1/1"}, 0, "", "  (无)\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        const ToolRun run = runTool(QStringList{QStringLiteral("history"), db.path()} + c.options);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Comparing the whole text, not just searching it, is what shows that the message comes
        // once.
        EXPECT_EQ(run.err.trimmed(), c.said);
        EXPECT_EQ(run.out, c.listed);
    }
}

TEST(TarnwickDbHistory, ADatabaseOfAnEarlierVersionIsLeftAsItWasAndSaysHowToUpgrade)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/demo-made-by-1.0.mdb"), file));
    // QFile::copy also copies permissions, so a read-only sample would give a read-only copy. Made
    // writable, the file staying the same shows that the tool left it alone rather than that it
    // could not write.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    // Taken before the run, to be compared byte for byte afterwards.
    const QByteArray before = fileBytes(file);
    const ToolRun run = runTool({QStringLiteral("history"), file});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("tarnwick-db upgrade"))) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(fileBytes(file), before);
}

TEST(TarnwickDbHistory, TheStaysOfTheBuildingsGivenWithTheirBuildingAndBed)
{
    TestDatabase db(bedHistorySeed());
    const QString inBuildings = QStringLiteral(
        "学号,姓名,性别,班级,电话,楼栋,房间,床位,房间类型,入住日期,迁出日期,结束方式,入住登记人,"
        "迁出登记人\r\n");
    // The order is the one expected in the output, and it is not by date: the stay of 2025 stands
    // before one of 2024. Room 101 occurs in two buildings and in none, so a room number alone
    // does not tell these stays apart.
    const QStringList rows = {
        "9,钱七,男,,,未分楼栋,101,,四人间,2020-09-01,2021-06-30,迁出,甲,甲",
        "1,张三,男,,,1号楼,102,2,四人间,2024-09-01,2025-03-01,调换房间,甲,乙",
        "3,王芳,女,,,2号楼,101,1,四人间,2024-09-02,,,甲,",
        "4,赵六,男,,,未分楼栋,301,1,单人间,2024-09-02,,,乙,",
        "1,张三,男,,,1号楼,101,1,四人间,2025-03-01,,,乙,",
        "2,李四,男,,,1号楼,101,3,四人间,2024-09-01,,,甲,",
    };
    // Repeating --building widens the choice: a stay in either is listed. 未分楼栋 stands for rooms in
    // no building. Only the stay in 2号楼, rows[2], is left out.
    const ToolRun two = runTool({QStringLiteral("history"), db.path(), QStringLiteral("--building"),
                                 QStringLiteral("1号楼"), QStringLiteral("--building"),
                                 QStringLiteral("未分楼栋"), QStringLiteral("--csv")});
    ASSERT_EQ(two.exitCode, 0) << two.err.toStdString();
    const QStringList listed = {rows[0], rows[1], rows[3], rows[4], rows[5]};
    EXPECT_EQ(two.out, inBuildings + listed.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));

    const ToolRun one = runTool({QStringLiteral("history"), db.path(), QStringLiteral("--building"),
                                 QStringLiteral("2号楼")});
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    const QStringList lines = one.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Heading, rule and the single stay of that building.
    ASSERT_EQ(lines.size(), 3);
    // simplified() shrinks runs of spaces to one, so these checks ignore alignment, and an empty
    // cell vanishes from the row: class and phone are missing between 女 and 2号楼 below.
    EXPECT_EQ(lines.at(0).simplified(),
              QStringLiteral("学号 姓名 性别 班级 电话 楼栋 房间 床位 房间类型 入住日期 迁出日期 "
                             "结束方式 入住登记人 迁出登记人"));
    EXPECT_EQ(lines.at(2).simplified(), QStringLiteral("3 王芳 女 2号楼 101 1 四人间 2024/9/2 甲"));

    // Aligned, every stay with the columns of the CSV: a stay in a room of no building says so.
    const ToolRun aligned = runTool({QStringLiteral("history"), db.path()});
    ASSERT_EQ(aligned.exitCode, 0) << aligned.err.toStdString();
    const QStringList alignedLines = aligned.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(alignedLines.size(), 2 + rows.size());
    // Splitting at spaces works because no heading contains one.
    EXPECT_EQ(alignedLines.at(0).simplified().split(QLatin1Char(' ')),
              inBuildings.trimmed().split(QLatin1Char(',')));
    EXPECT_EQ(alignedLines.at(2).simplified(),
              QStringLiteral("9 钱七 男 未分楼栋 101 四人间 2020/9/1 2021/6/30 迁出 甲 甲"));

    // The export has the same rows.
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("住宿记录.csv"));
    const ToolRun exported =
        runTool({QStringLiteral("export"), db.path(), QStringLiteral("stays"), file});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    const ReadSheet sheet = readSpreadsheet(file);
    ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
    QStringList exportedRows;
    // Rebuilds each line from its cells so that the file can be compared with the rows used for
    // the history. No cell here holds a comma or starts with an equals sign, so the text comes
    // back the same.
    for (const QStringList &cells : sheet.cells)
        exportedRows.append(cells.join(QLatin1Char(',')));
    EXPECT_EQ(exportedRows, QStringList{inBuildings.trimmed()} + rows);

    // A database from before buildings: every room was in none.
    TestDatabase old(historySeed());
    // One version before buildings were added. Unlike the much older file in the test above, this
    // one is still listed and exported without an upgrade.
    old.backTo(Schema::buildingsVersion - 1);
    // The named building cannot match a room here, so the list is empty, yet that is not reported
    // as an error.
    const ToolRun older = runTool({QStringLiteral("history"), old.path(),
                                   QStringLiteral("--building"), QStringLiteral("1号楼")});
    EXPECT_EQ(older.exitCode, 0) << older.err.toStdString();
    EXPECT_EQ(older.out, QStringLiteral("  (无)\n"));
    const ToolRun none =
        runTool({QStringLiteral("history"), old.path(), QStringLiteral("--building"),
                 QStringLiteral("未分楼栋"), QStringLiteral("--csv")});
    EXPECT_EQ(none.exitCode, 0) << none.err.toStdString();
    // All six stays, with the twelve columns of the common heading: building and bed are not added
    // for a database that has neither.
    EXPECT_EQ(none.out, csvOf(stays()));
    const QString olderExport = out.filePath(QStringLiteral("旧.csv"));
    const ToolRun olderExported =
        runTool({QStringLiteral("export"), old.path(), QStringLiteral("stays"), olderExport});
    EXPECT_EQ(olderExported.exitCode, 0) << olderExported.err.toStdString();
    EXPECT_EQ(readSpreadsheet(olderExport).cells.size(), 7);
}
