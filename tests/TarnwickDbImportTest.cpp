// The import of old Access files, through the real tool binary, on the sample file of the old
// format and on copies of it changed in a few known bytes.

#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include "data/base/Password.h"
#include "data/base/Text.h"
#include "data/dormitory/Stays.h"
#include "data/store/Connection.h"

#include "data/schema/Schema.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <functional>

namespace {

// The columns of the first version's table, every row: what an old file's table held.
QString firstColumns(const QString &table)
{
    return QStringLiteral("select %1 from %2")
        .arg(Schema::table(table, Schema::firstVersion)->columnNames().join(QStringLiteral(", ")),
             table);
}

const QString sample = QStringLiteral(TEST_DATA_DIR "/old-format-sample.mdb");

// Every row of a query, cells joined by tabs, NULL written "\N" as in the listings.
QStringList rows(const QString &path, const QString &sql)
{
    return fileRows(path, sql, u'\t', QStringLiteral("\\N"));
}

QStringList listing(const QString &table)
{
    const QString text = QString::fromUtf8(
        fileBytes(QStringLiteral(TEST_DATA_DIR "/old-format-sample.%1.tsv").arg(table)));
    return text.split(u'\n', Qt::SkipEmptyParts);
}

// Sorted and joined, so that a difference reads as text.
std::string sorted(QStringList list)
{
    list.sort();
    return list.join(u'\n').toStdString();
}

std::string joined(const QStringList &list)
{
    return list.join(u'\n').toStdString();
}

// The files in a directory, hidden ones too: a temporary file left behind shows here.
QStringList filesIn(const QString &directory)
{
    return QDir(directory).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A copy of the sample with the only occurrence of some bytes replaced by as many others.
QString patchedCopy(const QString &path, const QByteArray &from, const QByteArray &to)
{
    QByteArray bytes = fileBytes(sample);
    EXPECT_EQ(from.size(), to.size());
    EXPECT_EQ(bytes.count(from), 1) << "the sample no longer holds the bytes to change once";
    bytes.replace(from, to);
    EXPECT_TRUE(writeFileBytes(path, bytes));
    return path;
}

QByteArray utf16(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

QByteArray storedDouble(double value)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

} // namespace

TEST(TarnwickDbImport, BringsEveryRowOverAsTheOldFileHoldsIt)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("db.mdb"));
    const ToolRun run = runTool({QStringLiteral("import"), sample, target});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("学生信息: 3 行"))) << run.out.toStdString();
    EXPECT_EQ(joined(filesIn(dir.path())), "db.mdb") << "no temporary file left";

    for (const char *table : {"房间类型", "房间信息"})
        EXPECT_EQ(sorted(rows(target, firstColumns(QString::fromUtf8(table)))),
                  sorted(listing(QString::fromUtf8(table))))
            << table;

    // The move-in date as a move-in writes it, whatever time of day the old file had.
    QStringList students;
    for (const QString &line : listing(QStringLiteral("学生信息"))) {
        QStringList cells = line.split(u'\t');
        cells.last() = shortDateText(
            QDateTime::fromString(cells.last(), QStringLiteral("yyyy-MM-dd HH:mm:ss")).date());
        students.append(cells.join(u'\t'));
    }
    EXPECT_EQ(
        sorted(rows(target, QStringLiteral("select 学号, 姓名, 性别, 房间编号, 年龄, 电话, 班级, "
                                           "日期 from 学生信息"))),
        sorted(students));
    // Each student imported lives in a stay from that date.
    QStringList stays;
    for (const QString &line :
         rows(target, QStringLiteral("select 学号, 房间编号, 日期 from 学生信息"))) {
        QStringList cells = line.split(u'\t');
        cells.last() = Stays::isoText(Stays::readDate(cells.last()));
        stays.append(cells.join(u'\t'));
    }
    EXPECT_EQ(sorted(rows(target, QStringLiteral("select 学号, 房间编号, 入住日期 from 住宿记录 "
                                                 "where 迁出日期 is null"))),
              sorted(stays));

    // Users in their old order (the login takes the first of a name), each logging in with
    // the old password through the login's own check, none of it kept in the clear.
    const QStringList oldUsers = listing(QStringLiteral("Users"));
    const QStringList users = rows(target, QStringLiteral("select Name, Password from Users"));
    ASSERT_EQ(users.size(), oldUsers.size());
    const QByteArray bytes = fileBytes(target);
    for (int i = 0; i < users.size(); ++i) {
        const QString name = oldUsers.at(i).section(u'\t', 0, 0);
        const QString password = oldUsers.at(i).section(u'\t', 1);
        const QString stored = users.at(i).section(u'\t', 1);
        EXPECT_EQ(users.at(i).section(u'\t', 0, 0), name);
        EXPECT_TRUE(isPasswordHash(stored)) << stored.toStdString();
        EXPECT_TRUE(verifyPassword(stored, password)) << name.toStdString();
        EXPECT_FALSE(verifyPassword(stored, password + u'x'));
        if (password != name) { // "admin" is also the user's name, which is kept
            EXPECT_FALSE(bytes.contains(password.toUtf8())) << name.toStdString();
        }
    }

    // Nobody loses a right: every user brought over is an administrator.
    EXPECT_EQ(rows(target, QStringLiteral("select count(*) from 用户角色 where 角色 = '管理员'")),
              QStringList{QString::number(users.size())});

    Connection connection;
    connection.setConnectionString(QStringLiteral("Data Source=") + target);
    EXPECT_TRUE(connection.open()) << connection.lastError().description.toStdString();
    const ToolRun check = runTool({QStringLiteral("check"), target});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
}

