// The tests of the data layer and the database tool: no widgets, as in the tool itself.

#include "Desk.h"
#include "LockHolder.h"

#include "data/base/Text.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], lockHolderFlag) == 0)
        return holdLock(argv[2], QByteArray(argv[3]).toInt());
    if (argc >= 2 && qstrcmp(argv[1], deskFlag) == 0) {
        QCoreApplication app(argc, argv);
        useChineseRegionalSettings();
        return runDesk(app.arguments().mid(2));
    }
    // The user's own settings (a database location among them) and data are none of the tests'
    // business.
    QTemporaryDir settingsHome, dataHome;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settingsHome.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    qunsetenv("TARNWICK_DATABASE");
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    useChineseRegionalSettings();
    return RUN_ALL_TESTS();
}
