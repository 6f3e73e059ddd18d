#pragma once

#include "MsgBoxRecorder.h"
#include "TestDatabase.h"

#include "common/Forms.h"

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QStringList>
#include <QWidget>

// Processes what the last action left queued: deferred deletes, the check for a last window.
void settle();

// Names of the program's windows on screen, sorted.
QStringList openWindows();

// Runs the action on the next modal window to open (the dialog that the next click shows),
// from inside its own event loop. Deleting the returned watcher calls it off.
QObject *onNextModal(std::function<void(QWidget *)> action);

// Does what opens a dialog, runs the steps inside the dialog, and closes it without saving if
// the steps left it open.
template <class Dialog>
void inDialog(const std::function<void()> &open, const std::function<void(Dialog *)> &steps)
{
    bool ran = false;
    onNextModal([&](QWidget *modal) {
        ran = true;
        auto *dialog = static_cast<Dialog *>(modal);
        steps(dialog);
        if (dialog->isVisible())
            dialog->close();
    });
    open();
    settle();
    EXPECT_TRUE(ran) << "no dialog opened";
}

class QComboBox;
class QAbstractItemView;

class QFileDialog;
// Picks a file or folder in a file dialog, as the user does by typing its path.
void chooseFile(QFileDialog *dialog, const QString &path);

// Answers a save dialog: picks the file and saves, saying yes when the dialog asks whether to
// replace a file that is there. Returns the file name the dialog offered first.
QString saveAs(QWidget *dialog, const QString &path);

// A user's choice of an entry in a drop-down list.
void choose(QComboBox *list, const QString &entry);
// The entries of a drop-down list.
QStringList entries(const QComboBox *list);
// The rows of a list as the user sees them, cells joined by '|'.
QStringList listed(const QAbstractItemView *view);
// Double-clicks a row of a list.
void doubleClickRow(QAbstractItemView *view, int row);
// Clicks a row, as a user selecting it.
void clickRow(QAbstractItemView *view, int row);
// One column's texts of every row, from the top.
QStringList cells(const QAbstractItemView *view, int column);
class QTreeView;
// Clicks a column header of a list.
void clickHeader(QTreeView *view, int column);
// A key pressed in a window that is the active one, as a user at the keyboard would: it goes
// to the control with the focus, and its shortcuts and access keys work.
void pressKey(QWidget *window, int key, Qt::KeyboardModifiers modifiers = {});
// The controls the keyboard focus reaches from the first one, Tab after Tab.
QList<QWidget *> tabbing(QWidget *first, int controls);

template <class T> T *child(QWidget *window, const QString &name)
{
    T *found = window->findChild<T *>(name);
    EXPECT_NE(found, nullptr) << "no control " << name.toStdString();
    return found;
}

// A window test: its own database, every box recorded, the program's end observed instead of
// taken, and every window gone afterwards.
class FormTest : public testing::Test
{
protected:
    explicit FormTest(const QStringList &seed = standardSeed());
    ~FormTest() override;

    // Each end of the program, with the number of boxes shown before it.
    struct End
    {
        ProgramEnd how;
        int boxesBefore;
    };

    TestDatabase db;
    MsgBoxRecorder boxes;
    QList<End> ends;

private:
    ProgramEndHandler m_previousEnd;
};
