// tarnwick-db: makes and looks after Tarnwick database files. The program itself never
// creates a file, a table or a user; this tool does.

#include "AccessReader.h"
#include "DemoData.h"
#include "ImportCommand.h"
#include "PasswordInput.h"

#include "common/Password.h"
#include "data/Connection.h"
#include "data/DatabaseFile.h"
#include "data/Schema.h"
#include "data/SqliteHandle.h"

#include <sodium.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <iostream>

namespace {

const char *const usage = R"(用法 / usage:
  tarnwick-db init FILE [--user NAME] [--password-stdin]
      建立一个空的 Tarnwick 数据库和第一个用户(默认 admin)。
      Create an empty database with a first user (default: admin).
  tarnwick-db demo FILE
      建立一个演示数据库:几种房间类型、约 30 个房间、约 100 名学生,
      以及用户 admin,其随机口令只显示这一次。
      Create a demo database; the random password of "admin" is printed once.
  tarnwick-db passwd FILE USER [--password-stdin]
      为用户设置新口令(例如忘记口令时)。Set a user's password.
  tarnwick-db check FILE
      检查文件的完整性、表结构和数据。Check integrity, tables and data.
  tarnwick-db import OLD.mdb NEW [--allow-partial]
      把旧版 Access (Jet 4.0) 数据库 OLD.mdb 的房间类型、房间、学生和用户导入新数据库
      NEW;用户仍用原来的口令登录。有内容无法导入时列出各项并不建立 NEW,
      加 --allow-partial 则导入其余内容。
      Bring an old Access (Jet 4.0) file over into a new database; users keep their
      passwords. When something cannot come along, it is listed and NEW is not made,
      unless --allow-partial is given.

口令在终端上输入两次(不回显),或用 --password-stdin 从标准输入读一行;
从不从命令行读取。已存在的文件不会被覆盖。
Passwords are typed twice on the terminal, or read as one line from standard input
with --password-stdin; never from the command line. Existing files are never replaced.

退出状态 / exit status: 0 成功 success, 1 失败 failure, 2 用法错误 usage error.
)";

void out(const QString &text)
{
    std::cout << text.toStdString() << std::endl;
}

void err(const QString &text)
{
    std::cerr << text.toStdString() << std::endl;
}

int usageError(const QString &why)
{
    err(why);
    err(QStringLiteral("用 tarnwick-db --help 查看用法。"));
    return 2;
}

QString randomPassword()
{
    // No look-alike characters (0/O, 1/l/I), so that it can be typed from a printout.
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString password;
    for (int i = 0; i < 12; ++i)
        password += QLatin1Char(alphabet[randombytes_uniform(sizeof(alphabet) - 1)]);
    return password;
}

int cmdInit(const QString &path, const QString &user, bool fromStdin)
{
    if (QFileInfo::exists(path)) {
        err(QStringLiteral("文件已存在,不会覆盖: %1").arg(path));
        return 1;
    }
    if (user.isEmpty()) {
        err(QStringLiteral("用户名不能为空。"));
        return 1;
    }
    const std::optional<QString> password = readNewPassword(fromStdin);
    if (!password)
        return 1;
    const QString hash = hashPassword(*password);
    QString error;
    const bool ok = createDatabase(
        path,
        [&](sqlite3 *db, EngineError *e) {
            return sqlite::run(db,
                               QStringLiteral("insert into Users (Name, Password) values (?, ?)"),
                               {user, hash}, e);
        },
        &error);
    if (!ok) {
        err(error);
        return 1;
    }
    out(QStringLiteral("已建立数据库 %1,用户 %2。").arg(path, user));
    return 0;
}

int cmdDemo(const QString &path)
{
    if (QFileInfo::exists(path)) {
        err(QStringLiteral("文件已存在,不会覆盖: %1").arg(path));
        return 1;
    }
    const QString password = randomPassword();
    const QString hash = hashPassword(password);
    QString error;
    if (!createDatabase(
            path, [&](sqlite3 *db, EngineError *e) { return fillDemoData(db, hash, e); }, &error)) {
        err(error);
        return 1;
    }
    out(QStringLiteral("已建立演示数据库 %1。").arg(path));
    out(QStringLiteral("登录: 用户名 admin  口令 %1").arg(password));
    out(QStringLiteral("(口令只显示这一次;忘记时用 tarnwick-db passwd %1 admin 重设。)").arg(path));
    return 0;
}

