// tarnwick-db: makes and looks after Tarnwick databases. The program itself never creates a
// file, a table or a user; this tool does.

#include "AccessModule.h"
#include "AccessReader.h"
#include "CommandLine.h"
#include "ToolOutput.h"

#include "data/base/PathCheck.h"
#include "data/base/Session.h"
#include "data/base/Text.h"
#include "data/files/DatabaseFile.h"
#include "export/ReplacingFile.h"

#include <QCoreApplication>

#include <clocale>
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>
#include <pwd.h>
#include <unistd.h>

extern char **environ;

namespace {

// Interrupted (Ctrl+C, kill, a closed terminal): what the run was making goes, and the exit
// status says which signal ended it.
void interrupted(int signal)
{
    removeTemporariesNow();
    ReplacingFile::removePendingNow();
    _exit(128 + signal);
}

void catchInterruptions()
{
    struct sigaction action
    {
    };
    action.sa_handler = interrupted;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// The C library's locale from the environment, as a Qt application sets it (libpq's messages
// and the system's error texts then speak the user's language). Where the environment names
// only the plain C locale, the usual one of scripts and services, the process already is in
// it, and reading a dozen locale files at each start is skipped.
void takeLocaleFromEnvironment()
{
    for (char **entry = environ; *entry; ++entry) {
        const char *variable = *entry;
        if (std::strncmp(variable, "LC_", 3) != 0 && std::strncmp(variable, "LANG=", 5) != 0)
            continue;
        const char *value = std::strchr(variable, '=');
        if (!value)
            continue;
        ++value;
        for (const char *plain : {"", "C", "POSIX", "C.UTF-8", "C.utf8"}) {
            if (std::strcmp(value, plain) == 0) {
                value = nullptr;
                break;
            }
        }
        if (value) {
            std::setlocale(LC_ALL, "");
            return;
        }
    }
}

int usageError(const QString &why, const Command *command = nullptr)
{
    std::cerr << usageErrorText(why, command).toStdString();
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // The import's reading child: nothing else of the tool runs in it.
    if ((argc == 4 || argc == 5) && qstrcmp(argv[1], accessReaderFlag) == 0)
        return AccessModule::readInChild(QByteArray(argv[2]).toLongLong(), argv[3],
                                         argc == 5 ? argv[4] : nullptr);

    catchInterruptions();
    // Nothing of the tool but the import needs an event loop: the core application (its event
    // dispatcher, the library paths, the whole locale) is made for that command alone.
    takeLocaleFromEnvironment();
    useChineseRegionalSettings();
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        // An argument that is no UTF-8 would name another file once it is a text.
        if (!isUtf8Text(argv[i]))
            return usageError(notUtf8Text(argv[i]));
        arguments.append(QString::fromUtf8(argv[i]));
    }
    // What the tool records of a change is made by the account that runs it. Whoever can
    // write the file or reach the server's role can change anything in it: the tool works as
    // an administrator of the database.
    if (const passwd *account = ::getpwuid(::getuid()))
        Session::setUser(QString::fromLocal8Bit(account->pw_name));
    Session::setRole(Session::Role::Administrator);
    const Parsed parsed = parseCommandLine(arguments);
    switch (parsed.kind) {
    case Parsed::Kind::Help:
        std::cout << (parsed.command ? usageOf(*parsed.command) : usage()).toStdString();
        return 0;
    case Parsed::Kind::Version:
        out(QStringLiteral("tarnwick-db " TARNWICK_VERSION));
        return 0;
    case Parsed::Kind::Error:
        return usageError(parsed.error, parsed.command);
    case Parsed::Kind::Run:
        break;
    }
    std::optional<QCoreApplication> app;
    if (parsed.command->needsEventLoop)
        app.emplace(argc, argv);
    return parsed.command->run(parsed.invocation);
}
