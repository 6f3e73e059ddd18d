// Where the program's database is: the office's setting, or db.mdb beside the program; and
// which locations name a server.

#include "support/TestDatabase.h"

#include "data/base/PathCheck.h"
#include "data/engine/ServerAdvice.h"
#include "data/files/DatabaseFile.h"
#include "data/files/DatabaseLocation.h"
#include "data/files/ProgramDirectory.h"
#include "data/store/Connection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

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
        QStringLiteral("postgresql://desk:s3cret@%2Fvar%2Frun%2Fpostgresql/tarnwick"),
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

TEST(DatabaseLocation, ALocationIsShownAsWrittenAlsoWithASocketForItsHost)
{
    for (const QString &location :
         {QStringLiteral("postgresql://desk@%2Fvar%2Frun%2Fpostgresql/tarnwick"),
          QStringLiteral("postgresql:///tarnwick?host=/var/run/postgresql"),
          QStringLiteral("postgres://desk@server:5433/tarnwick?sslmode=require"),
          QStringLiteral("host=/var/run/postgresql dbname=tarnwick"),
          QStringLiteral("/srv/宿舍/db.mdb")})
        EXPECT_EQ(DatabaseLocation::displayed(location), location);
    EXPECT_EQ(DatabaseLocation::displayed(
                  QStringLiteral("postgresql://desk:s3cret@%2Fvar%2Frun%2Fpostgresql/tarnwick")),
              QStringLiteral("postgresql://desk:***@%2Fvar%2Frun%2Fpostgresql/tarnwick"));
    EXPECT_EQ(DatabaseLocation::displayed(
                  QStringLiteral("postgresql://server/tarnwick?user=desk&password=s3cret")),
              QStringLiteral("postgresql://server/tarnwick?user=desk&password=***"));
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

TEST(DatabaseLocation, AnInstalledProgramLooksInTheUsersDataDirectoryAfterTheSetting)
{
    // XDG_DATA_HOME points at a directory of the run (the test's main sets it).
    const QString userDatabase =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/Tarnwick/Tarnwick/db.mdb");
    QTemporaryDir own;
    QTemporaryDir readOnly;
    QFile::setPermissions(readOnly.path(), QFile::ReadOwner | QFile::ExeOwner);
    struct Case
    {
        QString directory;
        bool installed;
    };
    QList<Case> cases = {
        {QStringLiteral("/usr/bin"), true},
        {QStringLiteral("/usr/local/bin"), true},
        {own.path(), false},
        {QStringLiteral("/opt/tarnwick-not-there"), false},
    };
    // Root writes any directory; for others an unwritable one is a system prefix.
    if (::geteuid() != 0)
        cases.append({readOnly.path(), true});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.directory.toStdString());
        setProgramDirectory(c.directory);
        EXPECT_EQ(isInstalledProgram(), c.installed);
        EXPECT_EQ(programDatabase(Separator::WhenMissing),
                  c.installed ? userDatabase : c.directory + QStringLiteral("/db.mdb"));
        EXPECT_EQ(programHasNoDatabase(), c.installed);

        qputenv("TARNWICK_DATABASE", "/srv/from-environment.mdb");
        EXPECT_EQ(programDatabase(Separator::Always), QStringLiteral("/srv/from-environment.mdb"));
        EXPECT_FALSE(programHasNoDatabase()) << "the office's setting is the database";
        qunsetenv("TARNWICK_DATABASE");
    }
    setProgramDirectory(QStringLiteral("/usr/bin"));
    QDir().mkpath(QFileInfo(userDatabase).absolutePath());
    ASSERT_TRUE(QFile(userDatabase).open(QIODevice::WriteOnly));
    EXPECT_FALSE(programHasNoDatabase());
    QFile::remove(userDatabase);
    setProgramDirectory(QString());
    QFile::setPermissions(readOnly.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(DatabaseLocation, ANameThatIsNoTextOrTooLongIsSaidToBeSo)
{
    QTemporaryDir dir;
    const struct
    {
        QString path;
        const char *says;
    } cases[] = {
        {dir.filePath(QString(300, QLatin1Char('a'))), "名字太长(300 个字节)"},
        {dir.filePath(QStringList(30, QString(200, QLatin1Char('d'))).join(QLatin1Char('/'))),
         "路径太长"},
        {dir.filePath(QStringLiteral("bad") + QChar::ReplacementCharacter + QStringLiteral(".mdb")),
         "不是有效的 UTF-8 文字"},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(usableFile(c.path).text.contains(QString::fromUtf8(c.says)))
            << usableFile(c.path).text.toStdString();
        EngineError error;
        EXPECT_EQ(openDatabase(c.path, &error), nullptr);
        EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.says)))
            << error.message().toStdString();
    }
    EXPECT_TRUE(usablePath(dir.filePath(QStringLiteral("db.mdb")), addedBesideDatabase));
    EXPECT_TRUE(usablePath(dir.filePath(QString(200, QLatin1Char('a'))), addedBesideDatabase)
                    .text.contains(QStringLiteral("还要在它后面加上最多 64 个字节")));
}

