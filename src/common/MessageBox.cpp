#include "MessageBox.h"

#include "BusyCursor.h"
#include "data/base/Outcome.h"
#include "data/engine/LockWait.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>

namespace {

// Qt breaks lines at "\n"; a lone "\r" would show as a stray glyph.
QString shown(const QString &text)
{
    return QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// The window a box belongs over: the active one, else the program's window shown last (a
// window that has not been activated yet, as a window manager may leave the login window).
QWidget *ownerWindow()
{
    if (QWidget *active = QApplication::activeModalWidget())
        return active;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    QWidget *last = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !window->isMinimized() && !window->inherits("QMenu") &&
            window->windowType() != Qt::ToolTip)
            last = window;
    }
    return last;
}

MsgAnswer showRealBox(const MsgRequest &request)
{
    QWidget *over = const_cast<QWidget *>(request.over);
    QMessageBox box(over);
    box.setWindowTitle(request.title);
    QString text = shown(request.text);
    if (!request.lead.isEmpty())
        text = shown(request.lead) + QLatin1Char('\n') + text;
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    if (!request.more.isEmpty())
        box.setInformativeText(shown(request.more));
    if (!request.details.isEmpty())
        box.setDetailedText(request.details);
    switch (request.icon) {
    case MsgIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MsgIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    }
    if (request.buttons == MsgButtons::OkCancel) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // A box with a parent opens centred over it; one without, where the window system puts a
    // new window (a screen's corner).
    return box.exec() == QMessageBox::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
}

MsgBoxHandler &handler()
{
    static MsgBoxHandler current;
    return current;
}

} // namespace

MsgAnswer msgBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title,
                 const QString &details)
{
    return msgBox(MsgRequest{text, buttons, icon, title, details});
}

MsgAnswer msgBox(MsgRequest request)
{
    if (request.title.isEmpty())
        request.title = programTitle;
    request.over = ownerWindow();
    // A box in the middle of a long action waits for a click: no busy cursor over it.
    const bool busy = BusyCursor::active();
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    // Closing the box is no new action: what follows it in the same handler does not wait
    // again for a database that made this action wait out its time.
    const bool waitedOut = LockWait::waitedOut();
    const MsgAnswer answer = handler() ? handler()(request) : showRealBox(request);
    if (waitedOut)
        LockWait::markWaitedOut();
    if (busy)
        QGuiApplication::restoreOverrideCursor();
    return answer;
}

MsgBoxHandler setMsgBoxHandler(MsgBoxHandler replacement)
{
    MsgBoxHandler previous = std::move(handler());
    handler() = std::move(replacement);
    return previous;
}

bool told(const Outcome &outcome)
{
    if (!outcome && !outcome.told && !outcome.is(Outcome::Kind::Cancelled) &&
        !outcome.text.isEmpty())
        msgBox(outcome.text);
    return bool(outcome);
}
