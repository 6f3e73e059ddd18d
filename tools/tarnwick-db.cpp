// tarnwick-db: makes and looks after Tarnwick databases. The program itself never creates a
// file, a table or a user; this tool does.

#include "AccessReader.h"
#include "CommandLine.h"
#include "ToolOutput.h"

#include "data/accounts/Session.h"
#include "data/base/PathCheck.h"
#include "data/base/Text.h"
#include "data/files/DatabaseFile.h"
#include "export/ReplacingFile.h"

#include <sodium.h>

#include <QCoreApplication>

#include <csignal>
#include <iostream>
#include <pwd.h>
#include <unistd.h>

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

int usageError(const QString &why)
{
    err(why);
    std::cerr << usage().toStdString();
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // The import's reading child: nothing else of the tool runs in it.
    if ((argc == 4 || argc == 5) && qstrcmp(argv[1], accessReaderFlag) == 0)
        return runAccessReader(QByteArray(argv[2]).toLongLong(), argv[3],
                               argc == 5 ? argv[4] : nullptr);

    catchInterruptions();
    // An argument that is no UTF-8 would name another file once it is a text.
    for (int i = 1; i < argc; ++i) {
        if (!isUtf8Text(argv[i])) {
            QCoreApplication app(argc, argv);
            useChineseRegionalSettings();
            return usageError(notUtf8Text(argv[i]));
        }
    }
    QCoreApplication app(argc, argv);
    app.setApplicationVersion(QStringLiteral(TARNWICK_VERSION));
    useChineseRegionalSettings();
    if (sodium_init() < 0) {
        err(QStringLiteral("无法初始化 libsodium。"));
        return 1;
    }
    // What the tool records of a change is made by the account that runs it. Whoever can
    // write the file or reach the server's role can change anything in it: the tool works as
    // an administrator of the database.
    if (const passwd *account = ::getpwuid(::getuid()))
        Session::setUser(QString::fromLocal8Bit(account->pw_name));
    Session::setRole(Session::Role::Administrator);
    const Parsed parsed = parseCommandLine(app.arguments().mid(1));
    switch (parsed.kind) {
    case Parsed::Kind::Help:
        std::cout << usage().toStdString();
        return 0;
    case Parsed::Kind::Version:
        out(QStringLiteral("tarnwick-db %1").arg(app.applicationVersion()));
        return 0;
    case Parsed::Kind::Error:
        return usageError(parsed.error);
    case Parsed::Kind::Run:
        break;
    }
    return parsed.command->run(parsed.invocation);
}
