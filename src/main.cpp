#include "common/ApplicationSetup.h"
#include "common/Forms.h"
#include "common/ProgramOptions.h"
#include "data/files/DatabaseLocation.h"
#include "forms/FrmFirstRun.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // The command line first: --help and --version answer on the terminal, without a screen.
    const ProgramOptions options = ProgramOptions::parse(argc, argv);
    switch (options.kind) {
    case ProgramOptions::Kind::Help:
        std::fputs(ProgramOptions::usage().toUtf8().constData(), stdout);
        return 0;
    case ProgramOptions::Kind::Version:
        std::printf("tarnwick %s\n", TARNWICK_VERSION);
        return 0;
    case ProgramOptions::Kind::Error:
        std::fprintf(stderr, "%s\n%s", options.error.toUtf8().constData(),
                     ProgramOptions::usage().toUtf8().constData());
        return 2;
    case ProgramOptions::Kind::Run:
        break;
    }
    QApplication app(argc, argv);
    setupApplication(app);
    // --database LOCATION: a file, or a PostgreSQL server for an office with several desks.
    if (!options.database.isEmpty())
        DatabaseLocation::setFromCommandLine(options.database);
    showFirstWindow();
    const int status = app.exec();
    Forms::destroyAll();
    return status;
}
