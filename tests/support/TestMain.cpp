#include "common/ApplicationSetup.h"

#include "LockHolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

namespace {
QtMessageHandler defaultMessages = nullptr;

// The offscreen platform says at every window what it cannot do; that is no news.
void quietMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")) ||
        message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    defaultMessages(type, context, message);
}
} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], lockHolderFlag) == 0)
        return holdLock(argv[2], QByteArray(argv[3]).toInt());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings go to a directory of this run, never to the user's own: set before anything
    // reads them.
    QTemporaryDir settingsHome;
    if (!settingsHome.isValid())
        return 2;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settingsHome.path()));
    qunsetenv("TARNWICK_DATABASE");
    defaultMessages = qInstallMessageHandler(quietMessages);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    setupApplication(app);

    // A modal window that nobody answers would hang the run: fail the test and close it.
    QPointer<QWidget> modal;
    QElapsedTimer since;
    QTimer watchdog;
    watchdog.setInterval(250);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        QWidget *current = QApplication::activeModalWidget();
        if (current != modal) {
            modal = current;
            since.start();
        } else if (current && since.elapsed() > 5000) {
            ADD_FAILURE() << "a modal window was left open: "
                          << current->windowTitle().toStdString();
            current->close();
            since.start();
        }
    });
    watchdog.start();
    return RUN_ALL_TESTS();
}
