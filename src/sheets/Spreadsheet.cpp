/*
 * Takes a file from its path to a book of rows: the size is checked, the bytes are read once into
 * memory, and how they begin decides whether a reader of the module, a refusal or the CSV reader
 * gets them. A refusal is an Invalid outcome whose text names the file, while a module that cannot
 * be loaded gives a failed one. The row, number and date helpers bring raw cells into the form the
 * table keeps; the .xls reader uses them too.
 */
#include "Spreadsheet.h"

#include "SheetReaders.h"
#include "SheetsModule.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace Spreadsheet {

namespace detail {

QString notASpreadsheet(const QString &path)
{
    return QStringLiteral("文件[%1]不是电子表格(.xlsx、.xls 或 .csv),无法读取!").arg(path);
}

QString damaged(const QString &path, const QString &reason)
{
    // Both texts go in with one call of arg, so a %2 within the path is not taken for the place of
    // the reason.
    return QStringLiteral("文件[%1]已损坏,无法读取(%2)。请在 Excel 或 WPS 中打开它并另存一份,"
                          "再读取另存的文件。")
        .arg(path, reason);
}

QString encrypted(const QString &path)
{
    return QStringLiteral("文件[%1]设有密码,无法读取。请在 Excel 或 WPS 中取消密码后另存一份,"
                          "再读取另存的文件。")
        .arg(path);
}

QString tooLarge(const QString &path, qint64 bytes)
{
    // Whole megabytes, rounded down: one byte over 64 MB still shows as 64.
    return QStringLiteral("文件[%1]太大(解压后超过 %2 MB),不像一份学生名单,没有读取。")
        .arg(path)
        .arg(bytes / (1024 * 1024));
}

bool addRow(SheetTable *table, int number, QList<SheetCell> cells, const Limits &limits,
            bool hidden)
{
    // A cell of nothing but spaces holds nothing.
    for (SheetCell &cell : cells) {
        if (cell.kind == SheetCell::Kind::Text && cell.text.trimmed().isEmpty())
            cell = SheetCell();
    }
    // Only the end is trimmed, because a cell's place in the list is its column: "A", "", "B", "",
    // "" keeps three cells, the empty one in the middle included.
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    // Tested before the limit, so that blank rows neither count nor mark a full table as having
    // too many.
    if (cells.isEmpty())
        return true;
    if (table->rows.size() >= limits.rows) {
        table->tooManyRows = true;
        return false;
    }
    table->columns = qMax(table->columns, int(cells.size()));
    table->rows.append({number, std::move(cells), hidden});
    return true;
}

} // namespace detail

namespace {

using namespace detail;

bool startsWith(const QByteArray &bytes, const char *prefix, qsizetype size)
{
    // Compares by length, not up to a terminating zero, since the SQLite mark includes a zero
    // byte; the size test keeps memcmp inside a short file.
    return bytes.size() >= size && memcmp(bytes.constData(), prefix, size_t(size)) == 0;
}

// What a file that is no spreadsheet is, when that can be told: a better message than "no".
QString otherKind(const QString &path, const QByteArray &bytes)
{
    if (startsWith(bytes, "SQLite format 3\0", 16))
        return QStringLiteral("文件[%1]是数据库文件,不是电子表格!").arg(path);
    // The mark follows four other bytes; in a shorter file mid returns less and nothing matches.
    if (bytes.mid(4, 15) == "Standard Jet DB" || bytes.mid(4, 15) == "Standard ACE DB")
        return QStringLiteral("文件[%1]是 Access 数据库,不是电子表格!").arg(path);
    if (startsWith(bytes, "%PDF", 4))
        return QStringLiteral("文件[%1]是 PDF 文件,不是电子表格!").arg(path);
    // Some systems save a web page, or Excel's XML of 2003, under the name .xls.
    qsizetype at = startsWith(bytes, "\xEF\xBB\xBF", 3) ? 3 : 0;
    while (at < bytes.size() && QChar::isSpace(uchar(bytes.at(at))))
        ++at;
    if (at < bytes.size() && bytes.at(at) == '<')
        return QStringLiteral("文件[%1]是网页或 XML 格式,不是真正的电子表格。请在 Excel 或 WPS "
                              "中打开它并另存为 .xlsx,再读取另存的文件。")
            .arg(path);
    // Empty tells read that nothing was recognised, and the file is then tried as CSV.
    return QString();
}

} // namespace

