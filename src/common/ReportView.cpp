/*
 * Shows a model's rows as a flat list with whole-row selection, sortable headers and quickly
 * painted cells. A click on a header changes the sort indicator, whose signal sorts the model;
 * restoring a stored sort takes the same path. Width and sort changes start one timer, which
 * writes them to the settings group once they settle; hiding or destroying the view writes a
 * pending change at once. Nothing is stored until rememberIn has named a group. The current index,
 * rather than the selection, decides which single row the window acts on.
 */
#include "ReportView.h"

#include "MenuCommand.h"
#include "ScreenFit.h"
#include "Twips.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <algorithm>

namespace {
const QString widthsKey = QStringLiteral("widths");
const QString sortColumnKey = QStringLiteral("sortColumn");
const QString sortOrderKey = QStringLiteral("sortOrder");
// Stored as text; on reading, any other value counts as ascending.
const QString descending = QStringLiteral("descending");
constexpr int widestColumn = 10000; // pixels; anything wider is no width a user set

// Paints a cell as the style does, its text laid out once. The style lays a cell's text out
// three times (for its size, for eliding it and for drawing it), and laying out is most of
// what painting a list costs: a text that fits on its line, as nearly every cell's does, is
// drawn from the one layout that measured it; any other goes the style's way.
class CellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell = option;
        // Fills the copy with the cell's text, font, alignment and icon from the model. The
        // fallbacks below pass on the untouched option, since the base class fills in its own.
        initStyleOption(&cell, index);
        const QString text = cell.text;
        // Only plain one-line text is drawn here. An icon, a check box, wrapping, an open editor
        // or a line break needs the style's own arrangement, and an empty cell has no text to save
        // on.
        if (text.isEmpty() || !cell.icon.isNull() ||
            (cell.features &
             (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
              QStyleOptionViewItem::WrapText)) ||
            cell.state & QStyle::State_Editing || text.contains(QLatin1Char('\n')))
            return QStyledItemDelegate::paint(painter, option, index);
        const QWidget *widget = cell.widget;
        const QStyle *style = widget ? widget->style() : QApplication::style();
        // The same margin the common Qt style leaves beside an item's text, so cells drawn here
        // line up with those drawn by the style. With a focus margin of 2, the text is inset by 3
        // pixels on each side.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect textRect = cell.rect.adjusted(margin, 0, -margin, 0);

        QTextOption layoutOption;
        // Lines break only where the text itself has a break, so a text that is too long stays on
        // one line and shows up by its natural width.
        layoutOption.setWrapMode(QTextOption::ManualWrap);
        layoutOption.setTextDirection(cell.direction);
        layoutOption.setAlignment(QStyle::visualAlignment(cell.direction, cell.displayAlignment));
        QTextLayout layout(text, cell.font, painter->device());
        layout.setTextOption(layoutOption);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(textRect.width());
        line.setPosition(QPointF(0, 0));
        const bool oneLine = !layout.createLine().isValid();
        layout.endLayout();
        // Text that is too wide has to be shortened with an ellipsis, which the style does.
        if (!oneLine || line.naturalTextWidth() > textRect.width())
            return QStyledItemDelegate::paint(painter, option, index);

        // The background, the selection and the focus as the style draws them, without text.
        cell.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        QPalette::ColorGroup group =
            cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        // An enabled cell in a window that isn't active takes the inactive colours, so its text
        // matches the selection background the style has just drawn.
        if (group == QPalette::Normal && !(cell.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->save();
        painter->setClipRect(cell.rect);
        painter->setPen(cell.palette.color(group, cell.state & QStyle::State_Selected
                                                      ? QPalette::HighlightedText
                                                      : QPalette::Text));
        // Only the vertical place is used from this rectangle. The layout has already aligned the
        // text across the full line width, so it is drawn from the left edge of textRect; using
        // placed.x() would shift right-aligned text twice.
        const QRect placed =
            QStyle::alignedRect(cell.direction, cell.displayAlignment & Qt::AlignVertical_Mask,
                                QSize(int(line.naturalTextWidth()), int(line.height())), textRect);
        layout.draw(painter, QPointF(textRect.x(), placed.top()));
        painter->restore();
    }
};
} // namespace

ReportView::ReportView(RecordsetModel *model, const QList<int> &widthsInTwips, QWidget *parent)
    : QTreeView(parent), m_model(model)
{
    // The view owns the model from here on, and deletes it with its other children.
    model->setParent(this);
    setModel(model);
    setItemDelegate(new CellDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true); // keeps a refill of many rows cheap
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A row chosen by the selection alone (a screen reader selects rows through the
    // accessibility interface without moving the keyboard's row) is the row the window then
    // acts on, as a click would make it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList rows = selectionModel()->selectedRows();
        // With nothing current yet, the row is -1 and counts as not selected, so the first
        // selected row is taken. NoUpdate moves the current index without touching the selection,
        // which would otherwise set off this handler again.
        if (!rows.isEmpty() && !selectionModel()->isRowSelected(currentIndex().row(), {}))
            selectionModel()->setCurrentIndex(rows.first(), QItemSelectionModel::NoUpdate);
    });
    QHeaderView *columns = header();
    columns->setStretchLastSection(false);
    columns->setSectionsMovable(false);
    // The header has sections to resize only after setModel.
    for (int i = 0; i < widthsInTwips.size(); ++i)
        columns->resizeSection(i, twips(widthsInTwips.at(i)));
    // Filled before the signal is connected, so that each column has an entry to update.
    for (int i = 0; i < model->columnCount(); ++i)
        m_widths.append(columns->sectionSize(i));
    connect(columns, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // Hiding a column reports size 0; skipping that keeps the width it had while shown.
        if (size > 0 && column < m_widths.size())
            m_widths[column] = size;
    });

    columns->setSectionsClickable(true);
    columns->setSortIndicatorShown(true);
    columns->setSortIndicatorClearable(true); // the third click: back to the query's order
    // No column is marked as sorted. This comes before the connection below, so it doesn't start a
    // sort.
    columns->setSortIndicator(-1, Qt::AscendingOrder);
    connect(columns, &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) {
                m_model->sort(column, order);
                // Sorting may have carried the current row out of sight.
                if (currentIndex().isValid())
                    scrollTo(currentIndex());
                if (!m_settingsGroup.isEmpty())
                    m_saveLater.start();
            });
    m_saveLater.setSingleShot(true);
    m_saveLater.setInterval(500);
    connect(&m_saveLater, &QTimer::timeout, this, [this] { saveSettings(); });
}

