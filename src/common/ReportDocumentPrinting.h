#pragma once

#include <QString>

class QPrinter;
class QWidget;
class ReportDocument;

// A report's pages on a printer, in a PDF file, or in the print preview (from which they can be
// printed): the reports module's part of ReportDocument.
namespace ReportPrinting {

// A4, portrait, 15 mm margins.
void setUpPrinter(QPrinter *printer);
// Paints every page on the printer; false when the printer could not be started.
bool print(const ReportDocument &report, QPrinter *printer);
// Saves the pages as a PDF file, written under a temporary name and moved into place when
// complete. False, with what the user is told, when it failed.
bool writePdf(const ReportDocument &report, const QString &path, QString *message);
void preview(const ReportDocument &report, QWidget *parent);

} // namespace ReportPrinting
