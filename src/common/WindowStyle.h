#pragma once

#include "ScreenFit.h"

#include <QColor>
#include <QPalette>
#include <QScreen>
#include <QWidget>

// A dialog's fixed border: a title and a close button, no minimise or maximise button.
inline void setFixedDialogFrame(QWidget *window)
{
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
}

// An ordinary window without a maximise button.
inline void setNoMaximizeFrame(QWidget *window)
{
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint);
}

// The light blue of the login and About windows.
inline void setLightBlueBackground(QWidget *window)
{
    QPalette colours = window->palette();
    colours.setColor(QPalette::Window, QColor(192, 192, 255));
    window->setPalette(colours);
    window->setAutoFillBackground(true);
}

// Centres a window on its screen, or over another window; either way its title bar and
// borders stay on the screen.
inline void centreOnScreen(QWidget *window)
{
    if (const QScreen *screen = window->screen())
        window->move(screen->availableGeometry().center() - window->frameGeometry().center() +
                     window->pos());
    keepOnScreen(window);
}

inline void centreOver(QWidget *window, const QWidget *over)
{
    if (over && over != window)
        window->move(over->frameGeometry().center() - window->frameGeometry().center() +
                     window->pos());
    keepOnScreen(window);
}

// Tab moves through the controls in this order.
inline void setTabChain(const QList<QWidget *> &controls)
{
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls.at(i - 1), controls.at(i));
}
