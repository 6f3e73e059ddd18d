/*
 * Runs the tool's report and export commands on freshly seeded databases and compares exit codes,
 * messages and results with what the seed should give. Aligned reports are cut into their titled
 * tables, while CSV reports are compared whole with text built from the fixture's expected rows.
 * Exported files are mostly read back as cells, so one set of expectations serves both .xlsx and
 * .csv. Refusals and failed writes are also judged by what is left in the folder, and a server
 * database has to give the same output as a file.
 */
#include "support/OccupancyFixture.h"
#include "support/SpreadsheetReader.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Returns the lines below a title up to the next blank line or the end of the output. The title
// must fill its line together with a colon. In the aligned tables the first two lines returned are
// the column names and the dashes, so data starts at index 2.
QStringList section(const QString &out, const QString &title)
{
    const QStringList lines = out.split(QLatin1Char('\n'));
    const qsizetype start = lines.indexOf(title + QLatin1Char(':'));
    // A missing title gives an empty list, so the size assertions in the callers stop the test
    // before it indexes into nothing.
    if (start < 0)
        return {};
    QStringList result;
    for (qsizetype i = start + 1; i < lines.size() && !lines.at(i).isEmpty(); ++i)
        result.append(lines.at(i));
    return result;
}

// Joins the cells as they are, without quoting, so a caller must pass a cell that holds a comma
// already in quotes. Every row ends in CRLF, the last one too; one more CRLF between two tables
// therefore makes the blank line that parts them.
QString csvTable(const QStringList &headers, const QList<QStringList> &rows)
{
    QString text = headers.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (const QStringList &row : rows)
        text += row.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    return text;
}

} // namespace

