/*
 * Keeps the registry of loaded windows and ends the program. Two tables are filled and emptied
 * together: loaded() finds a window by its class, lifecycles() gives its load and unload steps and
 * tells whether it is still loaded. adopt() enters a window and unload() takes it out, while
 * endProgram() hands over to a handler if one is set.
 */
#include "Forms.h"

#include <QApplication>
#include <QTimer>

namespace Forms {

namespace detail {

QHash<std::type_index, QPointer<QWidget>> &loaded()
{
    // A QPointer turns null when its window is deleted elsewhere, but the entry stays, so loops
    // must check it.
    static QHash<std::type_index, QPointer<QWidget>> windows;
    return windows;
}

QHash<const QWidget *, FormLifecycle *> &lifecycles()
{
    static QHash<const QWidget *, FormLifecycle *> all;
    return all;
}

void adopt(std::type_index type, QWidget *window, FormLifecycle *lifecycle)
{
    // Entered before the load step, so that formLoad() can already unload the window.
    loaded().insert(type, window);
    lifecycles().insert(window, lifecycle);
    lifecycle->formLoad();
}

} // namespace detail

bool isLoaded(const QWidget *window)
{
    return window && detail::lifecycles().contains(window);
}

bool anyVisible()
{
    for (const QPointer<QWidget> &window : std::as_const(detail::loaded())) {
        if (window && window->isVisible())
            return true;
    }
    return false;
}

void unload(QWidget *window)
{
    FormLifecycle *lifecycle = detail::lifecycles().value(window);
    if (!lifecycle)
        return;
    // Forget it first, so that its unload step (or anything after) loads a fresh one.
    detail::lifecycles().remove(window);
    for (auto it = detail::loaded().begin(); it != detail::loaded().end(); ++it) {
        if (it.value() == window) {
            detail::loaded().erase(it);
            break;
        }
    }
    lifecycle->formUnload();
    window->hide();
    // Deletion waits for the event loop, since one of the window's own handlers may still be
    // running.
    window->deleteLater();
    // The handler that unloaded it may show another window: judge once it has finished.
    QTimer::singleShot(0, qApp, [] {
        if (!anyVisible())
            endProgram(ProgramEnd::LastWindowClosed);
    });
}

void destroyAll()
{
    // Loops over a copy with both tables already empty, so that destructors can't disturb the
    // loop.
    const auto windows = detail::loaded();
    detail::loaded().clear();
    detail::lifecycles().clear();
    for (const QPointer<QWidget> &window : windows)
        delete window.data();
}

} // namespace Forms

namespace {
ProgramEndHandler &endHandler()
{
    static ProgramEndHandler handler;
    return handler;
}
} // namespace

void endProgram(ProgramEnd how)
{
    if (endHandler()) {
        endHandler()(how);
        return;
    }
    for (const QPointer<QWidget> &window : std::as_const(Forms::detail::loaded())) {
        if (window)
            window->hide();
    }
    QCoreApplication::exit(0);
}

ProgramEndHandler setProgramEndHandler(ProgramEndHandler handler)
{
    ProgramEndHandler previous = std::move(endHandler());
    endHandler() = std::move(handler);
    return previous;
}
