/*
 * Saves rows as CSV or xlsx, chosen by the file name's suffix. write() creates a ReplacingFile,
 * has writeCsv or XlsxWriter fill its temporary file, and commits only when that succeeded;
 * otherwise the ReplacingFile's destructor removes the temporary file. The writers return bare
 * reasons, which write() wraps once with the path.
 */
#include "TableExport.h"

#include "CsvFormat.h"
#include "ReplacingFile.h"
#include "XlsxWriter.h"

#include <QFileInfo>

namespace {

constexpr int progressStep = 512;
constexpr qsizetype flushAt = 1 << 20;

Outcome failed(const QString &path, const QString &reason, bool earlierFile)
{
    return Outcome::failed(saveFailedText(path, reason, earlierFile));
}

Outcome writeCsv(ReplacingFile &file, ExportRows &rows, const ExportProgress &progress)
{
    const int count = rows.rowCount();
    QByteArray buffer(CsvFormat::byteOrderMark);
    // The size is tested only after a whole row, so the buffer can pass flushAt; the extra 64 KiB
    // lets a row of up to that length fit without a reallocation.
    buffer.reserve(flushAt + (64 << 10));
    CsvFormat::appendHeader(&buffer, rows.headers);
    QByteArray cell;
    for (int r = 0; rows.next(); ++r) {
        // Asked at rows 0, 512, 1024 and so on; with a count of -1 the callback is skipped
        // altogether.
        if (progress && count >= 0 && r % progressStep == 0 && !progress(r, count))
            return Outcome::of(Outcome::Kind::Cancelled);
        CsvFormat::appendRow(&buffer, rows, &cell);
        if (buffer.size() >= flushAt) {
            if (const Outcome written = file.write(buffer); !written)
                return written;
            buffer.truncate(0);
        }
    }
    // next() also returns false when reading broke off; without this check a file cut short would
    // be committed as complete.
    if (!rows.failure().isEmpty())
        return Outcome::failed(rows.failure());
    if (const Outcome written = file.write(buffer); !written)
        return written;
    if (progress && count >= 0)
        progress(count, count);
    return Outcome::done();
}

} // namespace

std::optional<TableExport::Format> TableExport::formatOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return Format::Csv;
    if (suffix == QLatin1String("xlsx"))
        return Format::Xlsx;
    return std::nullopt;
}

Outcome TableExport::write(const QString &path, const TextTable &table, const QString &sheet,
                           const ExportProgress &progress, Existing existing)
{
    TextTableRows rows(table);
    return write(path, rows, sheet, progress, existing);
}

Outcome TableExport::write(const QString &path, ExportRows &rows, const QString &sheet,
                           const ExportProgress &progress, Existing existing)
{
    // Taken before the commit can create the target, as it decides whether a failure text mentions
    // an earlier file.
    const bool earlierFile = QFileInfo::exists(path);
    const std::optional<Format> format = formatOf(path);
    if (!format)
        return failed(path, QStringLiteral("文件名应以 .xlsx 或 .csv 结尾"), earlierFile);
    ReplacingFile file(path);
    if (const Outcome created = file.create(); !created)
        return failed(path, created.text, earlierFile);

    Outcome outcome;
    if (*format == Format::Csv) {
        outcome = writeCsv(file, rows, progress);
    } else {
        // The xlsx writer works by file name, so this handle is closed first; commit() reopens the
        // file to sync it.
        file.releaseHandle();
        outcome = XlsxWriter::write(file.temporaryPath(), sheet, rows, progress);
    }
    // Passed on unwrapped, so that a cancel does not turn into a failure with a text.
    if (outcome.is(Outcome::Kind::Cancelled))
        return outcome;
    if (outcome)
        outcome = file.commit(existing == Existing::Replace);
    if (!outcome)
        return failed(path, outcome.text, earlierFile);
    return Outcome::done();
}
