#include "TableExport.h"

#include "CsvFormat.h"
#include "ReplacingFile.h"
#include "XlsxWriter.h"

#include <QFileInfo>

namespace {

constexpr int progressStep = 512;
constexpr qsizetype flushAt = 1 << 20;

TableExport::Result failed(const QString &path, const QString &reason, bool earlierFile)
{
    return {TableExport::Outcome::Failed, saveFailedText(path, reason, earlierFile)};
}

TableExport::Outcome writeCsv(ReplacingFile &file, ExportRows &rows, const ExportProgress &progress,
                              QString *reason)
{
    const int count = rows.rowCount();
    QByteArray buffer(CsvFormat::byteOrderMark);
    buffer.reserve(flushAt + (64 << 10));
    CsvFormat::appendHeader(&buffer, rows.headers);
    QByteArray cell;
    for (int r = 0; rows.next(); ++r) {
        if (progress && count >= 0 && r % progressStep == 0 && !progress(r, count))
            return TableExport::Outcome::Cancelled;
        CsvFormat::appendRow(&buffer, rows, &cell);
        if (buffer.size() >= flushAt) {
            if (!file.write(buffer, reason))
                return TableExport::Outcome::Failed;
            buffer.truncate(0);
        }
    }
    if (!rows.failure().isEmpty()) {
        *reason = rows.failure();
        return TableExport::Outcome::Failed;
    }
    if (!file.write(buffer, reason))
        return TableExport::Outcome::Failed;
    if (progress && count >= 0)
        progress(count, count);
    return TableExport::Outcome::Written;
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

TableExport::Result TableExport::write(const QString &path, const TextTable &table,
                                       const QString &sheet, const ExportProgress &progress,
                                       Existing existing)
{
    TextTableRows rows(table);
    return write(path, rows, sheet, progress, existing);
}

TableExport::Result TableExport::write(const QString &path, ExportRows &rows, const QString &sheet,
                                       const ExportProgress &progress, Existing existing)
{
    const bool earlierFile = QFileInfo::exists(path);
    const std::optional<Format> format = formatOf(path);
    if (!format)
        return failed(path, QStringLiteral("文件名应以 .xlsx 或 .csv 结尾"), earlierFile);
    ReplacingFile file(path);
    QString reason;
    if (!file.create(&reason))
        return failed(path, reason, earlierFile);

    Outcome outcome;
    if (*format == Format::Csv) {
        outcome = writeCsv(file, rows, progress, &reason);
    } else {
        file.releaseHandle();
        outcome = XlsxWriter::write(file.temporaryPath(), sheet, rows, progress, &reason);
    }
    if (outcome == Outcome::Cancelled)
        return {Outcome::Cancelled, QString()};
    if (outcome == Outcome::Failed || !file.commit(&reason, existing == Existing::Replace))
        return failed(path, reason, earlierFile);
    return {Outcome::Written, QString()};
}