TEST(TarnwickDbReport, PrintsTheFiguresAsAlignedTables)
{
    QStringList seed = occupancySeed();
    // A name with a line break stays on its row.
    seed.append(QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 日期) "
                               "values (13, '寅' || char(10) || '卯', '男', 998, 18, '2024/9/1')"));
    TestDatabase db(seed);
    const ToolRun run = runTool({QStringLiteral("report"), db.path()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The rate divides residents by all beds, disabled ones included: 8 / 12 gives 66.7 and 2 / 5
    // gives 40.0. The total is worked out anew from the sums, 10 / 17 = 58.8, and is not the mean
    // of the two rates.
    EXPECT_EQ(section(run.out, QStringLiteral("按性别")),
              (QStringList{
                  "  性别 房间数 可入住房间数 床位数 停用床位 已住人数 空床位数 入住率(%)",
                  "  ---- ------ ------------ ------ -------- -------- -------- ---------",
                  "  男        3            2     12        4        8        1      66.7",
                  "  女        3            2      5        2        2        2      40.0",
                  "  合计      6            4     17        6       10        3      58.8",
              }));
    const QStringList types = section(run.out, QStringLiteral("按房间类型"));
    // The two extra lines are the column names and the dashes. This has to be an assertion that
    // stops the test, because fixed indexes are read next.
    ASSERT_EQ(types.size(), 2 + occupancyByType().size());
    // Free beds do not follow from the other totals: 12 beds less 4 disabled less 9 residents
    // would be -1, yet 1 is free. A room holding more than its limit must not cancel an empty bed
    // in another room.
    EXPECT_EQ(types.at(2), QStringLiteral("  四人间          4      3            2     12        4"
                                          "        9        1      75.0"));
    // The rate cell is left blank, since 0 / 0 has no value, and the row ends after the free beds
    // without trailing spaces.
    EXPECT_EQ(types.at(5), QStringLiteral("  八人间          8      0            0      0        0"
                                          "        0        0"))
        << "no occupancy without beds";
    EXPECT_EQ(section(run.out, QStringLiteral("按房间类型和性别")).size(),
              2 + occupancyByTypeAndSex().size());
    const QStringList issues = section(run.out, QStringLiteral("需要注意"));
    // The last 1 is student 13, added to the seed above, whose room 998 does not exist.
    ASSERT_EQ(issues.size(), 2 + occupancyIssues().size() + 1);
    // Columns line up by display width, where a Chinese character counts as two. This name is 3
    // wide and the one in the next row 5, so this one is followed by two more spaces.
    EXPECT_EQ(issues.at(5),
              QStringLiteral("  房间不存在的学生              999   10 =癸   房间 999 不存在"));
    // The line break in the name is shown as a visible sign, which keeps the student on one line
    // and the columns after it in place.
    EXPECT_EQ(issues.at(6),
              QStringLiteral("  房间不存在的学生              998   13 寅␊卯 房间 998 不存在"));
    EXPECT_TRUE(run.out.contains(QStringLiteral("入住率 = 已住人数 ÷ 床位数")));
}

TEST(TarnwickDbReport, PrintsCsvForScriptsWithEveryTextAsStored)
{
    TestDatabase db(occupancySeed());
    const ToolRun run = runTool({QStringLiteral("report"), db.path(), QStringLiteral("--csv")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // A copy of the fixture's rows, changed where the CSV form differs from the stored text:
    // csvTable does not quote, so the three explanations that contain a comma get their quotes
    // here.
    QList<QStringList> issues = occupancyIssues();
    issues[0][4] = QStringLiteral("\"住有 5 人,限住 4 人\""); // the comma quoted
    issues[2][4] = QStringLiteral("\"使用性别为男,有 1 名学生的性别不是男\"");
    issues[4][4] = QStringLiteral("\"房间类型 9 不存在,住有 1 人\"");
    // Compares the output as a whole, so the order of the four tables, the blank lines between
    // them and the final line break are all part of what scripts can rely on.
    EXPECT_EQ(run.out, csvTable({"类型名称", "限住人数", "房间数", "可入住房间数", "床位数",
                                 "停用床位", "已住人数", "空床位数", "入住率(%)"},
                                occupancyByType()) +
                           QStringLiteral("\r\n") +
                           csvTable({"性别", "房间数", "可入住房间数", "床位数", "停用床位",
                                     "已住人数", "空床位数", "入住率(%)"},
                                    occupancyBySex()) +
                           QStringLiteral("\r\n") +
                           csvTable({"类型名称", "限住人数", "性别", "房间数", "床位数", "停用床位",
                                     "已住人数", "空床位数"},
                                    occupancyByTypeAndSex()) +
                           QStringLiteral("\r\n") +
                           csvTable({"问题", "房间编号", "学号", "姓名", "说明"}, issues))
        << "=癸 stays as it is: no apostrophe for a script";
}

TEST(TarnwickDbReport, ExportWritesWholeTablesWithTheListsHeaders)
{
    QStringList seed = standardSeed();
    // The doubled quotes are SQL escapes; the stored name has single ones and starts with an
    // equals sign. The age of 0 has to come out as 0 and not as an empty cell.
    seed.append(QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 日期) "
                               "values (4, '=cmd|'' /C calc''!A0', '男', 777, 0, '2024/9/3')"));
    // Type 9 has no row in the table of types, so the room must still be exported, with its type
    // name and its limit left empty.
    seed.append(QStringLiteral(
        "insert into 房间信息 (房间编号, 房间类型, 可否入住, 使用性别) values (777, 9, 0, '女')"));
    seed.append(QStringLiteral("insert into 学生学籍号 values (2, '202601010002')"));
    TestDatabase db(seed);
    QTemporaryDir out;
    // The first row of each expectation is the header, and the file's ending chooses the format,
    // so both formats are covered across the three tables.
    const struct
    {
        const char *table;
        const char *file;
        QList<QStringList> cells;
    } cases[] = {
        {"students",
         "学生.xlsx",
         {{"学号", "姓名", "房间", "性别", "年龄", "班级", "电话", "入住时间", "学籍号"},
          {"1", "张三", "101", "男", "19", "计算机2301班", "13800138000", "2024/9/1", ""},
          {"2", "李四", "101", "男", "20", "", "", "2024/9/1", "202601010002"},
          {"3", "王芳", "201", "女", "18", "英语2302班", "13900139000", "2024/9/2", ""},
          {"4", "=cmd|' /C calc'!A0", "777", "男", "0", "", "", "2024/9/3", ""}}},
        {"rooms",
         "房间.csv",
         {{"房间编号", "房间类型", "使用性别", "是否可用", "限住人数"},
          {"101", "四人间", "男", "True", "4"},
          {"102", "四人间", "男", "True", "4"},
          {"201", "六人间", "女", "True", "6"},
          {"301", "单人间", "男", "False", "1"},
          {"777", "", "女", "False", ""}}},
        {"types",
         "类型.xlsx",
         {{"类型编号", "类型名称", "限住人数"},
          {"1", "四人间", "4"},
          {"2", "六人间", "6"},
          {"5", "单人间", "1"}}},
    };
    for (const auto &c : cases) {
        const QString path = out.filePath(QString::fromUtf8(c.file));
        const ToolRun run =
            runTool({QStringLiteral("export"), db.path(), QString::fromUtf8(c.table), path});
        ASSERT_EQ(run.exitCode, 0) << c.table << ": " << run.err.toStdString();
        // The count in the message leaves out the header: five expected rows for the students make
        // 4 exported.
        EXPECT_EQ(run.out.trimmed(),
                  QStringLiteral("已导出 %1 行到 %2。").arg(c.cells.size() - 1).arg(path));
        const ReadSheet sheet = readSpreadsheet(path);
        ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
        EXPECT_EQ(sheet.cells, c.cells) << c.table;
    }
    const ReadSheet students = readSpreadsheet(out.filePath(QStringLiteral("学生.xlsx")));
    EXPECT_EQ(students.title, QStringLiteral("学生名单"));
    // Row 0 is the header, so row 4 is student 4 and column 1 the name. Stored as a string, the
    // name is shown as text by a spreadsheet program and not calculated. The cell values compared
    // above cannot tell the two apart, hence this look at the cell types.
    EXPECT_EQ(students.types.at(4).at(1), QStringLiteral("s")) << "a string cell, no formula";
    EXPECT_EQ(students.types.at(4).at(0), QStringLiteral("n"));
    EXPECT_EQ(students.types.at(1).at(7), QStringLiteral("d")) << "入住时间 a date cell";

    // A .csv is for programs: its dates are ISO dates; a text that is no date stays as stored.
    db.exec(QStringLiteral("update 学生信息 set 日期 = '九月初' where 学号 = 3"));
    const QString csv = out.filePath(QStringLiteral("学生.csv"));
    ASSERT_EQ(
        runTool({QStringLiteral("export"), db.path(), QStringLiteral("students"), csv}).exitCode,
        0);
    const ReadSheet plain = readSpreadsheet(csv);
    ASSERT_TRUE(plain.ok) << plain.error.toStdString();
    QStringList dates;
    for (const QStringList &row : plain.cells.mid(1))
        dates.append(row.value(7));
    // Student 3 keeps the text that is no date, and the others change from the stored 2024/9/1
    // form to 2024-09-01.
    EXPECT_EQ(dates, (QStringList{"2024-09-01", "2024-09-01", "九月初", "2024-09-03"}));
}

TEST(TarnwickDbReport, ExportRefusesWhatItCannotDoAndReplacesNothing)
{
    TestDatabase db(standardSeed());
    QTemporaryDir out;
    const QString existing = out.filePath(QStringLiteral("已有.csv"));
    ASSERT_TRUE(writeFileBytes(existing, "earlier"));
    // As elsewhere in the tool, 2 stands for a command line that is wrong in itself, such as an
    // unknown table, ending or option, and 1 for a request that fails on what is found: a file
    // already there, or a database or folder that is not.
    const struct
    {
        QStringList args;
        int exitCode;
        const char *says;
    } cases[] = {
        {{"export", db.path(), "students", existing}, 1, "文件已存在,不会覆盖"},
        {{"export", db.path(), "users", out.filePath("u.csv")}, 2, "不认识的表: users"},
        {{"export", db.path(), "students", out.filePath("s.ods")}, 2, "应以 .xlsx 或 .csv 结尾"},
        {{"export", out.filePath("无此库.mdb"), "students", out.filePath("s.csv")},
         1,
         "无法打开数据库"},
        {{"export", db.path(), "students", out.filePath("无此文件夹/s.csv")}, 1, "文件夹不存在"},
        {{"report", out.filePath("无此库.mdb")}, 1, "无法打开数据库"},
        {{"report", db.path(), "--xml"}, 2, "不接受选项 --xml"},
    };
    for (const auto &c : cases) {
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says)))
            << c.args.join(' ').toStdString() << ": " << run.err.toStdString();
    }
    EXPECT_EQ(fileBytes(existing), QByteArray("earlier"));
    // Hidden files are listed as well, so a temporary file left behind would show. The list also
    // proves that opening the missing database did not create it.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"已有.csv"});
}

