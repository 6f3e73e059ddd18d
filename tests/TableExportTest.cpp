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
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

const QStringList headers = {"学号", "姓名", "房间", "电话", "评分"};

// One hostile text a row, in the name column; the other columns are numbers (a negative
// one among them), an empty cell, and decimals.
QList<QStringList> hostileRows()
{
    QList<QStringList> rows;
    int n = 0;
    for (const QString &name : hostileTexts()) {
        ++n;
        rows.append({QString::number(n), name, QString::number(100 - 10 * n),
                     n % 3 == 0 ? QString() : QStringLiteral("1380013800%1").arg(n % 10),
                     QStringLiteral("%1.5").arg(n)});
    }
    return rows;
}

// What a reader of the .xlsx gets for a text: the file keeps a carriage return as the
// format's escape _x000D_, which spreadsheet programs turn back into the character and which
// openpyxl 3.0 leaves as it is.
QString asOpenpyxlReadsIt(QString text)
{
    return text.replace(QLatin1Char('\r'), QStringLiteral("_x000D_"));
}

QStringList filesIn(const QString &directory)
{
    return QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

TEST(ColumnKind, OnlyPlainNumbersMakeANumberColumn)
{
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
        int decimals = -1;
        EXPECT_EQ(ColumnKind::isPlainNumber(QString::fromUtf8(c.text), &decimals), c.number)
            << c.text;
        if (c.number) {
            EXPECT_EQ(decimals, c.decimals) << c.text;
        }
    }
    const QList<ColumnKind> kinds = ColumnKind::of({{"1", "a", "", "1.5"}, {"2", "3", "", "2"}}, 4);
    EXPECT_TRUE(kinds.at(0).number);
    EXPECT_FALSE(kinds.at(1).number) << "one text makes a text column";
    EXPECT_FALSE(kinds.at(2).number) << "an empty column is no number column";
    EXPECT_TRUE(kinds.at(3).number);
    EXPECT_EQ(kinds.at(3).decimals, 1);
}

TEST(TableExport, XlsxReadBackHasEveryTextAsAStringAndNumbersAsNumbers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("学生名单.xlsx"));
    const QList<QStringList> rows = hostileRows();
    const TableExport::Result result = TableExport::write(path, headers, rows, "学生名单");
    ASSERT_EQ(result.outcome, TableExport::Outcome::Written) << result.message.toStdString();

    const ReadSheet sheet = readSpreadsheet(path);
    ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
    EXPECT_EQ(sheet.title, QStringLiteral("学生名单"));
    ASSERT_EQ(sheet.cells.size(), rows.size() + 1);
    EXPECT_EQ(sheet.cells.first(), headers);
    EXPECT_EQ(sheet.headerBold, QList<bool>(headers.size(), true));
    EXPECT_EQ(sheet.freezePanes, QStringLiteral("A2"));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        const QStringList &read = sheet.cells.at(r + 1);
        EXPECT_EQ(read.at(0), row.at(0));
        EXPECT_EQ(read.at(1), asOpenpyxlReadsIt(row.at(1))) << "row " << r;
        EXPECT_EQ(sheet.types.at(r + 1).at(1), QStringLiteral("s"))
            << row.at(1).toStdString() << " must be a string cell, never a formula";
        EXPECT_EQ(read.at(2), row.at(2));
        EXPECT_EQ(read.at(3), row.at(3));
        EXPECT_EQ(read.at(4), row.at(4));
        for (int c : {0, 2, 4})
            EXPECT_EQ(sheet.types.at(r + 1).at(c), QStringLiteral("n")) << r << "," << c;
        EXPECT_EQ(sheet.types.at(r + 1).at(3), row.at(3).isEmpty() ? "" : "n");
        EXPECT_EQ(sheet.formats.at(r + 1).at(4), QStringLiteral("0.0"));
        if (!row.at(3).isEmpty()) {
            EXPECT_EQ(sheet.formats.at(r + 1).at(3), QStringLiteral("0")) << "no 1.38E+10";
        }
    }
    // Every column wide enough for its longest text, Chinese counting twice.
    for (int c = 0; c < headers.size(); ++c) {
        int longest = 0;
        for (const QStringList &row : sheet.cells)
            longest = qMax(longest, displayWidth(row.at(c)));
        EXPECT_GE(sheet.widths.at(c), qMin(longest, 58)) << "column " << c;
    }
    EXPECT_EQ(filesIn(dir.path()), QStringList{"学生名单.xlsx"}) << "no temporary file left";
}