// Opens a file that must be one of our databases, the way the program opens it.
bool openOurs(const QString &path, Connection *connection)
{
    if (!QFileInfo::exists(path)) {
        err(QStringLiteral("找不到文件: %1").arg(path));
        return false;
    }
    connection->setConnectionString(QStringLiteral("Data Source=") + path);
    connection->setConnectionTimeout(5);
    if (!connection->open()) {
        err(QStringLiteral("%1 不是可用的 Tarnwick 数据库: %2")
                .arg(path, connection->lastError().description));
        return false;
    }
    return true;
}

int cmdPasswd(const QString &path, const QString &user, bool fromStdin)
{
    Connection connection;
    if (!openOurs(path, &connection))
        return 1;
    Recordset users;
    if (!connection.execute(
            QStringLiteral("select rowid from Users where Name=? order by rowid limit 1"), {user},
            &users)) {
        err(connection.lastError().description);
        return 1;
    }
    if (users.recordCount() == 0) {
        err(QStringLiteral("%1 中没有用户 %2。").arg(path, user));
        return 1;
    }
    const std::optional<QString> password = readNewPassword(fromStdin);
    if (!password)
        return 1;
    // The login takes the first row of that name, so that is the row to change.
    if (!connection.execute(QStringLiteral("update Users set Password=? where rowid=") +
                                users.field(0).toString(),
                            {hashPassword(*password)})) {
        err(QStringLiteral("无法保存口令: %1").arg(connection.lastError().description));
        return 1;
    }
    out(QStringLiteral("已为用户 %1 设置新口令。").arg(user));
    return 0;
}

class Checker
{
public:
    explicit Checker(sqlite3 *db) : m_db(db) {}

    // The first column of the first row, as text; empty on failure.
    QString scalar(const QString &sql)
    {
        QString result;
        EngineError error;
        sqlite3_stmt *stmt = sqlite::prepare(m_db, sql, &error);
        if (!stmt) {
            problem(error.description);
            return result;
        }
        if (sqlite3_step(stmt) == SQLITE_ROW)
            result =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        else
            problem(sqlite::lastError(m_db).description);
        sqlite3_finalize(stmt);
        return result;
    }
    int count(const QString &sql) { return scalar(sql).toInt(); }

    void problem(const QString &text)
    {
        ++m_problems;
        out(QStringLiteral("  错误: ") + text);
    }
    void warning(const QString &text) { out(QStringLiteral("  注意: ") + text); }
    int problems() const { return m_problems; }

    void countWhere(const QString &table, const QString &condition, const QString &what,
                    bool isProblem)
    {
        const int n =
            count(QStringLiteral("select count(*) from %1 where %2").arg(table, condition));
        if (n == 0)
            return;
        const QString text = QStringLiteral("%1: %2 行%3").arg(table).arg(n).arg(what);
        isProblem ? problem(text) : warning(text);
    }

private:
    sqlite3 *m_db;
    int m_problems = 0;
};

