// .xls: Excel 97-2003 workbooks (BIFF in a compound file), read with libfreexl in a child
// process: a damaged file can make libfreexl read past its buffers, and whatever it does then
// ends with the child, told as a damaged file, never in the program. The compound file's
// structure is checked before, and the records libfreexl leaves out are read after.

#include "BiffRecords.h"
#include "SheetReaders.h"

#include <QDataStream>
#include <QDate>
#include <QFile>

#include <freexl.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Spreadsheet::detail {

namespace {

// An Excel 2007 or later file with a password is a compound file too: its package is
// encrypted inside it.
bool holdsEncryptedPackage(const QByteArray &bytes)
{
    // Directory names inside a compound file are stored as UTF-16, so each letter is followed by a
    // zero byte: "En" is searched for as E, 0, n, 0. The 16 letters make a 32-byte pattern, built
    // once on the first call.
    static const QByteArray name = [] {
        QByteArray utf16;
        for (const char c : QByteArray("EncryptedPackage"))
            utf16.append(c).append('\0');
        return utf16;
    }();
    return bytes.contains(name);
}

// Owns the libfreexl handle for one call of readXls: opened in the constructor, closed in the
// destructor on each way out. It can't be copied, or two objects would close the same handle.
// Check status() before using handle().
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
    // A failed query and a value the library doesn't know both come back as FREEXL_UNKNOWN, so
    // callers need no second check.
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
    case FREEXL_CELL_DATETIME: {
        // What libfreexl makes of a serial out of the dates' range is no date.
        const QString text = QString::fromUtf8(value.value.text_value);
        if (!QDate::fromString(text.left(10), Qt::ISODate).isValid())
            return {Kind::Text, text};
        return {Kind::Date, text.left(10)};
    }
    case FREEXL_CELL_TIME:
        return {Kind::Text, QString::fromUtf8(value.value.text_value)};
    default:
        return {};
    }
}

Outcome readWithFreexl(const QString &path, const QByteArray &bytes, int sheet,
                       const Limits &limits, Book *book)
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

QByteArray serialized(const Outcome &read, const Book &book)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << quint8(read.kind) << read.text << book.sheetNames << qint32(book.sheet)
        << book.table.name << book.table.tooManyRows << qint32(book.table.rows.size());
    for (const SheetRow &row : book.table.rows) {
        out << qint32(row.number) << qint32(row.cells.size());
        for (const SheetCell &cell : row.cells)
            out << quint8(cell.kind) << cell.text;
    }
    return bytes;
}

bool deserialize(const QByteArray &bytes, const Limits &limits, Outcome *read, Book *book)
{
    QDataStream in(bytes);
    quint8 kind = 0;
    qint32 sheet = 0, rows = 0;
    in >> kind >> read->text >> book->sheetNames >> sheet >> book->table.name >>
        book->table.tooManyRows >> rows;
    // A child tells only whether the file could be read.
    if (kind != quint8(Outcome::Kind::Done) && kind != quint8(Outcome::Kind::Invalid))
        return false;
    read->kind = Outcome::Kind(kind);
    book->sheet = sheet;
    if (rows < 0 || rows > limits.rows)
        return false;
    for (qint32 r = 0; r < rows && in.status() == QDataStream::Ok; ++r) {
        qint32 number = 0, count = 0;
        in >> number >> count;
        if (count < 0 || count > limits.columns)
            return false;
        SheetRow row{number, {}, false};
        for (qint32 c = 0; c < count && in.status() == QDataStream::Ok; ++c) {
            quint8 kind = 0;
            SheetCell cell;
            in >> kind >> cell.text;
            if (kind > quint8(SheetCell::Kind::Error))
                return false;
            cell.kind = SheetCell::Kind(kind);
            row.cells.append(cell);
        }
        book->table.columns = qMax(book->table.columns, int(row.cells.size()));
        book->table.rows.append(std::move(row));
    }
    return in.status() == QDataStream::Ok;
}

// How long a child may take over one workbook.
constexpr int childSeconds = 20;

// Runs libfreexl in a child process, its result coming back through a pipe. False when the
// child could not give one (it crashed, hung or said nothing of sense).
bool readInChild(const QString &path, const QByteArray &bytes, int sheet, const Limits &limits,
                 Outcome *read, Book *book)
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return false;
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        // Bounded in time and, where no sanitizer needs its address space, in memory.
        rlimit cpu{childSeconds, childSeconds};
        ::setrlimit(RLIMIT_CPU, &cpu);
