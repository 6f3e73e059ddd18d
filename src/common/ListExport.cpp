#include "ListExport.h"

#include "ColumnRoles.h"
#include "MessageBox.h"
#include "SaveFileDialog.h"
#include "export/TableExport.h"

#include <QAction>
#include <QHeaderView>
#include <QProgressDialog>
#include <QTableView>
#include <QTreeView>

namespace ListExport {

namespace {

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
    if (const auto *tree = qobject_cast<const QTreeView *>(view))
        return tree->isRowHidden(row, QModelIndex());
    if (const auto *table = qobject_cast<const QTableView *>(view))
        return table->isRowHidden(row);
    return false;
}

} // namespace

QAction *attach(QAbstractItemView *view, const QString &fileStem, Qt::ShortcutContext context)
{
    auto *action = new QAction(QStringLiteral("导出为电子表格(&E)..."), view);
    action->setObjectName(QStringLiteral("exportList"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    action->setShortcutContext(context);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    view->addAction(action);
    QObject::connect(action, &QAction::triggered, view,
                     [view, fileStem] { exportList(view, fileStem); });
    return action;
}

TextTable shownRows(const QAbstractItemView *view)
{
    TextTable table;
    const QAbstractItemModel *model = view->model();
    if (!model)
        return table;
    QList<int> columns;
    if (const QHeaderView *header = headerOf(view)) {
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical))
                columns.append(logical);
        }
    } else {
        for (int c = 0; c < model->columnCount(); ++c)
            columns.append(c);
    }
    for (const int c : std::as_const(columns)) {
        table.headers.append(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        table.numberColumns.append(
            model->headerData(c, Qt::Horizontal, ColumnRoles::Number).toBool());
    }
    const int rows = model->rowCount();
    table.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        if (rowHidden(view, r))
            continue;
        QStringList cells;
        cells.reserve(columns.size());
        for (const int c : std::as_const(columns)) {
            // A list shows the start of a very long text; the file gets all of it.
            const QModelIndex cell = model->index(r, c);
            const QVariant whole = cell.data(Qt::EditRole);
            cells.append(whole.isValid() ? whole.toString()
                                         : cell.data(Qt::DisplayRole).toString());
        }
        table.rows.append(std::move(cells));
    }
    return table;
}

void exportList(QAbstractItemView *view, const QString &fileStem)
{
    const QString path =
        SaveFileDialog::ask(view->window(), QStringLiteral("导出为电子表格"), fileStem,
                            {{QStringLiteral("Excel 工作簿 (*.xlsx)"), QStringLiteral("xlsx")},
                             {QStringLiteral("CSV 文件,UTF-8 (*.csv)"), QStringLiteral("csv")}});
    if (!path.isEmpty())
        saveList(view, path, fileStem);
}

bool saveList(QAbstractItemView *view, const QString &path, const QString &sheet)
{
    const TextTable table = shownRows(view);
    QProgressDialog progress(QStringLiteral("正在导出 %1 行…").arg(table.rows.size()),
                             QStringLiteral("取消"), 0, int(table.rows.size()), view->window());
    progress.setObjectName(QStringLiteral("exportProgress"));
    progress.setWindowTitle(programTitle);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    const TableExport::Result result =
        TableExport::write(path, table, sheet, [&progress](int done, int total) {
            if (progress.maximum() != total)
                progress.setMaximum(total);
            progress.setValue(done);
            return !progress.wasCanceled();
        });
    progress.close();
    if (result.outcome == TableExport::Outcome::Failed)
        msgBox(result.message);
    return result.outcome == TableExport::Outcome::Written;
}

} // namespace ListExport
