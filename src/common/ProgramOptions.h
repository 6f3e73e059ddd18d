#pragma once

#include <QString>
#include <QStringList>

// The program's own command line, read before anything else so that --help and --version
// answer on the terminal without a screen: --database LOCATION, the standard options of Qt
// programs (-platform NAME, -display DISPLAY, ...), which Qt takes itself, and nothing else.
struct ProgramOptions
{
    enum class Kind { Run, Help, Version, Error } kind = Kind::Run;
    QString database; // --database, empty when not given
    QString error;    // one line saying what is wrong

    static ProgramOptions parse(int argc, const char *const *argv);
    static QString usage();
};
