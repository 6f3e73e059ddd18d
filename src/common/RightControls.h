#pragma once

#include "data/accounts/Rights.h"

class QAction;
class QWidget;

// A command offered only to an account that may carry it out: for any other it is disabled,
// its tooltip saying why. The data library refuses it as well, whatever the window does.
void offerOnlyWith(QAction *action, Rights::Right right);
void offerOnlyWith(QWidget *control, Rights::Right right);
