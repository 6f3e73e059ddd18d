/*
 * Disables an action or widget whose right the account lacks; one template serves both, as each
 * has setEnabled and setToolTip.
 */
#include "RightControls.h"

#include <QAction>
#include <QWidget>

namespace {

template <class Control> void offer(Control *control, Rights::Right right)
{
    // Checked once, at the call; nothing here enables the control again later.
    if (Rights::allows(right))
        return;
    control->setEnabled(false);
    control->setToolTip(Rights::whyNot(right));
}

} // namespace

void offerOnlyWith(QAction *action, Rights::Right right)
{
    offer(action, right);
}

void offerOnlyWith(QWidget *control, Rights::Right right)
{
    offer(control, right);
}
