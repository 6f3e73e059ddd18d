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

MsgAnswer showRealBox(const MsgRequest &request)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(request.title);
    // Qt breaks lines at "\n"; a lone "\r" would show as a stray glyph.
    box.setText(QString(request.text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    box.setTextFormat(Qt::PlainText);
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
    const MsgRequest request{text, buttons, icon, title.isEmpty() ? programTitle : title, details};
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
