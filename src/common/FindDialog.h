#pragma once

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class ReportView;

// The find dialog of a list: Ctrl+F in the list's window opens it, F3 and Shift+F3 (there or
// in the dialog) go to the next and the previous row whose chosen columns contain the text,
// ignoring letter case. It only moves the selection; the list's rows stay as they are.
class FindDialog : public QDialog
{
public:
    // columns: the list's columns that are searched.
    FindDialog(ReportView *list, const QList<int> &columns, QWidget *window);

    // Shows the dialog with its text selected, ready for typing.
    void present();
    // The next, or previous, matching row becomes the selected one. A new text starts at the
    // top (or, going back, at the bottom); the same text again goes on from the selected row.
    // Without a text the dialog opens instead.
    void findNext();
    void findPrevious();

    QLabel *label() const { return m_label; }
    QLineEdit *textBox() const { return m_text; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *previousButton() const { return m_previous; }
    QPushButton *closeButton() const { return m_close; }

    static inline const QString title = QStringLiteral("查找");

protected:
    void showEvent(QShowEvent *event) override;

private:
    void find(bool forward);
    void enableButtons();
    // Moves the dialog off the found row, above or below it.
    void uncover(int row);

    ReportView *m_list;
    QList<int> m_columns;
    QString m_lastText; // the text of the last search since the list was refilled
    QLabel *m_label;
    QLineEdit *m_text;
    QPushButton *m_next, *m_previous, *m_close;
    bool m_placed = false;
};
