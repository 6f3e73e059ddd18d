/*
 * Reads a worksheet and turns it into student rows through a column mapping, either found by
 * readSheet or given to remap. The book stays in the Sheet, so a new mapping needs no second
 * reading of the file.
 */
#include "IntakeSheet.h"

namespace Intake {

Sheet readSheet(const QString &path, int sheet)
{
    Sheet read;
    Spreadsheet::Limits limits;
    limits.rows = mostRows + headerSearchRows;
    read.book = Spreadsheet::read(path, sheet, limits);
    if (!read.book.ok) {
        read.problem = read.book.error;
        return read;
    }
    remap(&read, findColumns(read.book.table));
    return read;
}

void remap(Sheet *sheet, const Mapping &mapping)
{
    sheet->mapping = mapping;
    sheet->rows.clear();
    sheet->problem = mappingProblem(mapping);
    if (!sheet->problem.isEmpty())
        return;
    sheet->rows = rowsOf(sheet->book.table, mapping);
    // tooManyRows means the reader stopped early: the rows are then incomplete even when they
    // number no more than mostRows.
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

} // namespace Intake