#if !defined(__SANITIZE_ADDRESS__)
        // A gigabyte more than the program already maps (a window's program maps much).
        rlim_t mapped = 0;
        if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
            unsigned long pages = 0;
            if (std::fscanf(statm, "%lu", &pages) == 1)
                mapped = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE));
            std::fclose(statm);
        }
        rlimit memory{mapped + (rlim_t(1) << 30), mapped + (rlim_t(1) << 30)};
        ::setrlimit(RLIMIT_AS, &memory);
#endif
        Book made;
        const Outcome outcome = readWithFreexl(path, bytes, sheet, limits, &made);
        const QByteArray out = serialized(outcome, made);
        qsizetype written = 0;
        while (written < out.size()) {
            const ssize_t n =
                ::write(pipeEnds[1], out.constData() + written, size_t(out.size() - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ::_exit(1);
            written += n;
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    // What the child may send: the rows and columns the limits allow, each cell a text of
    // an .xls cell at most.
    const qint64 most = qMin<qint64>(limits.unpackedBytes, 1 << 30);
    QByteArray received;
    bool tooMuch = false;
    char chunk[65536];
    for (;;) {
        pollfd ready{pipeEnds[0], POLLIN, 0};
        const int polled = ::poll(&ready, 1, childSeconds * 1000);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            break;
        const ssize_t n = ::read(pipeEnds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        received.append(chunk, qsizetype(n));
        if (received.size() > most) {
            tooMuch = true;
            break;
        }
    }
    ::close(pipeEnds[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (tooMuch) {
        *read = unreadable(tooLarge(path, limits.unpackedBytes));
        return true;
    }
    // Killed above only when it had not ended by itself: what it sent whole is still good.
    return !received.isEmpty() && deserialize(received, limits, read, book);
}

// Cells libfreexl leaves empty that a rich text holds, and the hidden rows, of the sheet read.
void addWhatFreexlLeavesOut(const QByteArray &stream, const Limits &limits, Book *book)
{
    for (const Biff::Sheet &sheet : Biff::sheets(stream)) {
        if (sheet.name != book->table.name)
            continue;
        QList<SheetRow> &rows = book->table.rows;
        auto rowNumbered = [&](int number) {
            return std::lower_bound(rows.begin(), rows.end(), number,
                                    [](const SheetRow &r, int n) { return r.number < n; });
        };
        for (const Biff::TextCell &cell : sheet.richTexts) {
            if (cell.column >= limits.columns || cell.text.trimmed().isEmpty())
                continue;
            auto row = rowNumbered(cell.row + 1);
            if (row == rows.end() || row->number != cell.row + 1) {
                if (rows.size() >= limits.rows)
                    continue;
                row = rows.insert(row, SheetRow{cell.row + 1, {}, false});
            }
            while (row->cells.size() <= cell.column)
                row->cells.append(SheetCell());
            if (row->cells[cell.column].isEmpty())
                row->cells[cell.column] = {SheetCell::Kind::Text, cell.text};
            book->table.columns = qMax(book->table.columns, int(row->cells.size()));
        }
        for (const int hidden : sheet.hiddenRows) {
            const auto row = rowNumbered(hidden + 1);
            if (row != rows.end() && row->number == hidden + 1)
                row->hidden = true;
        }
        return;
    }
}

} // namespace

Outcome readXls(const QString &path, const QByteArray &bytes, int sheet, const Limits &limits,
                Book *book)
{
    QString why;
    const QByteArray stream = Biff::workbookStream(bytes, &why);
    if (stream.isEmpty()) {
        if (holdsEncryptedPackage(bytes))
            return unreadable(encrypted(path));
        if (why == Biff::noWorkbook)
            return unreadable(notASpreadsheet(path)); // a Word document, say
        return unreadable(damaged(path, why));
    }
    Outcome read;
    if (!readInChild(path, bytes, sheet, limits, &read, book)) {
        *book = Book();
        return unreadable(damaged(path, QStringLiteral("无法读取其中的工作表")));
    }
    if (read)
        addWhatFreexlLeavesOut(stream, limits, book);
    return read;
}

} // namespace Spreadsheet::detail