ReportView::~ReportView()
{
    // A change made less than half a second ago is still waiting for the timer. The model is
    // deleted only in the base destructor, so saveSettings can still read its sort.
    if (m_saveLater.isActive())
        saveSettings();
}

void ReportView::selectFirstRow()
{
    scrollToTop();
    if (m_model->rowCount() == 0)
        return;
    const QModelIndex first = m_model->index(0, 0);
    selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
}

int ReportView::selectedRow() const
{
    if (m_model->rowCount() == 0)
        return -1;
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

QList<int> ReportView::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model gives rows in the order of its ranges: row 5 chosen before row 2 may
    // come first, but the result is 2, 5.
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() && selectedRow() >= 0)
        rows.append(selectedRow());
    return rows;
}

void ReportView::selectRow(int row)
{
    // A row the model has no index for leaves the selection as it was.
    const QModelIndex index = m_model->index(row, 0);
    if (!index.isValid())
        return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    scrollTo(index);
    // In a window shrunk to a small screen the list itself may reach past what is shown.
    const QRect cell = visualRect(index);
    revealInWindow(viewport(), QRect(0, cell.top(), viewport()->width(), cell.height()));
}

void ReportView::rememberIn(const QString &settingsGroup, const QList<int> &earlierColumnCounts)
{
    // The save connection is made once, however often the group is changed, and only after the
    // first restore, so that putting back stored widths doesn't itself schedule a write.
    const bool first = m_settingsGroup.isEmpty();
    m_settingsGroup = settingsGroup;
    m_earlierColumnCounts = earlierColumnCounts;
    restoreSettings();
    if (first)
        connect(header(), &QHeaderView::sectionResized, this, [this] { m_saveLater.start(); });
}

void ReportView::restoreSettings()
{
    QSettings settings;
    settings.beginGroup(m_settingsGroup);
    const QStringList widths = settings.value(widthsKey).toStringList();
    QList<int> sizes;
    for (const QString &width : widths) {
        bool ok = false;
        const int size = width.toInt(&ok);
        // One bad width ends the reading. That leaves fewer sizes than stored widths, so the test
        // below turns down the whole set: "120, x, 80" gives one size against three and changes
        // nothing.
        if (!ok || size < header()->minimumSectionSize() || size > widestColumn)
            break;
        sizes.append(size);
    }
    // A count from an earlier list is taken too: with 7 columns now and 5 named as an earlier
    // count, five stored widths go to the first five columns and the other two keep theirs.
    if ((sizes.size() == m_model->columnCount() || m_earlierColumnCounts.contains(sizes.size())) &&
        sizes.size() == widths.size()) {
        for (int i = 0; i < sizes.size(); ++i)
            header()->resizeSection(i, sizes.at(i));
    }
    bool ok = false;
    const int column = settings.value(sortColumnKey).toInt(&ok);
    // A missing, unreadable or negative column leaves the order alone. Setting the indicator emits
    // its signal, and the constructor's handler then sorts the model.
    if (ok && column >= 0 && column < m_model->columnCount())
        header()->setSortIndicator(column, settings.value(sortOrderKey).toString() == descending
                                               ? Qt::DescendingOrder
                                               : Qt::AscendingOrder);
}

void ReportView::saveSettings()
{
    // Stops the timer, so that a save made on hiding isn't repeated by the timer or the
    // destructor.
    m_saveLater.stop();
    if (m_settingsGroup.isEmpty())
        return;
    QStringList widths;
    // Taken from m_widths, since the header reads 0 for a hidden column and restoreSettings would
    // turn such a width down.
    for (const int width : std::as_const(m_widths))
        widths.append(QString::number(width));
    QSettings settings;
    settings.beginGroup(m_settingsGroup);
    settings.setValue(widthsKey, widths);
    settings.setValue(sortColumnKey, m_model->sortColumn());
    settings.setValue(sortOrderKey, m_model->sortOrder() == Qt::DescendingOrder
                                        ? descending
                                        : QStringLiteral("ascending"));
}

QAction *ReportView::addMenuAction(const QString &text, const char *name,
                                   const QKeySequence &shortcut,
                                   const std::function<void()> &triggered)
{
    auto *action = new QAction(text, this);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    // Qt then builds the context menu from the view's actions, in the order they were added.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    addAction(action);
    onMenuCommand(action, this, triggered);
    return action;
}

void ReportView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base class goes first, so the click has had its usual effect before onOpen acts.
    QTreeView::mouseDoubleClickEvent(event);
    if (onOpen)
        onOpen();
}

void ReportView::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && onOpen) {
        // Returns without the base class, so that the key has no second effect in the tree. With
        // no onOpen set, Enter is handled as in any tree view.
        onOpen();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void ReportView::hideEvent(QHideEvent *event)
{
    // The window is closing, or the program ending at once.
    if (m_saveLater.isActive())
        saveSettings();
    QTreeView::hideEvent(event);
}
