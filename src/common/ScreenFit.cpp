/*
 * Keeps windows within the available area of their screen. fitToScreen() compares the framed size
 * with that area, moves the contents into a scroll area when they are too large, shrinks the
 * window and ends with keepOnScreen(), which only shifts it. The scroll area's object name is the
 * shared mark by which the other functions recognise a window already fitted. Separately, an event
 * filter applies keepOnScreen() to windows during the first moments after they are shown.
 */
#include "ScreenFit.h"

#include "Twips.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

const QString scrollName = QStringLiteral("screenFitScroll");

// An empty rectangle means there is no screen at all; callers take it as nothing to do.
QRect availableArea(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The title bar and borders around the client area; a common desktop's until the window
// manager has framed the window.
QMargins frameOf(const QWidget *window)
{
    // The two rectangles are equal as long as no frame is known. The fallback then gives 6 / 2 = 3
    // pixels left, right and below and 31 - 3 = 28 above, so 6 by 31 in total.
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    if (frame != client)
        return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                        frame.right() - client.right(), frame.bottom() - client.bottom());
    const int border = windowFrameWidth / 2;
    return QMargins(border, windowFrameHeight - border, border, border);
}

// Puts what the window shows into a scroll area that fills it.
void scrollContents(QWidget *window)
{
    // Already wrapped by an earlier fit: wrapping again would nest scroll areas, so a second fit
    // only resizes.
    if (window->findChild<QScrollArea *>(scrollName, Qt::FindDirectChildrenOnly))
        return;
    auto *scroll = new QScrollArea;
    scroll->setObjectName(scrollName);
    scroll->setFrameShape(QFrame::NoFrame);
    // The contents grow with the viewport and scroll only once it is smaller than their minimum
    // size.
    scroll->setWidgetResizable(true);
    if (auto *main = qobject_cast<QMainWindow *>(window)) {
        // Taken out first, since setCentralWidget() deletes the central widget it replaces.
        if (QWidget *central = main->takeCentralWidget())
            scroll->setWidget(central);
        main->setCentralWidget(scroll);
        return;
    }
    auto *content = new QWidget;
    if (QLayout *layout = window->layout()) {
        // This also leaves the window without a layout, which the new QVBoxLayout below needs: Qt
        // refuses a second one.
        content->setLayout(layout); // takes the layout from the window, with its controls
    } else {
        // Controls placed by position keep their places.
        content->setMinimumSize(window->size());
        // Without a layout nothing else tells the scroll area how much room the controls need,
        // hence the minimum size above. The list is a copy, so reparenting in the loop does not
        // disturb it.
        const auto children =
            window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget *child : children) {
            // Dialogs owned by the window stay its children; setParent() would turn them into
            // embedded controls.
            if (child->isWindow())
                continue;
            // setParent() hides a widget and moves it to the origin, so both states are saved and
            // restored. isHidden() is asked because isVisible() is false for every control while
            // the window itself is not shown.
            const bool shown = !child->isHidden();
            const QRect place = child->geometry();
            child->setParent(content);
            child->setGeometry(place);
            child->setVisible(shown);
        }
    }
    // Comes after the layout or controls are in place and before the background calls, because
    // setWidget() switches the content's background filling on.
    scroll->setWidget(content);
    // The window's own background shows through.
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto *fill = new QVBoxLayout(window);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scroll);
    scroll->show();
    // Lays the window out now instead of at the next event, so callers see final geometry.
    fill->activate();
}

} // namespace

bool fitToScreen(QWidget *window)
{
    const QRect area = availableArea(window);
    if (area.isEmpty())
        return false;
    const QMargins frame = frameOf(window);
    const QSize outer = window->size().grownBy(frame);
    const bool tooWide = outer.width() > area.width();
    const bool tooHigh = outer.height() > area.height();
    if (!tooWide && !tooHigh)
        return false;

    // Read before wrapping, while the window's own limits are untouched.
    const bool fixed = window->minimumSize() == window->maximumSize();
    scrollContents(window);
    // Room for the scroll bar across the side that does not fit, where the screen has it.
    QSize client = window->size();
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
    if (tooHigh)
        client.rwidth() += bar;
    if (tooWide)
        client.rheight() += bar;
    // With 1366x728 available, a 3 pixel border, a 28 pixel title side and a 16 pixel scroll bar,
    // an 800x760 client is too high only: it becomes 816x760, then is bounded by 1360x697 to
    // 816x697.
    client = client.boundedTo(area.size().shrunkBy(frame));
    if (fixed) {
        window->setFixedSize(client);
    } else {
        // The minimum is lowered first, since resize() cannot go below it.
        window->setMinimumSize(window->minimumSize().boundedTo(client));
        window->resize(client);
    }
    keepOnScreen(window);
    return true;
}

