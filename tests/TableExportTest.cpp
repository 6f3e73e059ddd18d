/*
 * Checks what exported tables contain by writing them with TableExport and reading the result
 * back, as cells through readSpreadsheet or as raw bytes. A table says itself which columns hold
 * numbers, percentages or dates; other columns are text, so digits in them must survive unchanged,
 * and CSV adds a guard against formulas. hostileRows supplies the difficult rows that several
 * tests share. The other half concerns the file on disk: a failed, cancelled or refused export
 * must leave the earlier file as it was and no temporary one beside it, and a replaced file keeps
 * its permissions.
 */
#include "support/SpreadsheetReader.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"
#include "support/WithoutWriteOverride.h"

#include "export/ColumnKind.h"
#include "export/CsvFormat.h"
#include "export/TableExport.h"
#include "export/TextWidth.h"
#include "export/XlsxWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

const QStringList headers = {"学号", "姓名", "房间", "电话", "评分"};

// Texts of a text column that look like numbers, and must come back exactly as they are.
const QStringList numericTexts = {"13800138001", "0138001380", "12345678901234567890",
                                  "2",           "-5",         "1.50"};

// One hostile text a row, in the name column; the number columns hold numbers (a negative
// one among them), whole ones and decimals; the phone column is a text column whose texts
// look like numbers, and one empty cell.
TextTable hostileRows()
{
    TextTable table;
    table.headers = headers;
    table.numberColumns = {true, false, true, false, true};
    int n = 0;
    for (const QString &name : hostileTexts()) {
        ++n;
        // The second number is 100 - 10 * n: 90 in row 1, 0 in row 10 and negative from row 11 on.
        // The phone is empty in each third row; row 4, for example, takes "-5" from the list. The
        // score is whole in even rows and a decimal in odd ones, such as 2 and then 3.5.
        table.rows.append({QString::number(n), name, QString::number(100 - 10 * n),
                           n % 3 == 0 ? QString() : numericTexts.at(n % numericTexts.size()),
                           n % 2 == 0 ? QString::number(n) : QStringLiteral("%1.5").arg(n)});
    }
    return table;
}

