#pragma once

#include "RecordsetModel.h"

#include <QTreeView>

#include <functional>

// A list in report mode over a RecordsetModel: column headers with widths in twips, whole-row
// selection, and a selected row whenever the list holds rows.
class ReportView : public QTreeView
{
public:
    ReportView(RecordsetModel *model, const QList<int> &widthsInTwips, QWidget *parent = nullptr);

    RecordsetModel *rows() const { return m_model; }
    // After every refill the first row is the selected one.
    void selectFirstRow();
    // The selected row, or -1 while the list is empty.
    int selectedRow() const;

    // A double-click anywhere in the list, or Enter on it.
    std::function<void()> onOpen;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    RecordsetModel *m_model;
};
