#pragma once

class QWidget;

// A window larger than its screen's available area (a small laptop screen, a large scale
// factor) is shrunk to that area, its contents scrolling, so that its title bar and every
// control can be reached. Windows that fit keep their size and place. Returns whether it was
// shrunk.
bool fitToScreen(QWidget *window);
// Moves a window, title bar and borders included, inside its screen's available area where it
// reaches past it.
void keepOnScreen(QWidget *window);
// A window whose layout holds text that wraps (a long note) as tall as that text needs at
// the window's width, so that it squeezes none of its controls; false when it was already.
bool makeRoomForWrappedText(QWidget *window);
// A window that has grown past its screen while shown (a chart or a list shown in it) is
// fitted to the screen again, once the growing has settled.
void refitWhenOutgrown(QWidget *window);
class QRect;
// Scrolls a fitted window's contents so that this part of one of its controls is on screen.
void revealInWindow(QWidget *control, const QRect &part);

class QObject;
// Watches every window the program shows: where the window manager first places one so that
// part of it is off the screen (a main window opened again, placed by the system), it is
// moved wholly onto it. A window the user moves later is left where the user put it.
QObject *keepWindowsOnScreen(QObject *parent);
