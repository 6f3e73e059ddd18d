// The lists' export item, which every list window has from the start, and what a list shows:
// the saving itself is in the reports module, loaded when the item is first used.

#include "ColumnRoles.h"
#include "ListExport.h"
#include "MenuCommand.h"
#include "ReportsModule.h"

#include <QAbstractItemView>
#include <QAction>
#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

namespace ListExport {

namespace {

// Null for a view that is neither a tree nor a table; shownOf() then takes the model's columns in
// the model's own order.
const QHeaderView *headerOf(const QAbstractItemView *view)
{
    if (const auto *tree = qobject_cast<const QTreeView *>(view))
        return tree->header();
    if (const auto *table = qobject_cast<const QTableView *>(view))
        return table->horizontalHeader();
    return nullptr;
}

bool rowHidden(const QAbstractItemView *view, int row)
{
    // The empty parent index asks about top-level rows, the same level that shownOf() counts and
    // shownRows() reads.
    if (const auto *tree = qobject_cast<const QTreeView *>(view))
        return tree->isRowHidden(row, QModelIndex());
    if (const auto *table = qobject_cast<const QTableView *>(view))
        return table->isRowHidden(row);
    return false;
}

} // namespace

// Both lists hold model indexes, not screen positions, so they can go straight into model->index()
// and headerData(). A view without a model gives two empty lists.
Shown shownOf(const QAbstractItemView *view)
{
    Shown shown;
    const QAbstractItemModel *model = view->model();
    if (!model)
        return shown;
    if (const QHeaderView *header = headerOf(view)) {
        // Walks screen positions and turns each into a model column. With column 2 dragged to the
        // front of 0, 1, 2 and column 1 hidden, the positions read 2, 0, 1 and the result is 2, 0.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical))
                shown.columns.append(logical);
        }
    } else {
        for (int c = 0; c < model->columnCount(); ++c)
            shown.columns.append(c);
    }
    shown.rows.reserve(model->rowCount());
    // Model order serves as shown order for rows, as sorting happens in the model, not in the
    // view.
    for (int r = 0; r < model->rowCount(); ++r) {
        if (!rowHidden(view, r))
            shown.rows.append(r);
    }
    return shown;
}

QString wholeText(const QModelIndex &cell)
{
    // RecordsetModel answers the edit role with an invalid variant, so its cells take the display
    // text. A valid but empty edit value stays empty.
    const QVariant whole = cell.data(Qt::EditRole);
    return whole.isValid() ? whole.toString() : cell.data(Qt::DisplayRole).toString();
}

TextTable shownRows(const QAbstractItemView *view)
{
    TextTable table;
    const QAbstractItemModel *model = view->model();
    if (!model)
        return table;
    const Shown shown = shownOf(view);
    for (const int c : shown.columns) {
        table.headers.append(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        table.numberColumns.append(
            model->headerData(c, Qt::Horizontal, ColumnRoles::Number).toBool());
        table.percentColumns.append(
            model->headerData(c, Qt::Horizontal, ColumnRoles::Percent).toBool());
        table.dateColumns.append(model->headerData(c, Qt::Horizontal, ColumnRoles::Date).toBool());
    }
    table.rows.reserve(shown.rows.size());
    for (const int r : shown.rows) {
        QStringList cells;
        cells.reserve(shown.columns.size());
        for (const int c : shown.columns)
            cells.append(wholeText(model->index(r, c)));
        table.rows.append(std::move(cells));
    }
    return table;
}

QAction *attach(QAbstractItemView *view, const QString &fileStem, Qt::ShortcutContext context)
{
    auto *action = new QAction(QStringLiteral("导出为电子表格(&E)..."), view);
    action->setObjectName(QStringLiteral("exportList"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    action->setShortcutContext(context);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    view->addAction(action);
    onMenuCommand(action, view, [view, fileStem] {
        if (const ReportsModule::Table *reports = ReportsModule::table())
            reports->exportList(view, fileStem);
    });
    return action;
}

} // namespace ListExport
