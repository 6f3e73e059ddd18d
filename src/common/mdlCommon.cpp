/*
 * Opens a data control on the program's database, reports a failed connection and holds the login
 * globals.
 */
#include "mdlCommon.h"

#include "MessageBox.h"
#include "data/engine/ConnectionString.h"
#include "data/files/ProgramDirectory.h"
#include "data/store/DBCtrl.h"

QString gUserName;
QString gPassword;

bool ConnectDataControl(Adodc &control, const QString &recordSource)
{
    // Location and source must be set before refresh() opens them; on failure lastError() feeds
    // showConnectFailed().
    control.connectionString = ConnectionString::forLocation(programDatabase(Separator::Always));
    control.recordSource = recordSource;
    return control.refresh();
}

void showConnectFailed(const Adodc &control)
{
    msgBox(
        DBCtrl::connectFailedTextFor(programDatabase(Separator::WhenMissing), control.lastError()),
        MsgButtons::Ok, MsgIcon::None, QString(), control.lastError().reason());
}
