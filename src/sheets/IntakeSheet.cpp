#include "IntakeSheet.h"

namespace Intake {

Fallible<Sheet> readSheet(const QString &path, int sheet)
{
    Fallible<Sheet> read;
    Spreadsheet::Limits limits;
    limits.rows = mostRows + headerSearchRows;
    read->book = Spreadsheet::read(path, sheet, limits);
    if (!read->book) {
        read.outcome = read->book.outcome;
        return read;
    }
    remap(&read, findColumns(read->book->table));
    return read;
}

void remap(Fallible<Sheet> *sheet, const Mapping &mapping)
{
    Sheet &s = sheet->value;
    s.mapping = mapping;
    s.rows.clear();
    sheet->outcome = checkMapping(mapping);
    if (!sheet->outcome)
        return;
    const SheetTable &table = s.book->table;
    s.rows = rowsOf(table, mapping);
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

} // namespace Intake
