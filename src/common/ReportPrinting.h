#pragma once

#include "data/dormitory/DoorCards.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;
class ReportDocument;

// What a window that prints does with its printout: a preview, the print dialog, a PDF file.
// The printout is made when it is needed, as the window shows it then.
namespace ReportPrinting {

using Printout = std::function<ReportDocument()>;

void preview(QWidget *parent, const QString &title, const Printout &printout);
void print(QWidget *parent, const Printout &printout);
// Asks for a file (the title with the day's date offered) and writes the PDF; a failure is
// told in a box.
void saveAsPdf(QWidget *parent, const QString &title, const Printout &printout);

// The same for door cards, read when they are needed.
using Cards = std::function<Fallible<QList<DoorCards::Card>>()>;
void previewCards(QWidget *parent, const QString &title, const Cards &cards);
void printCards(QWidget *parent, const Cards &cards);
void saveCardsAsPdf(QWidget *parent, const QString &title, const Cards &cards);

} // namespace ReportPrinting
