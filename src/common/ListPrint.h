#pragma once

#include "ReportDocument.h"

#include <QString>

#include <functional>

class QAbstractItemView;
class QAction;

// Printing a list as it is shown: its rows and columns in their order, on A4 pages headed
// with a title, through the print preview (whose buttons print it or save it as PDF).
namespace ListPrint {

// What the printout of a list is headed with: a title, and a line about what it lists.
struct Heading
{
    QString title;
    QString about;
};

// Adds "打印(&P)..." to the list's context menu, with Ctrl+P in its window; the heading is
// asked for when it prints.
QAction *attach(QAbstractItemView *view, std::function<Heading()> heading);

// The list on paper.
ReportDocument document(const QAbstractItemView *view, const Heading &heading);

} // namespace ListPrint