TEST(TarnwickDbImport, NeverReplacesAnExistingFile)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("db.mdb"));
    ASSERT_TRUE(writeFileBytes(existing, "precious"));
    const ToolRun run = runTool({QStringLiteral("import"), sample, existing});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("文件已存在,不会覆盖"))) << run.err.toStdString();
    EXPECT_EQ(fileBytes(existing), QByteArray("precious"));
    EXPECT_EQ(joined(filesIn(dir.path())), "db.mdb");
}

TEST(TarnwickDbImport, ADamagedOrForeignFileFailsCleanlyNamingIt)
{
    const QByteArray good = fileBytes(sample);
    ASSERT_GT(good.size(), 8 * 4096);
    constexpr int page = 4096;
    // Every byte of the page that holds these bytes inverted.
    auto invertPageHolding = [&](const QByteArray &bytes) {
        const qsizetype at = good.indexOf(bytes);
        EXPECT_GE(at, 0);
        QByteArray damaged = good;
        for (qsizetype i = at / page * page; i < (at / page + 1) * page; ++i)
            damaged[i] = char(~damaged[i]);
        return damaged;
    };
    // One byte of the page that holds these bytes set.
    auto setByteOfPageHolding = [&](const QByteArray &bytes, int offset, char value) {
        const qsizetype at = good.indexOf(bytes);
        EXPECT_GE(at, 0);
        QByteArray damaged = good;
        damaged[at / page * page + offset] = value;
        return damaged;
    };
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.db"));
    ASSERT_EQ(runTool({QStringLiteral("init"), ours, QStringLiteral("--password-stdin")}, "pw\n")
                  .exitCode,
              0);

    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"cut in half", good.left(good.size() / 2)},
        {"cut after the first page", good.left(page)},
        {"empty", QByteArray()},
        {"first page inverted", invertPageHolding(QByteArray("Standard Jet DB"))},
        // The page of the students' rows, and the one describing their table.
        {"rows inverted", invertPageHolding(utf16(QStringLiteral("张三")))},
        {"table definition inverted", invertPageHolding(utf16(QStringLiteral("电话")))},
        // Where the Users table keeps its map of pages: libmdb 1.0 dereferences a wild
        // pointer on this one, and the reading process dies of it.
        {"a page map pointer wrong",
         setByteOfPageHolding(utf16(QStringLiteral("Password")), 0x37, char(0xc0))},
        {"a Tarnwick database", fileBytes(ours)},
        {"text", QByteArray("学号,姓名\n1,张三\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = dir.filePath(QStringLiteral("old.mdb"));
        const QString target = dir.filePath(QStringLiteral("new.mdb"));
        ASSERT_TRUE(writeFileBytes(source, c.bytes));
        const ToolRun run = runTool({QStringLiteral("import"), source, target});
        EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(source)) << run.err.toStdString();
        EXPECT_EQ(joined(filesIn(dir.path())), "old.mdb\nours.db")
            << "neither the new file nor a temporary one";
        EXPECT_EQ(fileBytes(source), c.bytes);
    }
}

