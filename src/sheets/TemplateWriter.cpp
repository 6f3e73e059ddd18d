/*
 * Builds an .xlsx workbook as text: the XML parts are put together first, libzip packs them into a
 * zip in memory, and only a finished zip goes to disk. The parts refer to one another by path,
 * relationship id and style number, so a change in one can need a change in another. Headers,
 * choices and the sheet name are escaped before they enter the XML. A failure in packing or saving
 * comes back as a failed outcome with the reason libzip or the file gives.
 */
#include "TemplateWriter.h"

#include "SheetReaders.h"

#include <QSaveFile>

#include <zip.h>

namespace Spreadsheet {

namespace {

// The rows below the header that a drop-down list covers.
constexpr int listedRows = 10000;

// Replaces <, >, & and the double quote, which serves both element text and the double-quoted
// attributes used here.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Takes a column counted from 0. The letters have no zero digit, hence the c - 1 in each step: 25
// gives Z, 26 gives AA, and 27 starts with c = 28, yields B, goes on with c = 1, yields A, and
// ends as AB.
QString columnName(int column)
{
    QString name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

// The order of the elements is fixed by the format: sheetViews, cols, sheetData, then
// dataValidations. A spreadsheet program may call the file damaged when they are moved.
QByteArray sheetXml(const QList<TemplateColumn> &columns)
{
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetViews><sheetView workbookViewId=\"0\" tabSelected=\"1\">"
        "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
        "<selection pane=\"bottomLeft\" activeCell=\"A2\" sqref=\"A2\"/>"
        "</sheetView></sheetViews><cols>");
    // Columns count from 1 here. Style 2 on the whole column makes the cells still to be filled in
    // text cells, though none of them is written.
    for (int c = 0; c < columns.size(); ++c)
        xml += QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"%2\" customWidth=\"1\"%3/>")
                   .arg(c + 1)
                   .arg(columns[c].width)
                   .arg(columns[c].text ? QStringLiteral(" style=\"2\"") : QString());
    // Style 1 is the bold header. The texts stand in the cells themselves (inlineStr), so the
    // workbook needs no part for shared strings.
    xml += QStringLiteral("</cols><sheetData><row r=\"1\">");
    for (int c = 0; c < columns.size(); ++c)
        xml += QStringLiteral("<c r=\"%1\" s=\"1\" t=\"inlineStr\"><is><t>%2</t></is></c>")
                   .arg(columnName(c) + QLatin1Char('1'), escaped(columns[c].header));
    xml += QStringLiteral("</row></sheetData>");
    QString validations;
    int count = 0;
    for (int c = 0; c < columns.size(); ++c) {
        if (columns[c].choices.isEmpty())
            continue;
        ++count;
        // From the row below the header on: the first column's list covers A2:A10001.
        const QString cells =
            QStringLiteral("%1%2:%1%3").arg(columnName(c)).arg(2).arg(listedRows + 1);
        // The list is one quoted text with commas between the choices, such as "A,B,C", so a
        // choice must not hold a comma itself.
        validations += QStringLiteral("<dataValidation type=\"list\" allowBlank=\"1\" "
                                      "showErrorMessage=\"1\" sqref=\"%1\"><formula1>"
                                      "\"%2\"</formula1></dataValidation>")
                           .arg(cells, escaped(columns[c].choices.join(QLatin1Char(','))));
    }
    // Left out altogether without lists, since the format wants at least one entry inside this
    // element; count has to match the entries.
    if (count > 0)
        xml += QStringLiteral("<dataValidations count=\"%1\">%2</dataValidations>")
                   .arg(count)
                   .arg(validations);
    xml += QStringLiteral("</worksheet>");
    return xml.toUtf8();
}

struct Part
{
    // Points to a string literal, so it needs no owner.
    const char *name;
    // Has to outlive the packing: libzip reads these bytes in place.
    QByteArray data;
};

// A reader of the file goes from _rels/.rels to the workbook, and from there by rId1 to the sheet
// and by rId2 to the styles; [Content_Types].xml names the type of each by its path. A renamed
// part must be renamed in all these places. The style numbers in sheetXml are positions in
// cellXfs, so new formats belong at its end, with its count raised.
QList<Part> parts(const QString &sheetName, const QList<TemplateColumn> &columns)
{
    const QByteArray header = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    return {
        {"[Content_Types].xml",
         header + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"rels\" "
                  "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                  "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                  "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                  "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/></Types>"},
        {"_rels/.rels",
         header + "<Relationships "
                  "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
                  "officeDocument/2006/relationships/officeDocument\" "
                  "Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         header +
             "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
             "relationships\"><bookViews><workbookView/></bookViews><sheets>"
             "<sheet name=\"" +
             escaped(sheetName).toUtf8() + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         header + "<Relationships "
                  "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
                  "officeDocument/2006/relationships/worksheet\" "
                  "Target=\"worksheets/sheet1.xml\"/>"
                  "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/"
                  "officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
                  "</Relationships>"},
        // Styles: 0 the default, 1 the bold header, 2 text ("@").
        {"xl/styles.xml",
         header + "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                  "main\"><fonts count=\"2\"><font><sz val=\"11\"/><name val=\"宋体\"/></font>"
                  "<font><b/><sz val=\"11\"/><name val=\"宋体\"/></font></fonts>"
                  "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
                  "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
                  "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/>"
                  "</border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" "
                  "fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
                  "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
                  "borderId=\"0\" xfId=\"0\"/><xf numFmtId=\"49\" fontId=\"1\" fillId=\"0\" "
                  "borderId=\"0\" xfId=\"0\" applyFont=\"1\" applyNumberFormat=\"1\"/>"
                  "<xf numFmtId=\"49\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                  "applyNumberFormat=\"1\"/></cellXfs><cellStyles count=\"1\"><cellStyle "
                  "name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles></styleSheet>"},
        {"xl/worksheets/sheet1.xml", sheetXml(columns)},
    };
}

QString zipError(zip_error_t *error)
{
    // Copied at once, because the text belongs to the error and goes with it.
    return QString::fromUtf8(zip_error_strerror(error));
}

// The zip made in memory.
bool zipped(const QList<Part> &parts, QByteArray *bytes, QString *error)
{
    zip_error_t failure;
    zip_error_init(&failure);
    // An empty source that libzip can write to, so the archive grows in memory without a file.
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &failure);
    zip_t *zip = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &failure) : nullptr;
    if (!zip) {
        *error = zipError(&failure);
        // An open that failed has not taken the source over, so it is still ours to free.
        if (buffer)
            zip_source_free(buffer);
        zip_error_fini(&failure);
        return false;
    }
    // zip_close gives up the archive's hold on the buffer. This second reference keeps the result
    // readable afterwards, and every way out below has to release it.
    zip_source_keep(buffer);
    bool ok = true;
    for (const Part &part : parts) {
        // The last argument, 0, leaves the bytes with the part; they are read only in zip_close,
        // so parts must stay alive until then.
        zip_source_t *data =
            zip_source_buffer(zip, part.data.constData(), zip_uint64_t(part.data.size()), 0);
        // Once added, the source belongs to the archive; only after a failure must it be freed
        // here.
        if (!data || zip_file_add(zip, part.name, data, ZIP_FL_ENC_UTF_8) < 0) {
            if (data)
                zip_source_free(data);
            ok = false;
            break;
        }
    }
    // The zip is really written in zip_close. When that fails the archive stays open, so its error
    // is read first and zip_discard then drops it; after a success zip must not be touched again.
    if (!ok || zip_close(zip) != 0) {
        *error = QString::fromUtf8(zip_strerror(zip));
        zip_discard(zip);
        zip_source_free(buffer);
        zip_error_fini(&failure);
        return false;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The buffer now holds the complete archive; its size is needed to make room before reading.
    ok = zip_source_stat(buffer, &stat) == 0 && zip_source_open(buffer) == 0;
    if (ok) {
        bytes->resize(qsizetype(stat.size));
        // A short read counts as a failure, so no partial zip is passed on.
        ok = zip_source_read(buffer, bytes->data(), stat.size) == zip_int64_t(stat.size);
        zip_source_close(buffer);
    }
    // Read before the source is freed, since the error lives in it.
    if (!ok)
        *error = zipError(zip_source_error(buffer));
    zip_source_free(buffer);
    zip_error_fini(&failure);
    return ok;
}

} // namespace

Outcome detail::writeTemplateXlsx(const QString &path, const QString &sheetName,
                                  const QList<TemplateColumn> &columns)
{
    QByteArray bytes;
    QString error;
    // Packed in full before the file is opened, so a failure here leaves the path untouched.
    if (!zipped(parts(sheetName, columns), &bytes, &error))
        return Outcome::failed(error);
    QSaveFile file(path);
    // commit comes last and only after every byte was accepted; without it QSaveFile drops its
    // temporary file and a file already at the path stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return Outcome::failed(file.errorString());
    return Outcome::done();
}

} // namespace Spreadsheet