// libpq tells what went wrong in English: the program says first, in Chinese, what to do about
// it, and keeps libpq's words after that.
TEST(DatabaseLocation, AServerThatCannotBeConnectedToIsToldWhatToDoThenInLibpqsWords)
{
    const struct
    {
        const char *libpq;
        const char *advice; // the start of what to do; empty for none
    } cases[] = {
        {"fe_sendauth: no password supplied", "服务器要求口令,但没有找到这个连接的口令"},
        {"connection to server on socket \"/run/postgresql/.s.PGSQL.5432\" failed: FATAL:  "
         "password authentication failed for user \"desk\"",
         "服务器不接受这个口令"},
        {"connection to server at \"db\" (10.0.0.5), port 5432 failed: FATAL:  no pg_hba.conf "
         "entry for host \"10.0.0.9\", user \"desk\", database \"tarnwick\", no encryption",
         "服务器不允许从这台电脑"},
        {"definition of service \"office\" not found", "找不到这个服务"},
        {"connection to server on socket \"/tmp/.s.PGSQL.5432\" failed: FATAL:  database "
         "\"tarnwik\" does not exist",
         "服务器上没有这个数据库"},
        {"connection to server on socket \"/tmp/.s.PGSQL.5432\" failed: FATAL:  role \"desk\" "
         "does not exist",
         "服务器上没有这个用户"},
        {"connection to server on socket \"/tmp/x/.s.PGSQL.5432\" failed: No such file or "
         "directory\n\tIs the server running locally and accepting connections on that socket?",
         "连不上数据库服务器"},
        {"could not translate host name \"dbserver\" to address: Name or service not known",
         "连不上数据库服务器"},
        {"SSL SYSCALL error: EOF detected", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.libpq);
        const QString libpq = QString::fromUtf8(c.libpq);
        const QString told = ServerAdvice::connectionFailure(libpq);
        if (*c.advice == 0) {
            EXPECT_TRUE(ServerAdvice::forConnection(libpq).isEmpty());
            EXPECT_EQ(told, libpq);
            continue;
        }
        EXPECT_TRUE(told.startsWith(QString::fromUtf8(c.advice))) << told.toStdString();
        EXPECT_TRUE(told.endsWith(QStringLiteral("\nlibpq: ") + libpq)) << told.toStdString();
    }
    EXPECT_TRUE(ServerAdvice::forConnection(QStringLiteral("fe_sendauth: no password supplied"))
                    .contains(QStringLiteral("~/.pgpass")));
    EXPECT_TRUE(ServerAdvice::forConnection(QStringLiteral("fe_sendauth: no password supplied"))
                    .contains(QStringLiteral("pg_service.conf")));
}
