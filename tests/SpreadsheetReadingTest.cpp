// Reading the spreadsheets students are brought in from: what Excel, WPS, openpyxl and xlwt
// write comes back as their cells, and every file that is no readable spreadsheet ends in a
// message, never in a crash or a hang.

#include "support/SheetFiles.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include "data/files/DatabaseFile.h"
#include "export/TableExport.h"
#include "sheets/Spreadsheet.h"
#include "sheets/TemplateWriter.h"
#include "support/SpreadsheetReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <random>

#include <sys/resource.h>

namespace {

// Each row as "number: cell|cell|...", a cell written as kind:text (t, n, d, b or e).
QStringList shown(const SheetTable &table)
{
    QStringList rows;
    for (const SheetRow &row : table.rows) {
        QStringList cells;
        for (const SheetCell &cell : row.cells) {
            static const char kinds[] = "-tndbe";
            cells.append(cell.isEmpty() ? QString()
                                        : QString(QLatin1Char(kinds[int(cell.kind)])) +
                                              QLatin1Char(':') + cell.text);
        }
        rows.append(QString::number(row.number) + QStringLiteral(": ") +
                    cells.join(QLatin1Char('|')));
    }
    return rows;
}

class SpreadsheetReading : public testing::Test
{
protected:
    QString make(const QString &name) { return makeSheets(dir.path(), {name}); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(SpreadsheetReading, AnXlsxGivesStoredValuesNumbersInFullDatesMergesAndNoPhonetics)
{
    const Fallible<Spreadsheet::Book> book =
        Spreadsheet::read(make(QStringLiteral("registrar.xlsx")));
    ASSERT_TRUE(bool(book)) << book.outcome.text.toStdString();
    EXPECT_EQ(book->format, Spreadsheet::Format::Xlsx);
    // The hidden sheet is left out.
    EXPECT_EQ(book->sheetNames, (QStringList{QStringLiteral("新生"), QStringLiteral("第二张")}));
    EXPECT_EQ(book->table.name, QStringLiteral("新生"));
    EXPECT_EQ(
        shown(book->table),
        (QStringList{
            QStringLiteral("1: t:2026级新生名单"),
            QStringLiteral("3: t:学号|t:姓名|t:性别|t:年龄|t:手机|t:班级名称|t:房间号|t:出生日期"),
            QStringLiteral("4: n:202601010001|t:王小明|t:男|n:18|n:13812345678|t:软件2601|n:"
                           "101|d:2008-05-03"),
            // A number written with an exponent, a formula's stored text and number, a
            // date of a format of the file's own, the class of a merged range.
            QStringLiteral("5: n:202601010002|t:  李 四  |t:男|t:１９|n:13912345678|t:软件2601|"
                           "n:101|d:2008-06-01"),
            QStringLiteral("7: n:202601010003|t: 张三 |t:女|b:TRUE|e:#N/A|t:软件2601|n:102"),
        }));
    EXPECT_EQ(book->table.columns, 8);

    // Another sheet, whose rows and cells say not where they are.
    const Fallible<Spreadsheet::Book> second =
        Spreadsheet::read(dir.filePath(QStringLiteral("registrar.xlsx")), 1);
    ASSERT_TRUE(bool(second));
    EXPECT_EQ(second->sheet, 1);
    EXPECT_EQ(shown(second->table),
              (QStringList{QStringLiteral("1: t:姓名|t:性别"), QStringLiteral("2: t:赵六|t:女")}));
}

TEST_F(SpreadsheetReading, FilesOfOtherWritersAndEncodingsComeBackAsWritten)
{
    const struct
    {
        const char *file;
        Spreadsheet::Format format;
        QStringList sheets;
        QStringList rows;
    } cases[] = {
        {"openpyxl.xlsx",
         Spreadsheet::Format::Xlsx,
         {QStringLiteral("名单"), QStringLiteral("空表")},
         {QStringLiteral("1: t:学号|t:姓名|t:性别|t:年龄|t:电话|t:班级|t:房间编号"),
          QStringLiteral("2: n:1001|t:甲|t:男|n:18|t:13800000001|t:一班|n:101"),
          QStringLiteral("3: n:1002|t:乙|t:女|n:19|n:13800000002|t:一班|n:201")}},
        // Dates counted from 1904, as old Macintosh workbooks do.
        {"date1904.xlsx",
         Spreadsheet::Format::Xlsx,
         {QStringLiteral("S")},
         {QStringLiteral("1: t:出生日期"), QStringLiteral("2: d:2008-05-03")}},
        // An .xls keeps no merged values beside their first cell, and xlwt stores no result
        // of a formula: the cell is empty, not worked out.
        {"basic.xls",
         Spreadsheet::Format::Xls,
         {QStringLiteral("名单"), QStringLiteral("第二张")},
         {QStringLiteral("2: t:学号|t:姓名|t:性别|t:年龄|t:电话|t:班级|t:房间编号|t:出生日期"),
          QStringLiteral("3: n:202601010001|t: 周七 |t:男|n:18|n:13812345678|t:机械2601|n:101|d:"
                         "2008-05-03"),
          QStringLiteral("4: t:202601010002|t:吴八|t:女|n:3.5")}},
        // A rich text of Gnumeric's (an RSTRING record, which libfreexl leaves out).
        {"rich.xls",
         Spreadsheet::Format::Xls,
         {QStringLiteral("名单")},
         {QStringLiteral("1: t:学号|t:姓名|t:性别"), QStringLiteral("2: n:1|t:王小明|t:男")}},
        // Quoted separators, quotes and line ends; the row keeps the line it starts on.
        {"bom.csv",
         Spreadsheet::Format::Csv,
         {QStringLiteral("CSV")},
         {QStringLiteral("1: t:学号|t:姓名|t:性别|t:班级"),
          QStringLiteral("2: t:1|t:张,三|t:男|t:一\r\n班"),
          QStringLiteral("4: t:2|t:他说\"好\"|t:女")}},
        {"plain.csv",
         Spreadsheet::Format::Csv,
         {QStringLiteral("CSV")},
         {QStringLiteral("1: t:姓名|t:性别"), QStringLiteral("2: t:王五|t:男")}},
        {"gb18030.csv",
         Spreadsheet::Format::Csv,
         {QStringLiteral("CSV")},
         {QStringLiteral("1: t:学号|t:姓名|t:性别"), QStringLiteral("2: t:1|t:欧阳𠀀|t:女")}},
        {"utf16.csv",
         Spreadsheet::Format::Csv,
         {QStringLiteral("CSV")},
         {QStringLiteral("1: t:学号|t:姓名"), QStringLiteral("2: t:7|t:钱九")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const Fallible<Spreadsheet::Book> book = Spreadsheet::read(make(QLatin1String(c.file)));
        ASSERT_TRUE(bool(book)) << book.outcome.text.toStdString();
        EXPECT_EQ(book->format, c.format);
        EXPECT_EQ(book->sheetNames, c.sheets);
        EXPECT_EQ(shown(book->table), c.rows);
    }
}

TEST_F(SpreadsheetReading, WhatIsNoReadableSpreadsheetIsToldAndNothingIsRead)
{
    const QString sqlite = dir.filePath(QStringLiteral("db.mdb"));
    ASSERT_TRUE(createDatabase(sqlite, standardSeed()));
    Spreadsheet::Limits small;
    small.unpackedBytes = 4 * 1024 * 1024;
    small.fileBytes = 64 * 1024 * 1024;
    Spreadsheet::Limits tiny;
    tiny.fileBytes = 1000;
    const struct
    {
        QString file;
        QString says;
        Spreadsheet::Limits limits;
    } cases[] = {
        {make(QStringLiteral("encrypted.xlsx")), QStringLiteral("设有密码"), {}},
        {make(QStringLiteral("truncated.xlsx")), QStringLiteral("已损坏"), {}},
        {make(QStringLiteral("badxml.xlsx")), QStringLiteral("已损坏"), {}},
        {make(QStringLiteral("nosheet.xlsx")), QStringLiteral("没有工作表"), {}},
        // A zip that would unpack to more than the limit, and one whose headers lie about it.
        {make(QStringLiteral("bomb.xlsx")), QStringLiteral("太大"), small},
        {make(QStringLiteral("lying-bomb.xlsx")), QStringLiteral("太大"), small},
        {make(QStringLiteral("document.docx")), QStringLiteral("不是电子表格"), {}},
        {make(QStringLiteral("sheet.ods")), QStringLiteral("另存为 .xlsx"), {}},
        {make(QStringLiteral("picture.png")), QStringLiteral("不是电子表格"), {}},
        {make(QStringLiteral("web.xls")), QStringLiteral("网页"), {}},
        {make(QStringLiteral("access.mdb")), QStringLiteral("Access 数据库"), {}},
        {sqlite, QStringLiteral("数据库文件"), {}},
        {make(QStringLiteral("empty.csv")), QStringLiteral("是空的"), {}},
        {make(QStringLiteral("blank.csv")), QStringLiteral("没有任何内容"), {}},
        {make(QStringLiteral("registrar.xlsx")), QStringLiteral("太大"), tiny},
        {dir.path(), QStringLiteral("不是文件"), {}},
        {dir.filePath(QStringLiteral("none.xlsx")), QStringLiteral("不存在"), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const Fallible<Spreadsheet::Book> book = Spreadsheet::read(c.file, 0, c.limits);
        EXPECT_FALSE(bool(book));
        EXPECT_TRUE(book.outcome.text.contains(c.says)) << book.outcome.text.toStdString();
        EXPECT_TRUE(book.outcome.text.contains(c.file)) << "names the file";
    }
}

TEST_F(SpreadsheetReading, ASheetOfFiftyThousandRowsStopsAtTheLimitAtOnce)
{
    for (const QString &name : {QStringLiteral("many.xlsx"), QStringLiteral("many.csv")}) {
        SCOPED_TRACE(name.toStdString());
        const QString file = make(name);
        QElapsedTimer timer;
        timer.start();
        const Fallible<Spreadsheet::Book> book = Spreadsheet::read(file);
        ASSERT_TRUE(bool(book)) << book.outcome.text.toStdString();
        EXPECT_TRUE(book->table.tooManyRows);
        EXPECT_EQ(book->table.rows.size(), Spreadsheet::Limits().rows);
        EXPECT_LT(timer.elapsed(), 10000) << "no hang";
    }
}

// What our exports write comes back in as it was: the apostrophe the .csv puts before a text
// that would run as a formula is taken off, and only that one.
TEST_F(SpreadsheetReading, OurOwnExportsReadBackExactly)
{
    TextTable table;
    table.headers = {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("备注")};
    table.numberColumns = {true, false, false};
    table.rows = {{QStringLiteral("-5"), QStringLiteral("=1+1"), QStringLiteral("-5")},
                  {QStringLiteral("7"), QStringLiteral("'=x"), QStringLiteral("@sum, \"a\"")},
                  {QStringLiteral("8"), QStringLiteral("'plain"), QStringLiteral("''+1")},
                  {QStringLiteral("9"), QStringLiteral("a'b"), QStringLiteral("\t=tab")}};
    for (const QString &name : {QStringLiteral("back.csv"), QStringLiteral("back.xlsx")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        ASSERT_EQ(TableExport::write(path, table, QStringLiteral("表")).kind, Outcome::Kind::Done);
        const Fallible<Spreadsheet::Book> book = Spreadsheet::read(path);
        ASSERT_TRUE(bool(book)) << book.outcome.text.toStdString();
        ASSERT_EQ(book->table.rows.size(), table.rows.size() + 1);
        for (int r = 0; r < table.rows.size(); ++r) {
            QStringList texts;
            for (const SheetCell &cell : book->table.rows[r + 1].cells)
                texts.append(cell.text);
            EXPECT_EQ(texts, table.rows[r]);
        }
    }
}

// Damaged .xls files, made from good ones with a fixed seed: each ends in a sheet or in a
// message naming the file, whatever libfreexl makes of it.
TEST_F(SpreadsheetReading, DamagedXlsFilesGiveASheetOrAMessageNeverACrash)
{
    std::mt19937 random(20260901);
    int read = 0, refused = 0;
    for (const QString &name : {QStringLiteral("basic.xls"), QStringLiteral("rich.xls")}) {
        QFile good(make(name));
        ASSERT_TRUE(good.open(QIODevice::ReadOnly));
        const QByteArray original = good.readAll();
        for (int m = 0; m < 150; ++m) {
            QByteArray mutant = original;
            switch (m % 3) {
            case 0: // a few bytes changed anywhere
                for (int k = 1 + int(random() % 8); k > 0; --k)
                    mutant[qsizetype(random() % mutant.size())] = char(random());
                break;
            case 1: { // a number of the structure made large
                const qsizetype at = qsizetype(random() % (mutant.size() - 4));
                const quint32 value = random() % 2 ? 0xFFFFFFF0u - random() % 16 : random();
                memcpy(mutant.data() + at, &value, 4);
                break;
            }
            default: // cut short
                mutant.truncate(qsizetype(random() % mutant.size()));
            }
            const QString path = dir.filePath(QStringLiteral("mutant-%1-%2.xls").arg(m).arg(name));
            ASSERT_TRUE(writeFileBytes(path, mutant));
            const Fallible<Spreadsheet::Book> book = Spreadsheet::read(path);
            if (book) {
                ++read;
            } else {
                ++refused;
                EXPECT_TRUE(book.outcome.text.contains(path)) << book.outcome.text.toStdString();
            }
            QFile::remove(path);
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(read, 0);
}

// Peak memory of this process so far, in megabytes.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

TEST_F(SpreadsheetReading, MillionsOfTinyCellsOrEmptyTextsStopAtTheLimitsAsTheyAreRead)
{
    const struct
    {
        const char *file;
        QString says;
    } cases[] = {
        {"tiny-cells.xlsx", QStringLiteral("单元格太多(超过 1000000 个)")},
        {"empty-strings.xlsx", QStringLiteral("文字太多(超过 1000000 条)")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = make(QLatin1String(c.file));
        EXPECT_LT(QFileInfo(file).size(), 2 * 1024 * 1024) << "a small file";
        const double before = peakMegabytes();
        const Fallible<Spreadsheet::Book> book = Spreadsheet::read(file);
        EXPECT_FALSE(bool(book));
        EXPECT_TRUE(book.outcome.text.contains(c.says)) << book.outcome.text.toStdString();
        EXPECT_TRUE(book.outcome.text.contains(file));
        // What is held is bounded by the limits, not by what the file unpacks to.
        EXPECT_LT(peakMegabytes() - before, 160) << "memory bounded by the limits";
    }
}

TEST_F(SpreadsheetReading, HiddenRowsAreMarked)
{
    const Fallible<Spreadsheet::Book> book =
        Spreadsheet::read(make(QStringLiteral("hidden-rows.xlsx")));
    ASSERT_TRUE(bool(book)) << book.outcome.text.toStdString();
    QList<bool> hidden;
    for (const SheetRow &row : book->table.rows)
        hidden.append(row.hidden);
    EXPECT_EQ(hidden, (QList<bool>{false, false, true, false}));
}

TEST_F(SpreadsheetReading, TheTemplateIsAWorkbookOthersReadWithItsHeadersBoldAndFrozen)
{
    const QString path = dir.filePath(QStringLiteral("模板.xlsx"));
    const Outcome written = Spreadsheet::writeTemplate(
        path, QStringLiteral("学生名单"),
        {{QStringLiteral("学号"), true, {}, 14},
         {QStringLiteral("性别"), false, {QStringLiteral("男"), QStringLiteral("女")}, 6},
         {QStringLiteral("A&B<C>"), false, {}, 10}});
    ASSERT_TRUE(written) << written.text.toStdString();
    const ReadSheet other = readSpreadsheet(path);
    ASSERT_TRUE(other.ok) << other.error.toStdString();
    EXPECT_EQ(other.title, QStringLiteral("学生名单"));
    ASSERT_EQ(other.cells.size(), 1);
    EXPECT_EQ(other.cells[0], (QStringList{QStringLiteral("学号"), QStringLiteral("性别"),
                                           QStringLiteral("A&B<C>")}));
    EXPECT_EQ(other.headerBold, (QList<bool>{true, true, true}));
    EXPECT_EQ(other.freezePanes, QStringLiteral("A2"));
    EXPECT_EQ(other.widths.value(0), 14);

    const Fallible<Spreadsheet::Book> ours = Spreadsheet::read(path);
    ASSERT_TRUE(bool(ours)) << ours.outcome.text.toStdString();
    EXPECT_EQ(shown(ours->table), QStringList{QStringLiteral("1: t:学号|t:性别|t:A&B<C>")});

    // A template that cannot be written leaves nothing behind and says why.
    const QString nowhere = dir.filePath(QStringLiteral("no/such/folder/模板.xlsx"));
    const Outcome failed = Spreadsheet::writeTemplate(nowhere, QStringLiteral("x"), {{}});
    EXPECT_FALSE(failed);
    EXPECT_FALSE(failed.text.isEmpty());
    EXPECT_FALSE(QFile::exists(nowhere));
}