QStringList filesIn(const QString &directory)
{
    // Names that begin with a dot are hidden, and the export's temporary files have such names, so
    // without QDir::Hidden a leftover would go unseen.
    return QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

TEST(ColumnKind, OnlyPlainNumbersMakeANumberColumn)
{
    // Some of these would lose something if stored as a number: 007 its zeros, and of 16 digits a
    // double cannot always keep the last, whereas 15 digits come back exactly, as tested further
    // down.
    const struct
    {
        const char *text;
        bool number;
        int decimals;
    } cases[] = {
        {"0", true, 0},           {"-5", true, 0},
        {"32767", true, 0},       {"12.50", true, 2},
        {"13800138000", true, 0}, {"007", false, 0},
        {"+1", false, 0},         {"1e5", false, 0},
        {" 1", false, 0},         {"1.", false, 0},
        {"-", false, 0},          {"1,000", false, 0},
        {"１２", false, 0},       {"1234567890123456", false, 0},
        {"=1", false, 0},
    };
    for (const auto &c : cases) {
        // Begins at -1, a count no case expects, so a number whose decimals were never filled in
        // would fail the comparison.
        int decimals = -1;
        EXPECT_EQ(ColumnKind::isPlainNumber(QString::fromUtf8(c.text), &decimals), c.number)
            << c.text;
        if (c.number) {
            EXPECT_EQ(decimals, c.decimals) << c.text;
        }
    }
    EXPECT_EQ(ColumnKind::valueOf(QStringLiteral("-32768")), -32768.0);
    EXPECT_EQ(ColumnKind::valueOf(QStringLiteral("999999999999999")), 999999999999999.0);
    EXPECT_EQ(ColumnKind::valueOf(QStringLiteral("12.5")), 12.5);

    // Only the columns a table declares hold numbers, whatever the cells look like.
    TextTable table;
    table.headers = {"学号", "电话", "备注"};
    table.rows = {{"1", "13800138000", "2"}};
    table.numberColumns = {true};
    const QList<ColumnKind> kinds = ColumnKind::of(table);
    ASSERT_EQ(kinds.size(), 3);
    EXPECT_TRUE(kinds.at(0).number);
    EXPECT_FALSE(kinds.at(1).number);
    EXPECT_FALSE(kinds.at(2).number) << "a column the table does not name is a text column";
}

TEST(TableExport, XlsxReadBackHasEveryTextAsAStringAndNumbersAsNumbers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("学生名单.xlsx"));
    const TextTable table = hostileRows();
    const Outcome result = TableExport::write(path, table, "学生名单");
    ASSERT_EQ(result.kind, Outcome::Kind::Done) << result.text.toStdString();

    const ReadSheet sheet = readSpreadsheet(path);
    ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
    EXPECT_EQ(sheet.title, QStringLiteral("学生名单"));
    // One more than the table has rows, since the header is row 0 of the sheet; table row r is
    // therefore read at r + 1.
    ASSERT_EQ(sheet.cells.size(), table.rows.size() + 1);
    EXPECT_EQ(sheet.cells.first(), headers);
    EXPECT_EQ(sheet.headerBold, QList<bool>(headers.size(), true));
    // The pane is frozen at the first cell that scrolls, so A2 keeps the header row in view.
    EXPECT_EQ(sheet.freezePanes, QStringLiteral("A2"));
    for (int r = 0; r < table.rows.size(); ++r) {
        const QStringList &row = table.rows.at(r);
        const QStringList &read = sheet.cells.at(r + 1);
        EXPECT_EQ(read.at(0), row.at(0));
        EXPECT_EQ(read.at(1), asOpenpyxlReadsIt(row.at(1))) << "row " << r;
        EXPECT_EQ(sheet.types.at(r + 1).at(1), QStringLiteral("s"))
            << row.at(1).toStdString() << " must be a string cell, never a formula";
        EXPECT_EQ(read.at(2), row.at(2));
        EXPECT_EQ(read.at(3), row.at(3)) << "every digit and leading zero of a text kept";
        EXPECT_EQ(sheet.types.at(r + 1).at(3), row.at(3).isEmpty() ? "" : "s")
            << row.at(3).toStdString() << " is a text, however numeric it looks";
        EXPECT_EQ(read.at(4), row.at(4));
        for (int c : {0, 2, 4})
            EXPECT_EQ(sheet.types.at(r + 1).at(c), QStringLiteral("n")) << r << "," << c;
        // Each number shown as it is: 2 as 2, 1.5 with its one decimal.
        EXPECT_EQ(sheet.formats.at(r + 1).at(4),
                  row.at(4).contains(QLatin1Char('.')) ? "0.0" : "General")
            << row.at(4).toStdString();
        EXPECT_EQ(sheet.formats.at(r + 1).at(0), QStringLiteral("General"));
    }
    // Every column wide enough for its longest text, Chinese counting twice.
    for (int c = 0; c < headers.size(); ++c) {
        int longest = 0;
        for (const QStringList &row : sheet.cells)
            longest = qMax(longest, displayWidth(row.at(c)));
        // No more than 58 is asked for, however long the text: one that is 80 wide needs a column
        // of 58, one that is 20 wide a column of 20.
        EXPECT_GE(sheet.widths.at(c), qMin(longest, 58)) << "column " << c;
    }
    EXPECT_EQ(filesIn(dir.path()), QStringList{"学生名单.xlsx"}) << "no temporary file left";
}

// The values of a worksheet's cells as the file stores them, row by row.
QStringList storedValues(const QString &xlsx)
{
    // A workbook is a zip archive; the sheet's XML is read straight from it, since a spreadsheet
    // reader would turn the stored figures into numbers and hide how they were written.
    QProcess python;
    python.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import re, sys, zipfile\n"
                        "xml = zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml')"
                        ".decode()\n"
                        "print('\\n'.join(re.findall(r'<v>([^<]*)</v>', xml)))"),
         xlsx});
    python.waitForFinished(60000);
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

