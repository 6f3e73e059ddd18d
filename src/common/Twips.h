#pragma once

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

// Window layouts are given in twips: 1440 twips are one logical inch.
inline int twips(double value)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return qRound(value * dpi / 1440.0);
}

// Places a control at a position in twips. A size, when given, is kept unless the control's
// text needs more room with the fonts at hand.
inline void placeTwips(QWidget *widget, int left, int top, int width = 0, int height = 0)
{
    const QSize hint = widget->sizeHint();
    const int w = width > 0 ? qMax(twips(width), hint.width()) : hint.width();
    const int h = height > 0 ? qMax(twips(height), hint.height()) : hint.height();
    widget->setGeometry(twips(left), twips(top), w, h);
}

// The title bar and borders of a common desktop, for a window not framed yet.
constexpr int windowFrameWidth = 6;
constexpr int windowFrameHeight = 31;

// A command button placed in twips; Enter presses it only where the window makes it the
// default.
inline QPushButton *placedButton(QWidget *parent, const char *name, const QString &text, int left,
                                 int top, int width, int height)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    placeTwips(button, left, top, width, height);
    return button;
}

// The client size of a window whose outer size the layout gives in twips.
inline QSize clientSizeTwips(int outerWidth, int outerHeight)
{
    return QSize(twips(outerWidth) - windowFrameWidth, twips(outerHeight) - windowFrameHeight);
}

// Sizes a window of placed controls from its outer size in twips, grown where the controls
// need more room.
inline void sizeWindowTwips(QWidget *window, int outerWidth, int outerHeight)
{
    const QRect used = window->childrenRect();
    window->resize(clientSizeTwips(outerWidth, outerHeight)
                       .expandedTo(QSize(used.right() + 8, used.bottom() + 8)));
}
