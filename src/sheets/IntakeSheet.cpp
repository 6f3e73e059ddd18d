/*
 * Turns a spreadsheet file into student rows ready for preview, and keeps the office's column
 * choices for the next such file. readSheet() finds the columns, lays remembered choices over them
 * and leaves the rest to remap(), which sets the outcome and the rows and can run again for each
 * new mapping. rememberMapping() stores how the mapping in use differs from the one found.
 */
#include "IntakeSheet.h"

#include "data/store/DBCtrl.h"
#include "data/store/OfficeSettings.h"

namespace Intake {

namespace {

// The data store's notices held back while a help that may fail is read or kept.
class QuietNotices
{
public:
    // Setting a handler hands back the one before, which the destructor restores; a copy would
    // restore it twice, so copying is off.
    QuietNotices() : m_previous(DBCtrl::setNoticeHandler([](const Outcome &) {})) {}
    ~QuietNotices() { DBCtrl::setNoticeHandler(m_previous); }
    QuietNotices(const QuietNotices &) = delete;
    QuietNotices &operator=(const QuietNotices &) = delete;

private:
    DBCtrl::NoticeHandler m_previous;
};

} // namespace

Fallible<Sheet> readSheet(const QString &path, int sheet, const Choosing &choosing)
{
    Fallible<Sheet> read;
    read->choosing = choosing;
    Spreadsheet::Limits limits;
    // The extra rows leave room for titles and headers above a full batch.
    limits.rows = mostRows + headerSearchRows;
    read->book = Spreadsheet::read(path, sheet, limits);
    if (!read->book) {
        read.outcome = read->book.outcome;
        return read;
    }
    const SheetTable &table = read->book->table;
    read->found = findColumns(table);
    Mapping mapping = read->found;
    if (mapping.headerRow >= 0) {
        const QuietNotices quiet;
        // The key is built from the mapping as found, before any choice is applied;
        // rememberMapping() builds it the same way, or the choices would not be found again.
        const std::optional<QString> chosen = OfficeSettings::value(rememberedKey(table, mapping));
        if (chosen)
            applyChoices(table, *chosen, &mapping);
    }
    remap(&read, mapping);
    return read;
}

void remap(Fallible<Sheet> *sheet, const Mapping &mapping)
{
    Sheet &s = sheet->value;
    s.mapping = mapping;
    // Cleared first, so that a mapping that fails leaves no rows of the former one.
    s.rows.clear();
    sheet->outcome = checkMapping(mapping, s.choosing.columns);
    if (!sheet->outcome) {
        // The students may be on another sheet.
        const Spreadsheet::Book &book = *s.book;
        if (mapping.headerRow < 0 && book.sheetNames.size() > 1) {
            QStringList others = book.sheetNames;
            others.removeAt(book.sheet);
            sheet->outcome.text +=
                QStringLiteral("文件中还有工作表: %1。").arg(others.join(u'、')) + s.choosing.sheet;
        }
        return;
    }
    const SheetTable &table = s.book->table;
    s.rows = rowsOf(table, mapping);
    // Exactly 10000 students pass; 10001 are refused, and none of them stay in the rows.
    if (table.tooManyRows || s.rows.size() > mostRows) {
        sheet->outcome = Outcome::of(Outcome::Kind::Invalid,
                                     QStringLiteral("工作表[%1]的行数太多:一次最多导入 %2 名学生,"
                                                    "请把表分成几份,分几次导入。")
                                         .arg(table.name)
                                         .arg(mostRows));
        s.rows.clear();
    } else if (s.rows.isEmpty()) {
        sheet->outcome =
            Outcome::of(Outcome::Kind::Invalid,
                        QStringLiteral("工作表[%1]的表头下面没有学生。").arg(table.name));
    }
}

void rememberMapping(const Sheet &sheet)
{
    if (!sheet.book || sheet.mapping.headerRow < 0 ||
        sheet.mapping.headerRow != sheet.found.headerRow)
        return;
    const SheetTable &table = sheet.book->table;
    const QString key = rememberedKey(table, sheet.found);
    const QString choices = choicesText(table, sheet.found, sheet.mapping);
    const QuietNotices quiet;
    const std::optional<QString> kept = OfficeSettings::value(key);
    // Writes only a change. Choices that were undone still replace the kept ones, but nothing is
    // stored when there was nothing before and nothing was chosen.
    if (kept.value_or(QString()) != choices && (kept || !choices.isEmpty()))
        OfficeSettings::setValue(key, choices);
}

} // namespace Intake
