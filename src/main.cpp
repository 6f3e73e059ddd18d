#include "common/ApplicationSetup.h"
#include "common/Forms.h"
#include "data/DatabaseLocation.h"
#include "forms/frmLogin.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    setupApplication(app);
    // --database LOCATION: a file, or a PostgreSQL server for an office with several desks.
    QCommandLineParser options;
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("数据库的位置:文件或 PostgreSQL 服务器。"),
                                      QStringLiteral("LOCATION"));
    options.addOption(database);
    options.parse(app.arguments());
    if (options.isSet(database))
        DatabaseLocation::setFromCommandLine(options.value(database));
    Forms::show<frmLogin>();
    const int status = app.exec();
    Forms::destroyAll();
    return status;
}
