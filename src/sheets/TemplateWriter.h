#pragma once

#include "data/base/Outcome.h"

#include <QList>
#include <QString>
#include <QStringList>

// A template to fill in: a workbook of one sheet with a bold, frozen header row and nothing
// below it, for the office to hand out or fill itself.
namespace Spreadsheet {

struct TemplateColumn
{
    QString header;
    // Kept as text: a long number typed in stays as it was typed (no 1.23E+11, no lost zero).
    bool text = false;
    QStringList choices; // offered as a drop-down list in the cells below, when given
    int width = 12;      // in characters
};

// Writes the workbook (.xlsx) under a temporary name and moves it into place when complete;
// a failure's text is the reason when it cannot.
Outcome writeTemplate(const QString &path, const QString &sheetName,
                      const QList<TemplateColumn> &columns);

} // namespace Spreadsheet
