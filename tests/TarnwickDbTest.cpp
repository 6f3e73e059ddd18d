#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include "data/Password.h"
#include "data/Connection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>


namespace {

// Every row of a query on the file, cells joined by '|'.
QStringList rows(const QString &path, const char *sql)
{
    return fileRows(path, QString::fromUtf8(sql));
}

} // namespace

TEST(TarnwickDb, InitMakesAnOpenableDatabaseWithAHashedFirstUser)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    const ToolRun run = runTool({QStringLiteral("init"), file, QStringLiteral("--user"),
                                 QStringLiteral("管理员"), QStringLiteral("--password-stdin")},
                                "Pa55 word\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    const QStringList users = rows(file, "select Name, Password from Users");
    ASSERT_EQ(users.size(), 1);
    const QString stored = users.first().section(QLatin1Char('|'), 1);
    EXPECT_TRUE(users.first().startsWith(QStringLiteral("管理员|")));
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_TRUE(verifyPassword(stored, QStringLiteral("Pa55 word")));
    EXPECT_FALSE(fileBytes(file).contains("Pa55 word"));
    for (const char *table : {"select count(*) from 房间类型", "select count(*) from 房间信息",
                              "select count(*) from 学生信息"})
        EXPECT_EQ(rows(file, table), QStringList{"0"});

    Connection connection;
    connection.setConnectionString(QStringLiteral("Data Source=") + file);
    EXPECT_TRUE(connection.open()) << connection.lastError().description.toStdString();

    const ToolRun check = runTool({QStringLiteral("check"), file});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("数据库完好")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"db.mdb"})
        << "no temporary file left";
}

TEST(TarnwickDb, NeverOverwritesAFileAndNeverTakesAPasswordItCannotAsk)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("db.mdb"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    const QString fresh = dir.filePath(QStringLiteral("new.mdb"));
    const struct
    {
        QStringList args;
        QByteArray input;
        QString file;
        int exitCode;
    } cases[] = {
        {{QStringLiteral("init"), existing, QStringLiteral("--password-stdin")},
         "pw\n",
         existing,
         1},
        {{QStringLiteral("demo"), existing}, {}, existing, 1},
        // No terminal and no --password-stdin: nothing to read a password from.
        {{QStringLiteral("init"), fresh}, "pw\npw\n", fresh, 1},
        {{QStringLiteral("init"), fresh, QStringLiteral("--password-stdin")}, "\n", fresh, 1},
        {{QStringLiteral("init"), fresh, QStringLiteral("pw")}, {}, fresh, 2},
        {{QStringLiteral("frobnicate"), fresh}, {}, fresh, 2},
    };
    for (const auto &c : cases) {
        const ToolRun run = runTool(c.args, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_FALSE(run.err.isEmpty());
    }
    EXPECT_EQ(fileBytes(existing), QByteArray("precious"));
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"db.mdb"});
}

TEST(TarnwickDb, DemoHoldsARealisticDormitoryAndPrintsThePasswordOnce)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    const ToolRun run = runTool({QStringLiteral("demo"), file});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QRegularExpressionMatch login =
        QRegularExpression(QStringLiteral("用户名 admin  口令 (\\S+)")).match(run.out);
    ASSERT_TRUE(login.hasMatch()) << run.out.toStdString();
    const QString password = login.captured(1);
    EXPECT_GE(password.size(), 12);

    const QStringList users = rows(file, "select Name, Password from Users");
    ASSERT_EQ(users.size(), 1);
    EXPECT_TRUE(verifyPassword(users.first().section(QLatin1Char('|'), 1), password));
    EXPECT_FALSE(fileBytes(file).contains(password.toUtf8()));

    const int types = rows(file, "select count(*) from 房间类型").first().toInt();
    const int rooms = rows(file, "select count(*) from 房间信息").first().toInt();
    const int students = rows(file, "select count(*) from 学生信息").first().toInt();
    EXPECT_GE(types, 3);
    EXPECT_GE(rooms, 25);
    EXPECT_LE(rooms, 40);
    EXPECT_GE(students, 80);
    EXPECT_LE(students, 130);
    EXPECT_EQ(rows(file, "select distinct 使用性别 from 房间信息 order by 1"),
              (QStringList{"女", "男"}));
    EXPECT_GT(rows(file, "select count(*) from 学生信息 where 电话 is null").first().toInt(), 0);
    EXPECT_GT(rows(file, "select count(*) from 学生信息 where 班级 is null").first().toInt(), 0);
    EXPECT_GT(rows(file, "select count(*) from 学生信息 where 班级 is not null").first().toInt(),
              students / 2);
    EXPECT_EQ(rows(file, "select count(*) from 学生信息 s join 房间信息 r on s.房间编号 = "
                         "r.房间编号 where s.性别 <> r.使用性别"),
              QStringList{"0"})
        << "every student lives in a room for their sex";
    EXPECT_EQ(rows(file, "select count(*) from (select r.房间编号 from 房间信息 r join 房间类型 t "
                         "on r.房间类型 = t.类型编号 join 学生信息 s on s.房间编号 = r.房间编号 "
                         "group by r.房间编号 having count(*) > max(t.限住人数))"),
              QStringList{"0"})
        << "no room over its capacity";
    EXPECT_EQ(runTool({QStringLiteral("check"), file}).exitCode, 0);
}

