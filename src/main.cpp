#include "common/ApplicationSetup.h"
#include "common/Forms.h"
#include "common/ProgramOptions.h"
#include "data/files/DatabaseLocation.h"
#include "forms/FrmFirstRun.h"

#include <QApplication>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <thread>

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
    // Reading fontconfig's configuration and font list is a third of the start, and nothing
    // needs it until the first font is set up: it runs while the application connects to the
    // screen.
    std::thread fonts([] { FcInit(); });
    QApplication app(argc, argv);
    fonts.join();
    setupApplication(app);
    // --database LOCATION: a file, or a PostgreSQL server for an office with several desks.
    if (!options.database.isEmpty())
        DatabaseLocation::setFromCommandLine(options.database);
    showFirstWindow();
    const int status = app.exec();
    Forms::destroyAll();
    return status;
}
