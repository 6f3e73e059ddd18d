#include "ListExport.h"

#include "ColumnRoles.h"
#include "MessageBox.h"
#include "RecordsetModel.h"
#include "SaveFileDialog.h"
#include "export/TableExport.h"
#include "export/Utf8.h"

#include <QAction>
#include <QElapsedTimer>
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

namespace {

// The visible columns in their shown order, and the visible rows.
struct Shown
{
    QList<int> columns;
    QList<int> rows;
};

Shown shownOf(const QAbstractItemView *view)
{
    Shown shown;
    const QAbstractItemModel *model = view->model();
    if (!model)
        return shown;
    if (const QHeaderView *header = headerOf(view)) {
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
    for (int r = 0; r < model->rowCount(); ++r) {
        if (!rowHidden(view, r))
            shown.rows.append(r);
    }
    return shown;
}

// The text of a cell: a list shows the start of a very long text; an export gets all of it.
QString wholeText(const QModelIndex &cell)
{
    const QVariant whole = cell.data(Qt::EditRole);
    return whole.isValid() ? whole.toString() : cell.data(Qt::DisplayRole).toString();
}

// A list's shown rows for an export, each cell read when it is written; from a snapshot's
// list straight from the snapshot's UTF-8.
class ListRows : public ExportRows
{
public:
    explicit ListRows(const QAbstractItemView *view)
        : m_model(view->model()), m_snapshot(dynamic_cast<const RecordsetModel *>(m_model)),
          m_shown(shownOf(view))
    {
        for (const int c : std::as_const(m_shown.columns)) {
            headers.append(m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            numberColumns.append(
                m_model->headerData(c, Qt::Horizontal, ColumnRoles::Number).toBool());
        }
    }
    int rowCount() const override { return int(m_shown.rows.size()); }
    void cell(int row, int column, QByteArray *out) const override
    {
        out->truncate(0);
        const int r = m_shown.rows.at(row), c = m_shown.columns.at(column);
        if (m_snapshot) {
            m_snapshot->appendText(r, c, out);
            makeValidUtf8(out);
        } else {
            appendUtf8(out, wholeText(m_model->index(r, c)));
        }
    }

private:
    const QAbstractItemModel *m_model;
    const RecordsetModel *m_snapshot;
    Shown m_shown;
};

} // namespace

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
    const ListRows rows(view);
    QProgressDialog progress(QStringLiteral("正在导出 %1 行…").arg(rows.rowCount()),
                             QStringLiteral("取消"), 0, rows.rowCount(), view->window());
    progress.setObjectName(QStringLiteral("exportProgress"));
    progress.setWindowTitle(programTitle);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    // Shown, the dialog repaints at each new value: ten times a second is enough.
    QElapsedTimer sinceShown;
    sinceShown.start();
    const TableExport::Result result =
        TableExport::write(path, rows, sheet, [&](int done, int total) {
            if (progress.maximum() != total)
                progress.setMaximum(total);
            if (!progress.isVisible() || done == total || sinceShown.elapsed() >= 100) {
                progress.setValue(done);
                sinceShown.restart();
            }
            return !progress.wasCanceled();
        });
    progress.close();
    if (result.outcome == TableExport::Outcome::Failed)
        msgBox(result.message);
    return result.outcome == TableExport::Outcome::Written;
}

} // namespace ListExport
