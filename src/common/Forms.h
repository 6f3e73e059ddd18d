#pragma once

#include "ScreenFit.h"

#include <QCloseEvent>
#include <QHash>
#include <QPointer>
#include <QResizeEvent>
#include <QShowEvent>
#include <QWidget>

#include <functional>
#include <typeindex>

// What a window does when it is loaded and unloaded.
class FormLifecycle
{
public:
    virtual ~FormLifecycle() = default;
    virtual void formLoad() {}
    virtual void formUnload() {}
};

// Keeps each window class at most once. Asking for a window loads it hidden and runs its load
// step; showing a loaded window only raises it; unloading runs its unload step and destroys it.
// What a window opens on (which student, add or edit) is passed to its constructor when it is
// loaded; what it did comes back from showModal, or by change notices.
namespace Forms {

namespace detail {
QHash<std::type_index, QPointer<QWidget>> &loaded();
void adopt(std::type_index type, QWidget *window, FormLifecycle *lifecycle);
} // namespace detail

// Unloads a window: its unload step runs, it disappears and is destroyed. When no window is
// left on screen once the current handler has finished, the program ends.
void unload(QWidget *window);
bool isLoaded(const QWidget *window);
// Destroys every window without unload steps: the program is ending.
void destroyAll();
// Unloads every window, each with its unload step, none going back to the main menu: the
// user is leaving the desk. The caller shows the next window in the same handler.
void unloadAll();
// Whether any window of the program is on screen.
bool anyVisible();

template <class W> W *find()
{
    const auto it = detail::loaded().constFind(std::type_index(typeid(W)));
    return it == detail::loaded().constEnd() ? nullptr : static_cast<W *>(it->data());
}

template <class W> bool isLoaded()
{
    return find<W>() != nullptr;
}

// The window of the class, loaded with the arguments when it is not loaded yet (a loaded one
// is what it was opened on).
template <class W, class... Opening> W *get(Opening &&...opening)
{
    if (W *existing = find<W>())
        return existing;
    auto *window = new W(std::forward<Opening>(opening)...);
    detail::adopt(std::type_index(typeid(W)), window, window);
    return window;
}

template <class W, class... Opening> W *show(Opening &&...opening)
{
    W *window = get<W>(std::forward<Opening>(opening)...);
    if (isLoaded(window)) {
        window->show();
        window->raise();
        window->activateWindow();
    }
    return window;
}

// Shows a dialog modally; the caller goes on once it has closed, and it is unloaded then.
template <class W, class... Opening> int showModal(Opening &&...opening)
{
    W *window = get<W>(std::forward<Opening>(opening)...);
    if (!isLoaded(window))
        return 0; // its load step already closed it
    QPointer<W> guard(window);
    const int result = window->exec();
    if (guard && isLoaded(guard.data()))
        unload(guard.data());
    return result;
}

template <class W> void unload()
{
    if (W *window = find<W>())
        unload(window);
}

// The main menu, to which the windows opened from it go back. The menu's window says what it
// is once (when the window code is loaded); showing it before any did shows nothing.
void setMainMenu(std::function<void()> show);
void showMainMenu();
// The window shows the main menu again once it is unloaded (after its unload step), or no
// longer does.
void leadsBackToMenu(QWidget *window, bool leads = true);

} // namespace Forms

// Base of every window: closing it by any means unloads it; one too large for its screen is
// fitted to it when it is shown.
template <class Base> class Form : public Base, public FormLifecycle
{
public:
    using Base::Base;

protected:
    void showEvent(QShowEvent *event) override
    {
        Base::showEvent(event);
        if (!event->spontaneous()) {
            makeRoomForWrappedText(this);
            fitToScreen(this);
        }
    }
    void resizeEvent(QResizeEvent *event) override
    {
        Base::resizeEvent(event);
        refitWhenOutgrown(this);
    }
    void closeEvent(QCloseEvent *event) override
    {
        event->accept();
        if (Forms::isLoaded(this))
            Forms::unload(this);
    }
};

// Ending the program goes through one function, so that tests can see it end.
enum class ProgramEnd { AtOnce, LastWindowClosed };
// Ends the program at once: no window's unload step runs. Callers return right after it.
void endProgram(ProgramEnd how = ProgramEnd::AtOnce);
using ProgramEndHandler = std::function<void(ProgramEnd)>;
// Replaces what ending does; an empty handler restores the real end. Returns the previous one.
ProgramEndHandler setProgramEndHandler(ProgramEndHandler handler);
