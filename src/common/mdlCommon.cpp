#include "mdlCommon.h"

#include "ProgramDirectory.h"

QString gUserName;
QString gPassword;

bool ConnectDataControl(Adodc &control, const QString &recordSource)
{
    // The separator always goes in, also after a directory that ends in one.
    control.connectionString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
                               programDirectory() +
                               QStringLiteral("/db.mdb;Persist Security Info=False");
    control.commandType = 8;
    control.recordSource = recordSource;
    return control.refresh();
}
