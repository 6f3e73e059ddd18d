#pragma once

#include "data/base/Outcome.h"

#include "data/dormitory/DoorCards.h"

#include <QList>
#include <QPageLayout>
#include <QString>

class QPrinter;
class QWidget;
class ReportDocument;

// A report's pages on a printer, in a PDF file, or in the print preview (from which they can be
// printed): the reports module's part of ReportDocument.
namespace ReportPages {

// A4, 15 mm margins.
void setUpPrinter(QPrinter *printer, QPageLayout::Orientation orientation);
// Paints every page on the printer; false when the printer could not be started.
bool print(const ReportDocument &report, QPrinter *printer);
// Saves the pages as a PDF file, written under a temporary name and moved into place when
// complete. False, with what the user is told, when it failed.
Outcome writePdf(const ReportDocument &report, const QString &path);
// The preview, titled "打印预览 - " and the title.
void preview(const ReportDocument &report, QWidget *parent, const QString &title);
// The print dialog, then the pages on the printer chosen; a printer that fails is told.
void printAsked(const ReportDocument &report, QWidget *parent);

// The same for door cards, titled 门牌.
bool printCards(const QList<DoorCards::Card> &cards, QPrinter *printer);
void previewCards(const QList<DoorCards::Card> &cards, QWidget *parent, const QString &title);
void printCardsAsked(const QList<DoorCards::Card> &cards, QWidget *parent);

} // namespace ReportPages