TEST(TableExport, DatesAreDateCellsAndPercentagesTheFiguresShown)
{
    QTemporaryDir dir;
    TextTable table;
    table.headers = {QStringLiteral("入住时间"), QStringLiteral("迁入人数"),
                     QStringLiteral("入住率(%)")};
    table.numberColumns = {false, true, true};
    table.percentColumns = {false, false, true};
    table.dateColumns = {true, false, false};
    // A date with slashes, one with hyphens on a leap day, and a text that is no date next to an
    // empty rate. The rates 89.6 and 100.0 are percentages and become the fractions 0.896 and 1.
    table.rows = {{QStringLiteral("2023/8/28"), QStringLiteral("36"), QStringLiteral("89.6")},
                  {QStringLiteral("2024-02-29"), QStringLiteral("0"), QStringLiteral("100.0")},
                  {QStringLiteral("不详"), QStringLiteral("7"), QStringLiteral("")}};
    const QString path = dir.filePath(QStringLiteral("表.xlsx"));
    ASSERT_EQ(TableExport::write(path, table, QStringLiteral("表")).kind, Outcome::Kind::Done);
    const ReadSheet sheet = readSpreadsheet(path);
    ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
    EXPECT_EQ(sheet.types.at(1), (QStringList{"d", "n", "n"}));
    EXPECT_EQ(sheet.cells.at(1).at(0), QStringLiteral("2023/8/28"));
    // The hyphens and the leading zero of 2024-02-29 are gone: what is stored is the date, and its
    // format decides how it looks.
    EXPECT_EQ(sheet.cells.at(2).at(0), QStringLiteral("2024/2/29"));
    EXPECT_EQ(sheet.types.at(3).at(0), QStringLiteral("s")) << "a text that is no date stays";
    EXPECT_EQ(sheet.formats.at(1).at(0), QStringLiteral("yyyy/m/d"));
    EXPECT_EQ(sheet.formats.at(1).at(2), QStringLiteral("0.0%"));
    // The rate as the fraction it shows, stored as such (89.6 would be 89.59999999999999).
    const QStringList stored = storedValues(path);
    EXPECT_TRUE(stored.contains(QStringLiteral("0.896"))) << stored.join(u' ').toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("1")));
    EXPECT_FALSE(stored.join(u' ').contains(QStringLiteral("9999")));
}

TEST(TableExport, CsvIsUtf8WithAMarkQuotedAsRfc4180AndGuarded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("学生名单.csv"));
    const TextTable table = hostileRows();
    ASSERT_EQ(TableExport::write(path, table, {}).kind, Outcome::Kind::Done);

    const QByteArray bytes = fileBytes(path);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.startsWith(QByteArray("\xEF\xBB\xBF") + "学号,姓名,房间,电话,评分\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_TRUE(bytes.contains("\"第一行\r\n第二行\"")) << "CRLF kept, inside quotes";

    const ReadSheet sheet = readSpreadsheet(path);
    ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
    ASSERT_EQ(sheet.cells.size(), table.rows.size() + 1);
    EXPECT_EQ(sheet.cells.first(), headers);
    // Works out the guard apart from CsvFormat: =x becomes '=x. Texts that begin with an
    // apostrophe are left as they are here; their extra one is tested below.
    auto guarded = [](const QString &text) {
        return !text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.left(1))
                   ? QLatin1Char('\'') + text
                   : text;
    };
    for (int r = 0; r < table.rows.size(); ++r) {
        QStringList expected = table.rows.at(r);
        expected[1] = guarded(expected.at(1));
        expected[3] = guarded(expected.at(3)); // "-5" of a text column is a text
        EXPECT_EQ(sheet.cells.at(r + 1), expected) << "row " << r;
    }

    // A number column keeps its negative numbers as numbers; a text column guards them; a
    // table for a script keeps every text as it is.
    TextTable rooms;
    rooms.headers = {"房间", "备注"};
    rooms.rows = {{"-5", "-5"}, {"12", "=x"}, {"13", "'=x"}, {"14", "'x"}};
    // Row by row, -5 stays in the number column and becomes '-5 in the text column; '=x becomes
    // ''=x; 'x stays, as no formula sign follows its apostrophe.
    rooms.numberColumns = {true, false};
    // A text that begins with apostrophes before a formula's sign gets one more, so that the
    // guard reads back exactly.
    EXPECT_EQ(CsvFormat::table(rooms),
              QByteArray("房间,备注\r\n-5,'-5\r\n12,'=x\r\n13,''=x\r\n14,'x\r\n"));
    EXPECT_EQ(CsvFormat::table(rooms, CsvFormat::Guard::None),
              QByteArray("房间,备注\r\n-5,-5\r\n12,=x\r\n13,'=x\r\n14,'x\r\n"));
}