// Copies of the sample with a few bytes changed: what the import brings over, what it names
// as left out, and that it makes the file only when all came along or --allow-partial says so.
TEST(TarnwickDbImport, LeavesOutWhatDoesNotFitOnlyWhenAllowed)
{
    const struct
    {
        const char *name;
        QByteArray from, to;
        QStringList leftOut;
        QString query;
        QStringList expected;
    } cases[] = {
        // Two BMP characters replaced by one outside it, the same four bytes.
        {"a name outside the Basic Multilingual Plane",
         utf16(QStringLiteral("张三")),
         utf16(QStringLiteral("\U00020BB7")),
         {},
         QStringLiteral("select 姓名 from 学生信息 where 学号 = 1"),
         {QStringLiteral("\U00020BB7")}},
        // Table names are kept once, in the catalog; renamed, the table is not ours.
        {"a table missing",
         utf16(QStringLiteral("房间信息")),
         utf16(QStringLiteral("Room")),
         {QStringLiteral("缺少表 房间信息"),
          QStringLiteral("表 Room 不属于 Tarnwick,未导入(3 行)")},
         QStringLiteral("select (select count(*) from 房间信息), (select count(*) from 学生信息)"),
         {QStringLiteral("0\t3")}},
        // Student 1's move-in day (2020-09-01) moved past the year 9999.
        {"a date that does not fit",
         storedDouble(44075.0),
         storedDouble(1.0e7),
         {QStringLiteral("学生信息 第 1 行 (学号 1): 日期 不是有效的日期")},
         QStringLiteral("select 学号 from 学生信息 order by 学号"),
         {QStringLiteral("2"), QStringLiteral("32767")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString source = patchedCopy(dir.filePath(QStringLiteral("old.mdb")), c.from, c.to);
        const QString target = dir.filePath(QStringLiteral("new.mdb"));
        const QStringList plain = {QStringLiteral("import"), source, target};
        if (!c.leftOut.isEmpty()) {
            const ToolRun refused = runTool(plain);
            EXPECT_EQ(refused.exitCode, 1);
            for (const QString &item : c.leftOut)
                EXPECT_TRUE(refused.out.contains(item)) << refused.out.toStdString();
            EXPECT_TRUE(refused.err.contains(QStringLiteral("--allow-partial")));
            EXPECT_EQ(joined(filesIn(dir.path())), "old.mdb");
        }
        const ToolRun run =
            runTool(c.leftOut.isEmpty() ? plain : plain + QStringList{"--allow-partial"});
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        for (const QString &item : c.leftOut)
            EXPECT_TRUE(run.out.contains(item)) << run.out.toStdString();
        EXPECT_EQ(c.leftOut.isEmpty(), !run.out.contains(QStringLiteral("未导入的内容")));
        EXPECT_EQ(joined(rows(target, c.query)), joined(c.expected));
    }
}

TEST(TarnwickDbImport, ATableThatCrashesTheReaderLosesThatTableOnly)
{
    // The page that describes the students' table, with its map of pages pointing nowhere:
    // libmdb 1.0 dies reading that table's rows.
    QByteArray bytes = fileBytes(sample);
    const qsizetype at = bytes.indexOf(utf16(QStringLiteral("电话")));
    ASSERT_GE(at, 0);
    bytes[at / 4096 * 4096 + 0x37] = char(0xc0);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("old.mdb"));
    ASSERT_TRUE(writeFileBytes(source, bytes));
    const QString target = dir.filePath(QStringLiteral("db.mdb"));
    const QString named =
        QStringLiteral("表 学生信息 无法读取(读取时出错中止,文件可能已损坏),其 3 行都未导入");

    const ToolRun refused = runTool({QStringLiteral("import"), source, target});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.contains(named)) << refused.out.toStdString();
    EXPECT_EQ(joined(filesIn(dir.path())), "old.mdb");

    const ToolRun partial =
        runTool({QStringLiteral("import"), source, target, QStringLiteral("--allow-partial")});
    EXPECT_EQ(partial.exitCode, 0) << partial.err.toStdString();
    EXPECT_TRUE(partial.out.contains(named)) << partial.out.toStdString();
    for (const char *table : {"房间类型", "房间信息"})
        EXPECT_EQ(sorted(rows(target, firstColumns(QString::fromUtf8(table)))),
                  sorted(listing(QString::fromUtf8(table))))
            << table;
    EXPECT_EQ(rows(target, QStringLiteral("select count(*) from 学生信息")), QStringList{"0"});
    EXPECT_EQ(rows(target, QStringLiteral("select count(*) from Users")), QStringList{"2"});
}

TEST(TarnwickDbImport, MoveInDatesHaveOneFormWhateverTheShellsLocale)
{
    QStringList first;
    for (const QString &locale :
         {QStringLiteral("C"), QStringLiteral("en_US.UTF-8"), QStringLiteral("zh_CN.UTF-8")}) {
        SCOPED_TRACE(locale.toStdString());
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("db.mdb"));
        const ToolRun run =
            runTool({QStringLiteral("import"), sample, target}, {}, withLocale(locale));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList dates =
            rows(target, QStringLiteral("select 日期 from 学生信息 order by 学号"));
        ASSERT_EQ(dates.size(), 3);
        for (const QString &date : dates)
            EXPECT_TRUE(
                QRegularExpression(QStringLiteral("^[1-9][0-9]{3}/[1-9][0-9]?/[1-9][0-9]?$"))
                    .match(date)
                    .hasMatch())
                << date.toStdString();
        if (first.isEmpty())
            first = dates;
        EXPECT_EQ(dates, first);
    }
}
