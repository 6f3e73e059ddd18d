/*
 * Gives the form tests their hands and eyes: helpers that click, type and choose in widgets as a
 * user does, helpers that read back what is shown as plain strings, and the fixture that records
 * program ends. A modal dialog blocks the call that opens it, so onNextModal() has to be set up
 * before that call and then acts from within the dialog's event loop. saveAs() and choosePath()
 * are meant to be used from such an action.
 */
#include "FormTest.h"

#include "common/mdlCommon.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QTreeView>

// processEvents() by itself does not deliver deferred deletions, so they are sent explicitly.
// Handling an event can post a deletion and a deletion can post events, hence a few rounds; a
// longer chain than three would not be finished.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Windows without an object name are left out. The names are sorted because Qt lists top-level
// widgets in no fixed order.
QStringList openWindows()
{
    QStringList names;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !window->objectName().isEmpty())
            names.append(window->objectName());
    }
    names.sort();
    return names;
}

// Looks every 5 ms for a visible modal window and hands the first one to the action, once. The
// timer is returned so that a caller can drop it if no window came; after the action has run it is
// deleted, and the pointer must not be used.
QObject *onNextModal(std::function<void(QWidget *)> action)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Stopped before the action, which may open another modal window with an event loop of its
        // own; a running timer would fire there a second time.
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
    return timer;
}

void choosePath(QFileDialog *dialog, const QString &path)
{
    // The box has this name in Qt's own file dialog; a native dialog of the platform has no such
    // child. The assertion leaves only this function, so the caller goes on.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr) << "a file dialog without its file name box";
    const QFileInfo chosen(path);
    if (chosen.isDir()) {
        dialog->setDirectory(chosen.absoluteFilePath());
        name->clear();
    } else {
        dialog->setDirectory(chosen.absolutePath());
        name->setText(chosen.fileName());
    }
    // As the open or save button does.
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
}

QString saveAs(QWidget *dialog, const QString &path)
{
    auto *files = qobject_cast<QFileDialog *>(dialog);
    EXPECT_NE(files, nullptr) << "not a file dialog: " << dialog->windowTitle().toStdString();
    if (!files)
        return QString();
    // Read before choosePath() changes the selection, as this is the name the program proposed.
    const QString offered = files->selectedFiles().value(0);
    // An existing file makes the dialog ask before replacing it, inside accept(). The answer must
    // be waiting before choosePath() is called, or the test would hang on the question.
    if (QFileInfo::exists(path))
        onNextModal([](QWidget *question) {
            auto *box = qobject_cast<QMessageBox *>(question);
            EXPECT_NE(box, nullptr) << "no question before replacing the file";
            if (box)
                box->button(QMessageBox::Yes)->click();
        });
    choosePath(files, path);
    return offered;
}

void choose(QComboBox *list, const QString &entry)
{
    const int index = list->findText(entry);
    ASSERT_GE(index, 0) << "no entry " << entry.toStdString();
    list->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the user, so
    // it is emitted by hand.
    emit list->activated(index);
}

QStringList entries(const QComboBox *list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result.append(list->itemText(i));
    return result;
}

// Gives one string for each row, its cells joined by '|'. Hidden columns are skipped in tree
// views, whereas cells() reads a column whether it is shown or not.
QStringList listed(const QAbstractItemView *view)
{
    QStringList rows;
    const QAbstractItemModel *model = view->model();
    const auto *tree = qobject_cast<const QTreeView *>(view);
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (!tree || !tree->isColumnHidden(c)) // what the user sees
                cells.append(model->index(r, c).data().toString());
        }
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

static QPoint rowCentre(QAbstractItemView *view, int row)
{
    // In the second column where it is shown (the first may be narrow), else the first shown.
    int column = 1;
    if (const auto *tree = qobject_cast<QTreeView *>(view)) {
        // With column 1 hidden this tries 0, then 1 again, then 2 and so on, and stops at the
        // first that is shown.
        for (int c = 0; tree->isColumnHidden(column) && c < view->model()->columnCount(); ++c)
            column = c;
    }
    // visualRect() is in viewport coordinates, which is why the clicks go to viewport(). Nothing
    // is scrolled here, so the row must already be in view.
    return view->visualRect(view->model()->index(row, column)).center();
}

void doubleClickRow(QAbstractItemView *view, int row)
{
    // Worked out once, so that both clicks land on the same spot even if the first one changes the
    // view.
    const QPoint at = rowCentre(view, row);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

void clickRow(QAbstractItemView *view, int row)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(view, row));
}

QStringList cells(const QAbstractItemView *view, int column)
{
    QStringList texts;
    const QAbstractItemModel *model = view->model();
    for (int r = 0; r < model->rowCount(); ++r)
        texts.append(model->index(r, column).data().toString());
    return texts;
}

void clickHeader(QTreeView *view, int column)
{
    const QHeaderView *header = view->header();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// The first widget counts as one of the controls: 3 controls take two Tabs. The window is made
// active first, since otherwise there is no focus widget to send the key to.
QList<QWidget *> tabbing(QWidget *first, int controls)
{
    QApplication::setActiveWindow(first->window());
    first->setFocus(Qt::TabFocusReason);
    QList<QWidget *> reached = {QApplication::focusWidget()};
    while (reached.size() < controls) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.append(QApplication::focusWidget());
    }
    return reached;
}

FormTest::FormTest(const QStringList &seed) : db(seed)
{
    QSettings().clear(); // no widths or sorts left by an earlier test

    // Records the end instead of carrying it out, with the number of boxes shown up to then, so a
    // test can check which came first. The handler holds this fixture's address, so the destructor
    // must put the previous one back.
    m_previousEnd = setProgramEndHandler([this](ProgramEnd how) {
        ends.append({how, int(boxes.boxes.size())});
    });
}

FormTest::~FormTest()
{
    // The forms go while the handler is still in place, so an end asked for during their closing
    // is recorded too and does not stop the test program.
    Forms::destroyAll();
    settle();
    setProgramEndHandler(m_previousEnd);
    gUserName.clear();
    gPassword.clear();
}

void pressKey(QWidget *window, int key, Qt::KeyboardModifiers modifiers)
{
    QApplication::setActiveWindow(window);
    // The window's own focus child is used, and the window itself takes the key when no child has
    // had the focus.
    QWidget *focus = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(focus, Qt::Key(key), modifiers);
    settle();
}
