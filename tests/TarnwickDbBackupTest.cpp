// tarnwick-db backup and restore, through the real binary.

#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include "data/files/Backups.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

const QString studentsQuery =
    QStringLiteral("select 学号, 姓名, 房间编号 from 学生信息 order by 1");

// Every file under the directory, by its path below it, sorted.
QStringList filesUnder(const QString &directory, const QString &prefix = QString())
{
    QStringList found;
    const QDir top(directory);
    for (const QString &name : top.entryList(QDir::Files | QDir::Hidden | QDir::System))
        found.append(prefix + name);
    for (const QString &name : top.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        found += filesUnder(top.filePath(name), prefix + name + QLatin1Char('/'));
    found.sort();
    return found;
}

QString demoIn(const QTemporaryDir &dir)
{
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    EXPECT_EQ(runTool({QStringLiteral("demo"), file}).exitCode, 0);
    return file;
}

QStringList backupNames(const QString &database)
{
    QStringList names;
    for (const Backups::Backup &backup : Backups::list(database))
        names.append(QStringLiteral("backups/") + QFileInfo(backup.path).fileName());
    return names;
}

} // namespace

TEST(TarnwickDbBackup, BackupAndRestoreOfASoundBackup)
{
    QTemporaryDir dir;
    const QString file = demoIn(dir);
    const QStringList original = fileRows(file, studentsQuery);

    const ToolRun backup = runTool({QStringLiteral("backup"), file});
    ASSERT_EQ(backup.exitCode, 0) << backup.err.toStdString();
    const QList<Backups::Backup> made = Backups::list(file);
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(backup.out.contains(made.first().path)) << backup.out.toStdString();
    EXPECT_EQ(fileRows(made.first().path, studentsQuery), original);

    ASSERT_TRUE(execOnFile(file, QStringLiteral("delete from 学生信息 where 学号 > 23010")));
    const QStringList changed = fileRows(file, studentsQuery);
    const ToolRun restore = runTool({QStringLiteral("restore"), made.first().path, file});
    ASSERT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    EXPECT_EQ(fileRows(file, studentsQuery), original);
    EXPECT_EQ(runTool({QStringLiteral("check"), file}).exitCode, 0);

    // The database it replaced is a backup now, the newest.
    const QList<Backups::Backup> after = Backups::list(file);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(fileRows(after.first().path, studentsQuery), changed);
    EXPECT_TRUE(restore.out.contains(after.first().path)) << restore.out.toStdString();
    QStringList expected = backupNames(file) << QStringLiteral("db.mdb");
    expected.sort();
    EXPECT_EQ(filesUnder(dir.path()), expected) << "no temporary file is left";
}

TEST(TarnwickDbBackup, ADamagedOrForeignBackupIsRefusedAndTheDatabaseStaysAsItWas)
{
    QTemporaryDir dir;
    const QString file = demoIn(dir);
    QTemporaryDir sources;
    const QByteArray sound = fileBytes(file);
    // Every page after the first scrambled: the tables are named, their rows are gone.
    QByteArray scrambled = sound;
    for (qsizetype i = 4096; i < scrambled.size(); ++i)
        scrambled[i] = char((i * 7919) & 0xff);
    // An index page scrambled: the rows read well, only the integrity check finds it.
    QByteArray badIndex = sound;
    const qsizetype indexPage =
        fileRows(file, QStringLiteral("select rootpage from sqlite_schema where type = 'index' "
                                      "and tbl_name = '学生信息'"))
            .value(0)
            .toLongLong();
    ASSERT_GT(indexPage, 1);
    for (qsizetype i = (indexPage - 1) * 4096 + 8; i < indexPage * 4096; ++i)
        badIndex[i] = char((i * 31) & 0xff);
    const QString foreign = sources.filePath(QStringLiteral("foreign.mdb"));
    ASSERT_TRUE(QFile::copy(file, foreign));
    ASSERT_TRUE(execOnFile(foreign, QStringLiteral("drop table 学生信息")));
    const struct
    {
        const char *label;
        QString path;
        QByteArray bytes; // written to the path when not empty
    } cases[] = {
        {"cut short", sources.filePath(QStringLiteral("short.mdb")), sound.left(sound.size() / 2)},
        {"scrambled pages", sources.filePath(QStringLiteral("scrambled.mdb")), scrambled},
        {"a damaged index", sources.filePath(QStringLiteral("index.mdb")), badIndex},
        {"not a database", sources.filePath(QStringLiteral("text.mdb")), "just some text\n"},
        {"a database without the students' table", foreign, {}},
        {"an old Access file", QStringLiteral(TEST_DATA_DIR "/old-format-sample.mdb"), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        if (!c.bytes.isEmpty())
            ASSERT_TRUE(writeFileBytes(c.path, c.bytes));
        const ToolRun run = runTool({QStringLiteral("restore"), c.path, file});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("不是完好的 Tarnwick 数据库,没有恢复")))
            << run.err.toStdString();
        EXPECT_EQ(fileBytes(file), sound);
        EXPECT_EQ(filesUnder(dir.path()), QStringList{QStringLiteral("db.mdb")})
            << "no backup kept, no temporary file left";
    }
}

TEST(TarnwickDbBackup, ABackupIsOfOneMomentWhileAnotherProgramIsWriting)
{
    QTemporaryDir dir;
    const QString file = demoIn(dir);
    const QStringList committed = fileRows(file, studentsQuery);
    // Another program in the middle of a change it has not committed.
    sqlite3 *writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer,
                           "begin immediate; delete from 学生信息 where 学号 < 23050; "
                           "update 学生信息 set 姓名 = 'x'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const ToolRun run = runTool({QStringLiteral("backup"), file});
    sqlite3_exec(writer, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<Backups::Backup> made = Backups::list(file);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(fileRows(made.first().path, studentsQuery), committed);
    EXPECT_NE(fileRows(file, studentsQuery), committed);
}

TEST(TarnwickDbBackup, ABackupGoesToAFolderOrANewFileOfOnesChoice)
{
    QTemporaryDir dir;
    const QString file = demoIn(dir);
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath(QStringLiteral("copy.mdb"));
    ToolRun run = runTool({QStringLiteral("backup"), file, copy});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(fileRows(copy, studentsQuery), fileRows(file, studentsQuery));
    const QByteArray first = fileBytes(copy);
    run = runTool({QStringLiteral("backup"), file, copy});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("文件已存在,不会覆盖"))) << run.err.toStdString();
    EXPECT_EQ(fileBytes(copy), first);

    run = runTool({QStringLiteral("backup"), file, elsewhere.path()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList made = QDir(elsewhere.path()).entryList({QStringLiteral("db-*.mdb")});
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(fileRows(elsewhere.filePath(made.first()), studentsQuery),
              fileRows(file, studentsQuery));
    EXPECT_EQ(filesUnder(dir.path()), QStringList{QStringLiteral("db.mdb")})
        << "nothing in the database's own folder";
}

TEST(TarnwickDbBackup, AServerLocationIsToldToUsePgDumpAndPgRestore)
{
    const QString server = QStringLiteral("postgresql://desk:s3cret@server/tarnwick");
    QTemporaryDir dir;
    const QString file = demoIn(dir);
    for (const QStringList &args :
         {QStringList{QStringLiteral("backup"), server},
          QStringList{QStringLiteral("restore"), file, QStringLiteral("service=tarnwick")}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("pg_dump --format=custom")))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("pg_restore --clean --if-exists --dbname=")))
            << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("s3cret")));
    }
    EXPECT_EQ(filesUnder(dir.path()), QStringList{QStringLiteral("db.mdb")});
}