TEST(TarnwickDbReport, AFailingWriteIsToldInChineseWithTheReasonAndNothingElse)
{
    TestDatabase db(standardSeed());
    QTemporaryDir out;
    for (const char *name : {"学生.xlsx", "学生.csv"}) {
        const QString path = out.filePath(QString::fromUtf8(name));
        // No file may grow at all, as on a disk that is full.
        QProcess shell;
        // The limit of 0 makes any write that would grow a file fail. Such a write normally raises
        // SIGXFSZ, which would kill the tool; the empty trap ignores the signal, and that carries
        // over through exec, so the tool gets an ordinary error that it can report. The tool's
        // path arrives as $0 and its arguments as $@, and exec puts the tool in the shell's place,
        // so the exit code and the error output are its own.
        shell.start(QStringLiteral("bash"),
                    {QStringLiteral("-c"),
                     QStringLiteral("trap '' XFSZ; ulimit -f 0; exec \"$0\" \"$@\""),
                     QStringLiteral(TARNWICK_DB_TOOL), QStringLiteral("export"), db.path(),
                     QStringLiteral("students"), path});
        ASSERT_TRUE(shell.waitForFinished(60000));
        const QString err = QString::fromUtf8(shell.readAllStandardError());
        EXPECT_EQ(shell.exitCode(), 1) << name;
        // The whole error output is compared, not searched, so one extra line from a library would
        // fail the test.
        EXPECT_EQ(err.trimmed(),
                  QStringLiteral("无法保存文件 %1:文件超过了系统允许的大小。").arg(path))
            << name << ": no library's own lines, no English";
        // Neither an empty target file nor a temporary one may remain after the failure.
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << name;
    }
}

