#include "ListPrint.h"

#include "ListExport.h"
#include "MenuCommand.h"
#include "data/base/Clock.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDateTime>

namespace ListPrint {

QAction *attach(QAbstractItemView *view, std::function<Heading()> heading)
{
    auto *action = new QAction(QStringLiteral("打印(&P)..."), view);
    action->setObjectName(QStringLiteral("printList"));
    action->setShortcut(QKeySequence::Print);
    action->setShortcutContext(Qt::WindowShortcut);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    view->addAction(action);
    onMenuCommand(action, view,
                  [view, heading] { document(view, heading()).preview(view->window()); });
    return action;
}

ReportDocument document(const QAbstractItemView *view, const Heading &heading)
{
    const TextTable table = ListExport::shownRows(view);
    ReportDocument printed(heading.title, Clock::now(), QStringLiteral("打印时间"));
    printed.addText(
        heading.about.isEmpty()
            ? QStringLiteral("共 %1 条记录").arg(table.rows.size())
            : QStringLiteral("%1,共 %2 条记录").arg(heading.about).arg(table.rows.size()));
    printed.addTable(table);
    return printed;
}

} // namespace ListPrint