TEST(TableExport, CsvIsUtf8WithAMarkQuotedAsRfc4180AndGuarded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("学生名单.csv"));
    const QList<QStringList> rows = hostileRows();
    ASSERT_EQ(TableExport::write(path, headers, rows, {}).outcome, TableExport::Outcome::Written);

    const QByteArray bytes = fileBytes(path);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.startsWith(QByteArray("\xEF\xBB\xBF") + "学号,姓名,房间,电话,评分\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_TRUE(bytes.contains("\"第一行\r\n第二行\"")) << "CRLF kept, inside quotes";

    const ReadSheet sheet = readSpreadsheet(path);
    ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
    ASSERT_EQ(sheet.cells.size(), rows.size() + 1);
    EXPECT_EQ(sheet.cells.first(), headers);
    for (int r = 0; r < rows.size(); ++r) {
        QStringList expected = rows.at(r);
        const QString &name = expected.at(1);
        const bool formula = QStringLiteral("=+-@\t\r").contains(name.left(1)) && !name.isEmpty();
        if (formula)
            expected[1] = QLatin1Char('\'') + name;
        EXPECT_EQ(sheet.cells.at(r + 1), expected) << "row " << r;
    }
    // A number column keeps its negative numbers as numbers: no apostrophe.
    const QByteArray negative = CsvFormat::table({"房间"}, {{"-5"}, {"12"}});
    EXPECT_EQ(negative, QByteArray("房间\r\n-5\r\n12\r\n"));
    const QByteArray mixed = CsvFormat::table({"备注"}, {{"-5"}, {"x"}});
    EXPECT_EQ(mixed, QByteArray("备注\r\n'-5\r\nx\r\n"));
}

TEST(TableExport, AFailureOrACancelLeavesAnEarlierFileAsItWas)
{
    QTemporaryDir dir;
    QList<QStringList> rows;
    while (rows.size() < 2000)
        rows.append(hostileRows());
    for (const char *name : {"名单.xlsx", "名单.csv"}) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        ASSERT_TRUE(writeFileBytes(path, "earlier"));

        // Cancelled half-way.
        const TableExport::Result cancelled = TableExport::write(
            path, headers, rows, {}, [](int done, int) { return done == 0; }); // after a while
        EXPECT_EQ(cancelled.outcome, TableExport::Outcome::Cancelled) << name;
        EXPECT_EQ(fileBytes(path), QByteArray("earlier")) << name;
        for (const QString &file : filesIn(dir.path()))
            EXPECT_FALSE(file.startsWith(QLatin1Char('.')))
                << "temporary file left: " << file.toStdString();

        // A folder that does not allow writing.
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
        TableExport::Result refused;
        {
            WithoutWriteOverride asAUser;
            refused = TableExport::write(path, headers, rows, {});
        }
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        EXPECT_EQ(refused.outcome, TableExport::Outcome::Failed) << name;
        EXPECT_EQ(
            refused.message,
            QStringLiteral("无法保存文件 %1:没有写入这个位置的权限。\r\n原有的同名文件没有改动。")
                .arg(path));
        EXPECT_EQ(fileBytes(path), QByteArray("earlier")) << name;
    }

    const TableExport::Result folder = TableExport::write(dir.path(), headers, rows, {});
    EXPECT_EQ(folder.outcome, TableExport::Outcome::Failed);
    const TableExport::Result missing =
        TableExport::write(dir.filePath(QStringLiteral("无此文件夹/名单.csv")), headers, rows, {});
    EXPECT_TRUE(missing.message.contains(QStringLiteral("文件夹不存在")))
        << missing.message.toStdString();
    const TableExport::Result text =
        TableExport::write(dir.filePath(QStringLiteral("名单.txt")), headers, rows, {});
    EXPECT_TRUE(text.message.contains(QStringLiteral(".xlsx 或 .csv")))
        << text.message.toStdString();
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"名单.csv", "名单.xlsx"}));
}

TEST(TableExport, KeepingAnExistingFileRefusesToReplaceIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("名单.csv"));
    ASSERT_TRUE(writeFileBytes(path, "earlier"));
    const TableExport::Result result =
        TableExport::write(path, headers, hostileRows(), {}, {}, TableExport::Existing::Keep);
    EXPECT_EQ(result.outcome, TableExport::Outcome::Failed);
    EXPECT_EQ(fileBytes(path), QByteArray("earlier"));
    EXPECT_EQ(filesIn(dir.path()), QStringList{"名单.csv"});
}

TEST(XlsxWriter, SheetNamesAreOnesExcelAllows)
{
    EXPECT_EQ(XlsxWriter::sheetName(QStringLiteral("入住情况-按房间类型")),
              QStringLiteral("入住情况-按房间类型"));
    EXPECT_EQ(XlsxWriter::sheetName(QStringLiteral("a/b:c[d]")), QStringLiteral("a_b_c_d_"));
    EXPECT_EQ(XlsxWriter::sheetName(QString(40, QLatin1Char('x'))).size(), 31);
    EXPECT_EQ(XlsxWriter::sheetName(QString()), QStringLiteral("Sheet1"));
}