Fallible<Book> read(const QString &path, int sheet, const Limits &limits)
{
    const QFileInfo info(path);
    if (!info.exists())
        return unreadable(QStringLiteral("文件[%1]不存在!").arg(path));
    if (!info.isFile())
        return unreadable(QStringLiteral("[%1]不是文件,无法读取!").arg(path));
    if (info.size() > limits.fileBytes)
        return unreadable(QStringLiteral("文件[%1]太大(%2 MB),不像一份学生名单,没有读取。")
                              .arg(path)
                              .arg(info.size() / (1024 * 1024)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(QStringLiteral("无法打开文件[%1]:%2").arg(path, file.errorString()));
    // Read at once and whole: what is checked is what is read.
    const QByteArray bytes = file.read(limits.fileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return unreadable(QStringLiteral("无法读取文件[%1]:%2").arg(path, file.errorString()));
    // One byte more than the limit was asked for, so a file that grew after the first size check
    // is refused here, not silently cut off.
    if (bytes.size() > limits.fileBytes)
        return unreadable(tooLarge(path, bytes.size()));
    if (bytes.isEmpty())
        return unreadable(QStringLiteral("文件[%1]是空的!").arg(path));
    // The second mark begins a zip without entries; it goes to the .xlsx reader as well.
    const bool xlsx = startsWith(bytes, "PK\x03\x04", 4) || startsWith(bytes, "PK\x05\x06", 4);
    const bool xls = startsWith(bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // Loaded for these two formats only: a .csv is read even where the module cannot be.
    const SheetsModule::Table *module = nullptr;
    if (xlsx || xls) {
        const Fallible<const SheetsModule::Table *> loaded = SheetsModule::table();
        if (!loaded)
            return Outcome::failed(
                QStringLiteral("无法读取文件[%1]:\r\n%2").arg(path, loaded.outcome.text));
        module = *loaded;
    }
    Fallible<Book> book;
    if (xlsx) {
        book->format = Format::Xlsx;
        book.outcome = module->readXlsx(path, bytes, sheet, limits, &*book);
    } else if (xls) {
        book->format = Format::Xls;
        book.outcome = module->readXls(path, bytes, sheet, limits, &*book);
    } else if (const QString other = otherKind(path, bytes); !other.isEmpty()) {
        book.outcome = unreadable(other);
    } else {
        book->format = Format::Csv;
        book.outcome = readCsv(path, bytes, limits, &*book);
    }
    // A reader's own failure keeps its message; only a successful read without rows is turned into
    // one here.
    if (book && book->table.rows.isEmpty())
        book.outcome = unreadable(QStringLiteral("文件[%1]的工作表[%2]中没有任何内容!")
                                      .arg(path, book->sheetNames.value(book->sheet)));
    return book;
}

QString numberText(double number)
{
    if (!std::isfinite(number))
        return QStringLiteral("#NUM!");
    // Integers as whole digits: a registrar number or a phone is no 1.23E+11.
    if (number == std::floor(number) && std::fabs(number) < 1e15)
        return QString::number(qint64(number));
    // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 gives 0.3.
    return QString::number(number, 'g', 15);
}

QString serialDateText(double serial, bool from1904)
{
    // From the first day of the system to the last day of 9999; anything else (0 and below,
    // an overflow, a NaN) is no date a spreadsheet program shows.
    const double last = from1904 ? 2957003 : 2958465;
    // The upper bound is exclusive and one day on, so 2958465.75, an evening of 9999-12-31, still
    // passes.
    if (!std::isfinite(serial) || serial < 1 || serial >= last + 1)
        return QString();
    // The fraction is the time of day and is dropped: 45000.75 becomes 45000, which is 2023-03-15.
    const qint64 days = qint64(std::floor(serial));
    // The 1900 system has two bases because of its extra day: 59 counted from 1899-12-31 is
    // 1900-02-28, 61 counted from 1899-12-30 is 1900-03-01.
    QDate date;
    if (from1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days >= 61)
        date = QDate(1899, 12, 30).addDays(days);
    else // before the 29th of February 1900 that the 1900 system counts though it never was
        date = QDate(1899, 12, 31).addDays(days);
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

} // namespace Spreadsheet
