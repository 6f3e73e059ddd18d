// The lists' export item, which every list window has from the start: the saving itself is
// in the reports module, loaded when the item is first used.

#include "ListExport.h"
#include "ReportsModule.h"

#include <QAbstractItemView>
#include <QAction>

namespace ListExport {

QAction *attach(QAbstractItemView *view, const QString &fileStem, Qt::ShortcutContext context)
{
    auto *action = new QAction(QStringLiteral("导出为电子表格(&E)..."), view);
    action->setObjectName(QStringLiteral("exportList"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    action->setShortcutContext(context);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    view->addAction(action);
    QObject::connect(action, &QAction::triggered, view, [view, fileStem] {
        if (const ReportsModule::Table *reports = ReportsModule::table())
            reports->exportList(view, fileStem);
    });
    return action;
}

} // namespace ListExport
