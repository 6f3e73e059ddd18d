#pragma once

#include <QAction>

#include <utility>

// A menu command runs once the trigger of its item has returned. A command that opens a dialog
// or a box runs that window's own loop: run inside the trigger, it would hold whatever
// triggered the item (a screen reader's action waits for its answer) until the window closed.
template <class Command>
void onMenuCommand(QAction *item, const QObject *context, Command &&command)
{
    QObject::connect(item, &QAction::triggered, context, std::forward<Command>(command),
                     Qt::QueuedConnection);
}
