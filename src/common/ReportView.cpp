#include "ReportView.h"

#include "Twips.h"

#include <QHeaderView>
#include <QKeyEvent>

ReportView::ReportView(RecordsetModel *model, const QList<int> &widthsInTwips, QWidget *parent)
    : QTreeView(parent), m_model(model)
{
    model->setParent(this);
    setModel(model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true); // keeps a refill of many rows cheap
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    for (int i = 0; i < widthsInTwips.size(); ++i)
        header()->resizeSection(i, twips(widthsInTwips.at(i)));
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

void ReportView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeView::mouseDoubleClickEvent(event);
    if (onOpen)
        onOpen();
}

void ReportView::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && onOpen) {
        onOpen();
        return;
    }
    QTreeView::keyPressEvent(event);
}