TEST(TableExport, AFailureOrACancelLeavesAnEarlierFileAsItWas)
{
    QTemporaryDir dir;
    TextTable rows = hostileRows();
    // The callback below says yes at 0 rows done and no at any later report, so the table has to
    // be long enough for a report in the middle of the work.
    while (rows.rows.size() < 2000)
        rows.rows.append(hostileRows().rows);
    for (const char *name : {"名单.xlsx", "名单.csv"}) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        ASSERT_TRUE(writeFileBytes(path, "earlier"));

        // Cancelled half-way.
        const Outcome cancelled = TableExport::write(
            path, rows, {}, [](int done, int) { return done == 0; }); // after a while
        EXPECT_EQ(cancelled.kind, Outcome::Kind::Cancelled) << name;
        EXPECT_EQ(fileBytes(path), QByteArray("earlier")) << name;
        // The folder may hold the finished file of the other format by now, so names with a
        // leading dot are looked for instead of comparing the whole list.
        for (const QString &file : filesIn(dir.path()))
            EXPECT_FALSE(file.startsWith(QLatin1Char('.')))
                << "temporary file left: " << file.toStdString();

        // A folder that does not allow writing.
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
        // Declared outside the block, so that the guard ends and the folder is writable again
        // before the outcome is examined; without write access nothing in the temporary folder
        // could be removed at the end.
        Outcome refused;
        {
            // Root may write into a folder whatever its mode, and the export would then succeed;
            // the guard lasts for this one call.
            WithoutWriteOverride asAUser;
            refused = TableExport::write(path, rows, {});
        }
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        EXPECT_EQ(refused.kind, Outcome::Kind::Failed) << name;
        EXPECT_EQ(
            refused.text,
            QStringLiteral("无法保存文件 %1:没有写入这个位置的权限。\r\n原有的同名文件没有改动。")
                .arg(path));
        EXPECT_EQ(fileBytes(path), QByteArray("earlier")) << name;
    }

    // Three paths that cannot be written: a folder itself, a file in a folder that does not exist
    // and an ending that names no format. None of them may leave a file, as the list at the end
    // shows.
    const Outcome folder = TableExport::write(dir.path(), rows, {});
    EXPECT_EQ(folder.kind, Outcome::Kind::Failed);
    const Outcome missing =
        TableExport::write(dir.filePath(QStringLiteral("无此文件夹/名单.csv")), rows, {});
    EXPECT_TRUE(missing.text.contains(QStringLiteral("文件夹不存在")))
        << missing.text.toStdString();
    const Outcome text = TableExport::write(dir.filePath(QStringLiteral("名单.txt")), rows, {});
    EXPECT_TRUE(text.text.contains(QStringLiteral(".xlsx 或 .csv"))) << text.text.toStdString();
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"名单.csv", "名单.xlsx"}));
}

TEST(TableExport, KeepingAnExistingFileRefusesToReplaceIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("名单.csv"));
    ASSERT_TRUE(writeFileBytes(path, "earlier"));
    // Keep is the fifth argument; the empty fourth is the progress callback. The refusal is an
    // ordinary failure, and no other name is chosen.
    const Outcome result =
        TableExport::write(path, hostileRows(), {}, {}, TableExport::Existing::Keep);
    EXPECT_EQ(result.kind, Outcome::Kind::Failed);
    EXPECT_EQ(fileBytes(path), QByteArray("earlier"));
    EXPECT_EQ(filesIn(dir.path()), QStringList{"名单.csv"});
}

