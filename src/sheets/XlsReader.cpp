// .xls: Excel 97-2003 workbooks (BIFF in a compound file), read with libfreexl.

#include "SheetReaders.h"

#include <QFile>

#include <freexl.h>

namespace Spreadsheet::detail {

namespace {

// An Excel 2007 or later file with a password is a compound file too: its package is
// encrypted inside it.
bool holdsEncryptedPackage(const QByteArray &bytes)
{
    static const QByteArray name = [] {
        QByteArray utf16;
        for (const char c : QByteArray("EncryptedPackage"))
            utf16.append(c).append('\0');
        return utf16;
    }();
    return bytes.contains(name);
}

class Workbook
{
public:
    explicit Workbook(const QString &path)
    {
        m_status = freexl_open(QFile::encodeName(path).constData(), &m_handle);
    }
    ~Workbook() { freexl_close(m_handle); }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    int status() const { return m_status; }
    const void *handle() const { return m_handle; }
    unsigned info(unsigned short what) const
    {
        unsigned value = FREEXL_UNKNOWN;
        if (freexl_get_info(m_handle, what, &value) != FREEXL_OK)
            return FREEXL_UNKNOWN;
        return value;
    }

private:
    const void *m_handle = nullptr;
    int m_status;
};

SheetCell cellOf(const FreeXL_CellValue &value)
{
    using Kind = SheetCell::Kind;
    switch (value.type) {
    case FREEXL_CELL_INT:
        return {Kind::Number, QString::number(value.value.int_value)};
    case FREEXL_CELL_DOUBLE:
        return {Kind::Number, numberText(value.value.double_value)};
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: {
        const QString text = QString::fromUtf8(value.value.text_value);
        return {text.isEmpty() ? Kind::Empty : Kind::Text, text};
    }
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
        return {Kind::Date, QString::fromUtf8(value.value.text_value).left(10)};
    case FREEXL_CELL_TIME:
        return {Kind::Text, QString::fromUtf8(value.value.text_value)};
    default:
        return {};
    }
}

} // namespace

Outcome readXls(const QString &path, const QByteArray &bytes, int sheet, const Limits &limits,
                Book *book)
{
    Workbook workbook(path);
    if (workbook.status() != FREEXL_OK) {
        if (holdsEncryptedPackage(bytes))
            return unreadable(encrypted(path));
        if (workbook.status() == FREEXL_BIFF_WORKBOOK_NOT_FOUND)
            return unreadable(notASpreadsheet(path)); // a Word document, say
        return unreadable(damaged(path, QStringLiteral("错误代码 %1").arg(workbook.status())));
    }
    if (workbook.info(FREEXL_BIFF_PASSWORD) == FREEXL_BIFF_OBFUSCATED)
        return unreadable(encrypted(path));
    const unsigned count = workbook.info(FREEXL_BIFF_SHEET_COUNT);
    for (unsigned i = 0; i < count && i < 1000; ++i) {
        const char *name = nullptr;
        freexl_get_worksheet_name(workbook.handle(), (unsigned short)i, &name);
        book->sheetNames.append(name ? QString::fromUtf8(name)
                                     : QStringLiteral("Sheet%1").arg(i + 1));
    }
    if (book->sheetNames.isEmpty())
        return unreadable(QStringLiteral("文件[%1]中没有工作表!").arg(path));
    book->sheet = qBound(0, sheet, int(book->sheetNames.size()) - 1);
    book->table.name = book->sheetNames.at(book->sheet);
    unsigned rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(workbook.handle(), (unsigned short)book->sheet) !=
            FREEXL_OK ||
        freexl_worksheet_dimensions(workbook.handle(), &rows, &columns) != FREEXL_OK)
        return unreadable(damaged(path, QStringLiteral("无法读取工作表")));
    const unsigned short width = (unsigned short)qMin<int>(columns, limits.columns);
    for (unsigned r = 0; r < rows; ++r) {
        QList<SheetCell> cells;
        for (unsigned short c = 0; c < width; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(workbook.handle(), r, c, &value) != FREEXL_OK)
                break;
            cells.append(cellOf(value));
        }
        if (!addRow(&book->table, int(r) + 1, std::move(cells), limits))
            break;
    }
    return Outcome::done();
}

} // namespace Spreadsheet::detail
