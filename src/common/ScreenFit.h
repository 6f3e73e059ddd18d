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
class QRect;
// Scrolls a fitted window's contents so that this part of one of its controls is on screen.
void revealInWindow(QWidget *control, const QRect &part);