int cmdCheck(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        err(QStringLiteral("找不到文件: %1").arg(path));
        return 1;
    }
    sqlite3 *db = nullptr;
    // Read-only: checking never changes the file.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        err(QStringLiteral("无法打开 %1: %2").arg(path, sqlite::lastError(db).description));
        sqlite3_close_v2(db);
        return 1;
    }
    out(QStringLiteral("检查 %1:").arg(path));
    Checker check(db);

    const QString integrity = check.scalar(QStringLiteral("PRAGMA integrity_check"));
    if (check.problems() > 0) {
        out(QStringLiteral("文件不是 Tarnwick 数据库(格式不对或已损坏)。"));
        sqlite3_close_v2(db);
        return 1;
    }
    if (integrity != QLatin1String("ok"))
        check.problem(QStringLiteral("文件已损坏: ") + integrity);

    QStringList missing;
    EngineError error;
    Schema::missingParts(db, &missing, &error);
    for (const QString &part : missing)
        check.problem(QStringLiteral("缺少") + part);
    if (check.count(QStringLiteral("PRAGMA application_id")) != Schema::applicationId)
        check.warning(QStringLiteral("文件不是由 tarnwick-db 建立的。"));

    if (missing.isEmpty()) {
        const QString int16 =
            QStringLiteral("typeof(%1) <> 'integer' or %1 not between -32768 and 32767");
        const struct
        {
            const char *table;
            const char *column;
        } numbers[] = {{"房间类型", "类型编号"}, {"房间类型", "限住人数"}, {"房间信息", "房间编号"},
                       {"房间信息", "房间类型"}, {"学生信息", "学号"},     {"学生信息", "房间编号"},
                       {"学生信息", "年龄"}};
        for (const auto &number : numbers) {
            const QString column = QString::fromUtf8(number.column);
            check.countWhere(QString::fromUtf8(number.table), int16.arg(column),
                             QStringLiteral("的 %1 不是 16 位整数").arg(column), true);
        }
        check.countWhere(QStringLiteral("房间信息"),
                         QStringLiteral("可否入住 is null or 可否入住 not in (0, 1)"),
                         QStringLiteral("的 可否入住 不是是/否值"), true);
        const struct
        {
            const char *table;
            const char *key;
        } keys[] = {{"房间类型", "类型编号"}, {"房间信息", "房间编号"}, {"学生信息", "学号"}};
        for (const auto &key : keys) {
            const QString table = QString::fromUtf8(key.table);
            const QString column = QString::fromUtf8(key.key);
            const int duplicates = check.count(
                QStringLiteral("select count(*) - count(distinct %1) from %2").arg(column, table));
            if (duplicates > 0)
                check.problem(
                    QStringLiteral("%1: %2 重复 %3 次").arg(table, column).arg(duplicates));
        }
        if (check.count(QStringLiteral("select count(*) from Users")) == 0)
            check.problem(QStringLiteral("Users 表中没有用户,没有人能登录。"));
        check.countWhere(
            QStringLiteral("Users"),
            QStringLiteral("Password is null or Password not like '$argon2id$%'"),
            QStringLiteral("的口令以明文保存(登录一次后自动改为散列,或用 passwd 重设)"), false);
        check.countWhere(QStringLiteral("房间信息"),
                         QStringLiteral("房间类型 not in (select 类型编号 from 房间类型)"),
                         QStringLiteral("的房间类型在 房间类型 中不存在"), false);
        check.countWhere(QStringLiteral("学生信息"),
                         QStringLiteral("房间编号 not in (select 房间编号 from 房间信息)"),
                         QStringLiteral("的房间在 房间信息 中不存在"), false);
        const int sameNames =
            check.count(QStringLiteral("select count(*) - count(distinct 类型名称) from 房间类型"));
        if (sameNames > 0)
            check.warning(QStringLiteral("房间类型: 类型名称重复 %1 次").arg(sameNames));

        for (const Schema::Table &table : Schema::tables())
            out(QStringLiteral("  %1: %2 行")
                    .arg(table.name)
                    .arg(check.count(QStringLiteral("select count(*) from ") +
                                     sqlite::quoteIdentifier(table.name))));
    }
    sqlite3_close_v2(db);
    if (check.problems() > 0) {
        out(QStringLiteral("发现 %1 个问题。").arg(check.problems()));
        return 1;
    }
    out(QStringLiteral("数据库完好。"));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The import's reading child: nothing else of the tool runs in it.
    if (argc == 3 && qstrcmp(argv[1], accessReaderFlag) == 0)
        return runAccessReader(argv[2]);

    QCoreApplication app(argc, argv);
    if (sodium_init() < 0) {
        err(QStringLiteral("无法初始化 libsodium。"));
        return 1;
    }
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usageError(QStringLiteral("缺少命令。"));
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        std::cout << usage;
        return 0;
    }

    const bool fromStdin = args.removeAll(QStringLiteral("--password-stdin")) > 0;
    const bool allowPartial = args.removeAll(QStringLiteral("--allow-partial")) > 0;
    QString user = QStringLiteral("admin");
    const int userFlag = args.indexOf(QStringLiteral("--user"));
    if (userFlag >= 0) {
        if (userFlag + 1 >= args.size())
            return usageError(QStringLiteral("--user 后面缺少用户名。"));
        user = args.at(userFlag + 1);
        args.remove(userFlag, 2);
    }
    for (const QString &arg : std::as_const(args)) {
        if (arg.startsWith(QLatin1String("--")))
            return usageError(QStringLiteral("不认识的选项: %1").arg(arg));
    }

    const QString command = args.takeFirst();
    if (allowPartial && command != QLatin1String("import"))
        return usageError(QStringLiteral("--allow-partial 只用于 import。"));
    if (command == QLatin1String("init") && args.size() == 1)
        return cmdInit(args.at(0), user, fromStdin);
    if (command == QLatin1String("demo") && args.size() == 1 && !fromStdin && userFlag < 0)
        return cmdDemo(args.at(0));
    if (command == QLatin1String("passwd") && args.size() == 2 && userFlag < 0)
        return cmdPasswd(args.at(0), args.at(1), fromStdin);
    if (command == QLatin1String("check") && args.size() == 1 && !fromStdin && userFlag < 0)
        return cmdCheck(args.at(0));
    if (command == QLatin1String("import") && args.size() == 2 && !fromStdin && userFlag < 0)
        return cmdImport(args.at(0), args.at(1), allowPartial);
    return usageError(QStringLiteral("命令或参数不对: %1").arg(app.arguments().mid(1).join(' ')));
}
