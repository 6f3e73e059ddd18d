#include "MessageBox.h"

#include "BusyCursor.h"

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

MsgAnswer msgBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title)
{
    const MsgRequest request{text, buttons, icon, title.isEmpty() ? programTitle : title};
    // A box in the middle of a long action waits for a click: no busy cursor over it.
    const bool busy = BusyCursor::active();
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    const auto restore = qScopeGuard([busy] {
        if (busy)
            QGuiApplication::restoreOverrideCursor();
    });
    if (handler())
        return handler()(request);
    return showRealBox(request);
}

MsgBoxHandler setMsgBoxHandler(MsgBoxHandler replacement)
{
    MsgBoxHandler previous = std::move(handler());
    handler() = std::move(replacement);
    return previous;
}