// Changes the height only and does not look at the screen, so it belongs before fitToScreen():
// once the contents scroll, it returns false.
bool makeRoomForWrappedText(QWidget *window)
{
    QLayout *layout = window->layout();
    if (!layout || !layout->hasHeightForWidth() ||
        window->findChild<QScrollArea *>(scrollName, Qt::FindDirectChildrenOnly))
        return false;
    const int needed = layout->totalMinimumHeightForWidth(window->width());
    if (needed <= window->height())
        return false;
    if (window->minimumSize() == window->maximumSize())
        window->setFixedHeight(needed);
    else
        window->resize(window->width(), needed);
    return true;
}

void refitWhenOutgrown(QWidget *window)
{
    if (!window->isVisible())
        return;
    const QRect area = availableArea(window);
    const QSize outer = window->size().grownBy(frameOf(window));
    if (area.isEmpty() || (outer.width() <= area.width() && outer.height() <= area.height()))
        return;
    // The window may be closed or destroyed before the timer fires. fitToScreen() measures afresh
    // then, so repeated requests do no harm: the later ones find a window that fits.
    QPointer<QWidget> guard(window);
    QTimer::singleShot(0, window, [guard] {
        if (guard && guard->isVisible())
            fitToScreen(guard);
    });
}

void keepOnScreen(QWidget *window)
{
    const QRect area = availableArea(window);
    if (area.isEmpty())
        return;
    const QRect outer = window->geometry().marginsAdded(frameOf(window));
    // Past the right or bottom edge first, so that the title bar wins when it cannot all fit.
    int dx = qMin(0, area.right() - outer.right());
    int dy = qMin(0, area.bottom() - outer.bottom());
    // For an area from 0 to 1365 and a window from 50 to 1549, the first step gives -184 and this
    // one limits it to -50, putting the left edge at 0.
    dx = qMax(dx, area.left() - outer.left());
    dy = qMax(dy, area.top() - outer.top());
    // A window already inside is not moved, so no needless Move event arises.
    if (dx != 0 || dy != 0)
        window->move(window->pos() + QPoint(dx, dy));
}

void revealInWindow(QWidget *control, const QRect &part)
{
    auto *scroll =
        control->window()->findChild<QScrollArea *>(scrollName, Qt::FindDirectChildrenOnly);
    // mapTo() needs the scrolled widget to be an ancestor of the control; controls elsewhere are
    // left alone.
    if (!scroll || !scroll->widget() || !scroll->widget()->isAncestorOf(control))
        return;
    const QRect place(control->mapTo(scroll->widget(), part.topLeft()), part.size());
    // ensureVisible() takes a point and margins around it. A part from x 100 to 139 has its centre
    // at 119 and a margin of 21, covering 98 to 140; the extra pixel absorbs the rounding.
    scroll->ensureVisible(place.center().x(), place.center().y(), place.width() / 2 + 1,
                          place.height() / 2 + 1);
}

namespace {

// A window manager places a window as it maps it, soon after the window is shown.
constexpr int placingMs = 2000;

// Holds a running timer for each window shown lately. It only observes: the filter returns false
// in every case, so events go on to their receivers.
class OnScreenKeeper : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWidget *>(watched);
        if (!window || !window->isWindow() || window->windowType() == Qt::Popup ||
            window->windowType() == Qt::ToolTip)
            return false;
        switch (event->type()) {
        case QEvent::Show: {
            QElapsedTimer shown;
            shown.start();
            // Showing a window again replaces its timer and opens a new placing period.
            m_placing.insert(window, shown);
            // Placed by the program itself, or by Qt for a window without a manager.
            QPointer<QWidget> guard(window);
            QTimer::singleShot(0, this, [guard] {
                if (guard && guard->isVisible())
                    keepOnScreen(guard);
            });
            break;
        }
        case QEvent::Move:
        case QEvent::Resize:
            // The window manager may configure a new window more than once as it places it.
            if (event->spontaneous()) {
                // Only events from the window system get here, not those of the program's own
                // moves. The first one after 2000 ms drops the entry, and from then on the user's
                // moves find nothing to correct.
                const auto it = m_placing.find(window);
                if (it != m_placing.end() && it->elapsed() < placingMs)
                    keepOnScreen(window);
                else if (it != m_placing.end())
                    m_placing.erase(it);
            }
            break;
        case QEvent::Hide:
        case QEvent::Destroy:
            // The keys are bare pointers, so an entry must not outlast its window.
            m_placing.remove(window);
            break;
        default:
            break;
        }
        return false;
    }

private:
    QHash<QWidget *, QElapsedTimer> m_placing;
};

} // namespace

// Only creates the filter, owned by the parent; it sees events once the caller installs it, on the
// application for all windows.
QObject *keepWindowsOnScreen(QObject *parent)
{
    return new OnScreenKeeper(parent);
}