TEST(TarnwickDb, PasswdReplacesTheFirstMatchingUsersPassword)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    ASSERT_EQ(runTool({QStringLiteral("init"), file, QStringLiteral("--password-stdin")}, "first\n")
                  .exitCode,
              0);
    const ToolRun run = runTool({QStringLiteral("passwd"), file, QStringLiteral("admin"),
                                 QStringLiteral("--password-stdin")},
                                "second\r\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString stored = rows(file, "select Password from Users").first();
    EXPECT_TRUE(verifyPassword(stored, QStringLiteral("second")));
    EXPECT_FALSE(verifyPassword(stored, QStringLiteral("first")));

    const ToolRun unknown = runTool({QStringLiteral("passwd"), file, QStringLiteral("nobody"),
                                     QStringLiteral("--password-stdin")},
                                    "x\n");
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("nobody")));
    EXPECT_EQ(rows(file, "select Password from Users").first(), stored);

    const ToolRun foreign =
        runTool({QStringLiteral("passwd"), QStringLiteral(TEST_DATA_DIR "/old-format-sample.mdb"),
                 QStringLiteral("admin"), QStringLiteral("--password-stdin")},
                "x\n");
    EXPECT_EQ(foreign.exitCode, 1);
}

TEST(TarnwickDb, CheckReportsWhatIsWrongWithoutChangingTheFile)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.mdb"));
    ASSERT_EQ(runTool({QStringLiteral("init"), good, QStringLiteral("--password-stdin")}, "pw\n")
                  .exitCode,
              0);
    auto variant = [&](const QString &name, const char *sql) {
        const QString path = dir.filePath(name);
        QFile::copy(good, path);
        execOnFile(path, QString::fromUtf8(sql));
        return path;
    };
    const QString noUsersTable = variant(QStringLiteral("a.mdb"), "drop table Users");
    const QString plain = variant(QStringLiteral("b.mdb"), "update Users set Password = 'pw'");
    const QString orphan =
        variant(QStringLiteral("c.mdb"), "insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, "
                                         "日期) values (1, 'a', '男', 9, 0, 'd')");
    const QString nobody = variant(QStringLiteral("d.mdb"), "delete from Users");

    const struct
    {
        QString file;
        int exitCode;
        QString says;
    } cases[] = {
        {good, 0, QStringLiteral("数据库完好")},
        {noUsersTable, 1, QStringLiteral("缺少表 Users")},
        {plain, 0, QStringLiteral("明文")},
        {orphan, 1, QStringLiteral("学生 (学号 1) 的房间 9 在 房间信息 中不存在")},
        {nobody, 1, QStringLiteral("没有人能登录")},
        {QStringLiteral(TEST_DATA_DIR "/old-format-sample.mdb"), 1,
         QStringLiteral("不是 Tarnwick 数据库")},
        {dir.filePath(QStringLiteral("missing.mdb")), 1, QStringLiteral("找不到文件")},
    };
    for (const auto &c : cases) {
        const QByteArray before = fileBytes(c.file);
        const ToolRun run = runTool({QStringLiteral("check"), c.file});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.file.toStdString() << run.out.toStdString();
        EXPECT_TRUE((run.out + run.err).contains(c.says))
            << c.file.toStdString() << ": " << (run.out + run.err).toStdString();
        EXPECT_EQ(fileBytes(c.file), before);
    }
}
