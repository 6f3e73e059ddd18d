#pragma once

#include "Adodc.h"

#include <QString>

// The user of the last login attempt: the Name and Password (the stored string, a hash) of
// the row it found, or empty texts.
extern QString gUserName;
extern QString gPassword;

// Points a data control at db.mdb in the program's directory and opens the record source.
// False when the file cannot be opened or the source read.
bool ConnectDataControl(Adodc &control, const QString &recordSource);

// The data store's connection box, with the reason the control could not connect.
void showConnectFailed(const Adodc &control);
