// Where the program's database is: the office's setting, or db.mdb beside the program; and
// which locations name a server.

#include "support/TestDatabase.h"

#include "data/DatabaseLocation.h"
#include "data/ProgramDirectory.h"

#include <gtest/gtest.h>

#include <QSettings>

TEST(DatabaseLocation, AServerIsAUriAConnectionStringOrAService)
{
    const struct
    {
        QString location;
        bool server;
    } cases[] = {
        {QStringLiteral("postgresql://server/tarnwick"), true},
        {QStringLiteral("postgres://desk@server:5433/tarnwick?sslmode=require"), true},
        {QStringLiteral("host=server dbname=tarnwick"), true},
        {QStringLiteral("  dbname = tarnwick"), true},
        {QStringLiteral("service=tarnwick"), true},
        {QStringLiteral("/srv/tarnwick/db.mdb"), false},
        {QStringLiteral("/srv/host=server/db.mdb"), false},
        {QStringLiteral("db.mdb"), false},
        {QStringLiteral("postgresql.mdb"), false},
        {QStringLiteral("notakeyword=1"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DatabaseLocation::isServer(c.location), c.server) << c.location.toStdString();
}

TEST(DatabaseLocation, APasswordInTheLocationIsRefusedAndNeverShown)
{
    const QString withPassword[] = {
        QStringLiteral("postgresql://desk:s3cret@server/tarnwick"),
        QStringLiteral("postgresql://server/tarnwick?user=desk&password=s3cret"),
        QStringLiteral("host=server password=s3cret dbname=tarnwick"),
        QStringLiteral("host=server password='s3cret and more' dbname=tarnwick"),
    };
    for (const QString &location : withPassword) {
        EXPECT_FALSE(DatabaseLocation::problem(location).isEmpty()) << location.toStdString();
        EXPECT_FALSE(DatabaseLocation::displayed(location).contains(QStringLiteral("s3cret")))
            << DatabaseLocation::displayed(location).toStdString();
    }
    for (const QString &location :
         {QStringLiteral("postgresql://desk@server/tarnwick"), QStringLiteral("service=tarnwick"),
          QStringLiteral("/srv/password=x/db.mdb")})
        EXPECT_TRUE(DatabaseLocation::problem(location).isEmpty()) << location.toStdString();
}

TEST(DatabaseLocation, TheOptionTheEnvironmentTheSettingsThenTheFileBesideTheProgram)
{
    setProgramDirectory(QStringLiteral("/opt/tarnwick"));
    EXPECT_EQ(programDatabase(Separator::WhenMissing), QStringLiteral("/opt/tarnwick/db.mdb"));

    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tarnwick"),
                       QStringLiteral("Tarnwick"));
    settings.setValue(QStringLiteral("database"), QStringLiteral("service=settings"));
    settings.sync();
    EXPECT_EQ(programDatabase(Separator::WhenMissing), QStringLiteral("service=settings"));
    qputenv("TARNWICK_DATABASE", "/srv/from-environment.mdb");
    EXPECT_EQ(programDatabase(Separator::Always), QStringLiteral("/srv/from-environment.mdb"));
    DatabaseLocation::setFromCommandLine(QStringLiteral("postgresql://server/from-option"));
    EXPECT_EQ(programDatabase(Separator::WhenMissing),
              QStringLiteral("postgresql://server/from-option"));

    DatabaseLocation::setFromCommandLine(QString());
    qunsetenv("TARNWICK_DATABASE");
    settings.remove(QStringLiteral("database"));
    settings.sync();
    EXPECT_EQ(programDatabase(Separator::Always), QStringLiteral("/opt/tarnwick/db.mdb"));
    setProgramDirectory(QString());
}
