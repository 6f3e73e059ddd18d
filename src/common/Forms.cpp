#include "Forms.h"

#include <QApplication>
#include <QSet>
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

QSet<const QWidget *> &backToMenu()
{
    static QSet<const QWidget *> windows;
    return windows;
}

std::function<void()> &mainMenu()
{
    static std::function<void()> show;
    return show;
}

// Whether a window of the program is on screen once the handler that hid one has finished,
// judged once however many windows went.
void judgeTheEndSoon()
{
    static bool pending = false;
    if (std::exchange(pending, true))
        return;
    QTimer::singleShot(0, qApp, [] {
        pending = false;
        if (!anyVisible())
            endProgram(ProgramEnd::LastWindowClosed);
    });
}

// However a window of the program goes (unloaded, or closed or hidden by the window system
// before its unload step ran), the program ends when none is left on screen.
class WindowWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType() &&
            lifecycles().contains(static_cast<QWidget *>(watched)))
            judgeTheEndSoon();
        return false;
    }
};

void adopt(std::type_index type, QWidget *window, FormLifecycle *lifecycle)
{
    static const bool watching = [] {
        qApp->installEventFilter(new WindowWatcher(qApp));
        return true;
    }();
    (void)watching;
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
    // A box or a dialog of its own (a print preview) keeps the program too.
    const auto windows = QApplication::topLevelWidgets();
    for (const QWidget *window : windows) {
        if (window->isVisible() && !window->isHidden() &&
            !(window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip ||
              window->windowType() == Qt::SplashScreen || window->windowType() == Qt::Desktop))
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
    window->deleteLater();
    if (detail::backToMenu().remove(window))
        showMainMenu();
    // The handler that unloaded it may show another window: judge once it has finished.
    detail::judgeTheEndSoon();
}

void setMainMenu(std::function<void()> show)
{
    detail::mainMenu() = std::move(show);
}

void showMainMenu()
{
    if (detail::mainMenu())
        detail::mainMenu()();
}

void leadsBackToMenu(QWidget *window, bool leads)
{
    if (leads)
        detail::backToMenu().insert(window);
    else
        detail::backToMenu().remove(window);
}

void unloadAll()
{
    detail::backToMenu().clear();
    // Each unload step may unload others: take them one at a time.
    while (!detail::loaded().isEmpty()) {
        const QPointer<QWidget> window = detail::loaded().begin().value();
        if (!window || !isLoaded(window.data())) {
            detail::loaded().erase(detail::loaded().begin());
            continue;
        }
        unload(window.data());
    }
}

void destroyAll()
{
    const auto windows = detail::loaded();
    detail::loaded().clear();
    detail::lifecycles().clear();
    detail::backToMenu().clear();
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
