#pragma once

#include "data/base/TextTable.h"

#include <QList>
#include <QString>

class QAbstractItemView;
class QModelIndex;
class QAction;

// Saving a list as a spreadsheet file: exactly the rows and columns it shows, in the order it
// shows them, read through the list's own model, with its headers.
namespace ListExport {

// Adds "导出为电子表格(&E)..." to the list's context menu, with Ctrl+E; the file name
// offered is fileStem with the day's date, 学生名单-2026-12-22.xlsx.
QAction *attach(QAbstractItemView *view, const QString &fileStem,
                Qt::ShortcutContext context = Qt::WindowShortcut);

// Asks for a file and saves the list to it.
void exportList(QAbstractItemView *view, const QString &fileStem);

// Saves the list to the file, with a progress dialog when that takes a while; a failure is
// told in a box. True when the file was written (not when it failed or was cancelled).
bool saveList(QAbstractItemView *view, const QString &path, const QString &sheet);

// The visible columns in their shown order, the visible rows in their shown order.
TextTable shownRows(const QAbstractItemView *view);
struct Shown
{
    QList<int> columns;
    QList<int> rows;
};
Shown shownOf(const QAbstractItemView *view);
// The text of a cell: a list shows the start of a very long text; an export gets all of it.
QString wholeText(const QModelIndex &cell);

} // namespace ListExport