TEST(XlsxWriter, SheetNamesAreOnesExcelAllows)
{
    EXPECT_EQ(XlsxWriter::sheetName(QStringLiteral("入住情况-按房间类型")),
              QStringLiteral("入住情况-按房间类型"));
    // Each character that Excel forbids becomes one underscore, so a/b:c[d] keeps its length of 8.
    EXPECT_EQ(XlsxWriter::sheetName(QStringLiteral("a/b:c[d]")), QStringLiteral("a_b_c_d_"));
    EXPECT_EQ(XlsxWriter::sheetName(QString(40, QLatin1Char('x'))).size(), 31);
    EXPECT_EQ(XlsxWriter::sheetName(QString()), QStringLiteral("Sheet1"));
}

TEST(TableExport, ATextTooLongForExcelIsToldWhereItIsAndNothingIsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("名单.xlsx"));
    ASSERT_TRUE(writeFileBytes(path, "earlier"));
    TextTable table = hostileRows();
    // Index 2 is the third row of data, which the message calls row 3: it counts without the
    // header. One character over the limit of 32767 makes 32768.
    table.rows[2][1] = QString(XlsxWriter::longestCell + 1, QChar(0x5F20)); // 张
    const Outcome result = TableExport::write(path, table, {});
    EXPECT_EQ(result.kind, Outcome::Kind::Failed);
    EXPECT_EQ(result.text,
              QStringLiteral("无法保存文件 %1:第 3 行“姓名”一栏的文字有 32768 个字符,超过了 Excel "
                             "单元格最多 32767 个字符的限制(可以导出为 .csv 文件)。\r\n原有的同名"
                             "文件没有改动。")
                  .arg(path));
    EXPECT_EQ(fileBytes(path), QByteArray("earlier"));
    EXPECT_EQ(filesIn(dir.path()), QStringList{"名单.xlsx"});

    // Exactly as long as a cell holds is fine, and a character outside the basic plane counts
    // as one.
    table.rows[2][1] =
        QString(XlsxWriter::longestCell - 1, QLatin1Char('a')) + QString::fromUcs4(U"\U00020000");
    // 32766 letters and one character that takes two UTF-16 units: QString counts 32768, as many
    // as were refused above, but as characters they are 32767.
    EXPECT_EQ(TableExport::write(path, table, {}).kind, Outcome::Kind::Done);
}

TEST(TableExport, NewFilesAreTheOwnersOnlyAndWhatAKilledExportLeftGoes)
{
    QTemporaryDir dir;
    // A process that has ended, and what it left behind as it was killed while saving.
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"));
    ASSERT_TRUE(ended.waitForFinished());
    const qint64 gone = ended.processId() > 0 ? ended.processId() : 999999;
    // The name is a dot, the target's name, a process id, eight hex digits and .tmp. The id tells
    // whether the writer still runs.
    const QString stale = dir.filePath(QStringLiteral(".名单.xlsx.%1.0123abcd.tmp").arg(gone));
    const QString running = dir.filePath(QStringLiteral(".名单.csv.1.89abcdef.tmp")); // init runs
    ASSERT_TRUE(writeFileBytes(stale, "half a workbook"));
    ASSERT_TRUE(writeFileBytes(running, "being written"));

    // With this mask an ordinary new file would get 0644, so the 0600 found below is the export's
    // own doing.
    const mode_t saved = ::umask(0022);
    for (const char *name : {"名单.xlsx", "名单.csv"}) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        ASSERT_EQ(TableExport::write(path, hostileRows(), {}).kind, Outcome::Kind::Done);
        struct stat info = {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name << ": students' phone numbers";
    }
    // A file that is replaced keeps who may read it.
    const QString shared = dir.filePath(QStringLiteral("名单.csv"));
    // Opened up by hand after the first export made it 0600; the second export replaces the file
    // and has to carry 0644 over to the new one.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0644), 0);
    ASSERT_EQ(TableExport::write(shared, hostileRows(), {}).kind, Outcome::Kind::Done);
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(shared).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    ::umask(saved);

    EXPECT_FALSE(QFileInfo::exists(stale)) << "the killed export's file is removed";
    EXPECT_TRUE(QFileInfo::exists(running)) << "a running process's file stays";
}
