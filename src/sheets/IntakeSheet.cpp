#include "IntakeSheet.h"

#include "data/store/DBCtrl.h"
#include "data/store/OfficeSettings.h"

namespace Intake {

namespace {

// The data store's notices held back while a help that may fail is read or kept.
class QuietNotices
{
public:
    QuietNotices() : m_previous(DBCtrl::setNoticeHandler([](const auto &...) {})) {}
    ~QuietNotices() { DBCtrl::setNoticeHandler(m_previous); }
    QuietNotices(const QuietNotices &) = delete;
    QuietNotices &operator=(const QuietNotices &) = delete;

private:
    DBCtrl::NoticeHandler m_previous;
};

} // namespace

Sheet readSheet(const QString &path, int sheet, const Choosing &choosing)
{
    Sheet read;
    read.choosing = choosing;
    Spreadsheet::Limits limits;
    limits.rows = mostRows + headerSearchRows;
    read.book = Spreadsheet::read(path, sheet, limits);
    if (!read.book.ok) {
        read.problem = read.book.error;
        return read;
    }
    read.found = findColumns(read.book.table);
    Mapping mapping = read.found;
    if (mapping.headerRow >= 0) {
        const QuietNotices quiet;
        const std::optional<QString> chosen =
            OfficeSettings::value(rememberedKey(read.book.table, mapping));
        if (chosen)
            applyChoices(read.book.table, *chosen, &mapping);
    }
    remap(&read, mapping);
    return read;
}

void remap(Sheet *sheet, const Mapping &mapping)
{
    sheet->mapping = mapping;
    sheet->rows.clear();
    sheet->problem = mappingProblem(mapping, sheet->choosing.columns);
    if (!sheet->problem.isEmpty()) {
        // The students may be on another sheet.
        if (mapping.headerRow < 0 && sheet->book.sheetNames.size() > 1) {
            QStringList others = sheet->book.sheetNames;
            others.removeAt(sheet->book.sheet);
            sheet->problem += QStringLiteral("文件中还有工作表: %1。").arg(others.join(u'、')) +
                              sheet->choosing.sheet;
        }
        return;
    }
    sheet->rows = rowsOf(sheet->book.table, mapping);
    if (sheet->book.table.tooManyRows || sheet->rows.size() > mostRows) {
        sheet->problem = QStringLiteral("工作表[%1]的行数太多:一次最多导入 %2 名学生,请把表分成"
                                        "几份,分几次导入。")
                             .arg(sheet->book.table.name)
                             .arg(mostRows);
        sheet->rows.clear();
    } else if (sheet->rows.isEmpty()) {
        sheet->problem =
            QStringLiteral("工作表[%1]的表头下面没有学生。").arg(sheet->book.table.name);
    }
}

void rememberMapping(const Sheet &sheet)
{
    if (!sheet.book.ok || sheet.mapping.headerRow < 0 ||
        sheet.mapping.headerRow != sheet.found.headerRow)
        return;
    const QString key = rememberedKey(sheet.book.table, sheet.found);
    const QString choices = choicesText(sheet.book.table, sheet.found, sheet.mapping);
    const QuietNotices quiet;
    const std::optional<QString> kept = OfficeSettings::value(key);
    if (kept.value_or(QString()) != choices && (kept || !choices.isEmpty()))
        OfficeSettings::setValue(key, choices);
}

} // namespace Intake
