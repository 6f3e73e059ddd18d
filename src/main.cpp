#include "common/ApplicationSetup.h"
#include "common/Forms.h"
#include "forms/frmLogin.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    setupApplication(app);
    Forms::show<frmLogin>();
    const int status = app.exec();
    Forms::destroyAll();
    return status;
}
