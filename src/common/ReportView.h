#pragma once

#include "RecordsetModel.h"

#include <QKeySequence>
#include <QTimer>
#include <QTreeView>

#include <functional>

// A list in report mode over a RecordsetModel: column headers with widths in twips, whole-row
// selection, and a selected row whenever the list holds rows.
//
// A click on a column header sorts by it, a second one reverses, a third returns to the
// query's order; the selection follows its row.
class ReportView : public QTreeView
{
public:
    ReportView(RecordsetModel *model, const QList<int> &widthsInTwips, QWidget *parent = nullptr);
    ~ReportView() override;

    RecordsetModel *rows() const { return m_model; }
    // After every refill the first row is the selected one.
    void selectFirstRow();
    // The selected row, or -1 while the list is empty.
    int selectedRow() const;
    // In a list that lets several rows be chosen (Shift, Ctrl): the chosen rows from the top,
    // else the selected row; none while the list is empty.
    QList<int> selectedRows() const;
    // Makes a row the selected one and scrolls it into view.
    void selectRow(int row);

    // Keeps the column widths and the sort the user sets under this settings group, and
    // takes up those kept there before: also the widths kept when the list had only its first
    // columns (earlierColumnCounts), before it gained the others.
    void rememberIn(const QString &settingsGroup, const QList<int> &earlierColumnCounts = {});

    // A double-click anywhere in the list, or Enter on it.
    std::function<void()> onOpen;

    // An item of the list's context menu, with its shortcut in the list's window.
    QAction *addMenuAction(const QString &text, const char *name, const QKeySequence &shortcut,
                           const std::function<void()> &triggered);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void restoreSettings();
    void saveSettings();

    RecordsetModel *m_model;
    QString m_settingsGroup;
    QList<int> m_earlierColumnCounts;
    // Each column's width, also of one hidden now (whose section reads 0).
    QList<int> m_widths;
    // Dragging a column edge resizes it many times a second: write once it has settled.
    QTimer m_saveLater;
};