TEST(TarnwickDbReport, AServerGivesTheSameReportAndExportsAsAFile)
{
    QString why;
    // Without a server to test on, the case is skipped with the reason and does not fail.
    if (testServer(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    TestDatabase file(occupancySeed());
    // The engine chosen here holds for the databases made after it, so the file database has to be
    // made before this line. The setting is put back right after the server database is made,
    // ahead of any assertion that could leave the test early, so that later tests do not inherit
    // it.
    TestDatabase::useEngine(TestEngine::Postgres);
    TestDatabase server(occupancySeed());
    TestDatabase::useEngine(TestEngine::Sqlite);
    QTemporaryDir out;
    const ToolRun onFile =
        runTool({QStringLiteral("report"), file.path(), QStringLiteral("--csv")});
    const ToolRun onServer =
        runTool({QStringLiteral("report"), server.path(), QStringLiteral("--csv")});
    ASSERT_EQ(onServer.exitCode, 0) << onServer.err.toStdString();
    EXPECT_EQ(onServer.out, onFile.out);
    for (const char *table : {"students", "rooms", "types"}) {
        // Each engine writes to a file of its own, because export refuses a path that already
        // exists.
        const QString fromFile = out.filePath(QStringLiteral("file-%1.csv").arg(table));
        const QString fromServer = out.filePath(QStringLiteral("server-%1.csv").arg(table));
        ASSERT_EQ(
            runTool({QStringLiteral("export"), file.path(), QString::fromUtf8(table), fromFile})
                .exitCode,
            0);
        const ToolRun exported = runTool(
            {QStringLiteral("export"), server.path(), QString::fromUtf8(table), fromServer});
        ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
        EXPECT_EQ(QString::fromUtf8(fileBytes(fromServer)), QString::fromUtf8(fileBytes(fromFile)))
            << table;
    }
}

TEST(TarnwickDbReport, TheStudentsExportHasTheirNotesWhereAnyHasSome)
{
    QStringList seed = standardSeed();
    // Covers three cases: student 2 has a note, student 3 an empty one and student 1 none at all.
    // One real note is enough for the column to appear; the export test above, whose seed adds no
    // notes, expects no such column.
    seed.append(QStringLiteral("insert into 学生备注 values (2, '身份证号: 110101200501011239'), "
                               "(3, '')"));
    TestDatabase db(seed);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("学生.csv"));
    const ToolRun run =
        runTool({QStringLiteral("export"), db.path(), QStringLiteral("students"), path});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const ReadSheet sheet = readSpreadsheet(path);
    ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
    // The header and three students. The fixed row indexes below depend on it.
    ASSERT_EQ(sheet.cells.size(), 4);
    EXPECT_EQ(sheet.cells[0].last(), QStringLiteral("备注"));
    EXPECT_EQ(sheet.cells[1].last(), QString());
    EXPECT_EQ(sheet.cells[2].last(), QStringLiteral("身份证号: 110101200501011239"));
    // An empty note reads the same as no note, so students 1 and 3 both end in an empty cell.
    EXPECT_EQ(sheet.cells[3].last(), QString());
}
