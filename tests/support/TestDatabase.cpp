/*
 * Makes, inspects and takes back the databases that tests run on, either an SQLite file or a
 * PostgreSQL schema. The constructor creates and seeds the database, then points the program's
 * global state (location, session) at it; the destructor undoes this, so that state belongs to one
 * living TestDatabase at a time. Tests look at the result through connections opened for each
 * call, which see only what the program has committed. Older versions are reached by making the
 * newest one and running the statements of statementsBackTo() on it. The seeds at the end are
 * plain statement lists that run in order.
 */
#include "TestDatabase.h"

#include "data/schema/CarryOvers.h"
#include "data/schema/Schema.h"
#include "data/schema/ServerCode.h"

#include "ToolRun.h"

#include "data/base/Session.h"
#include "data/base/Text.h"
#include "data/dormitory/Rooms.h"
#include "data/dormitory/Stays.h"
#include "data/engine/Engine.h"
#include "data/engine/LockWait.h"
#include "data/engine/Recordset.h"
#include "data/files/DatabaseFile.h"
#include "data/files/DatabaseLocation.h"
#include "data/files/ProgramDirectory.h"
#include "data/store/DBCtrl.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>

// Opens the file anew for each call. Problems opening the file or preparing the query are recorded
// as test failures and give an empty list, so a caller needs no check of its own.
QStringList fileRows(const QString &path, const QString &sql, QChar separator,
                     const QString &nullText)
{
    QStringList result;
    sqlite3 *db = nullptr;
    // Read-only without the create flag: a wrong path fails here instead of leaving a new empty
    // file behind.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        // SQLite usually hands out a handle even when opening fails, so it has to be closed on
        // this path too; closing a null one does nothing.
        sqlite3_close_v2(db);
        return result;
    }
    // Waits up to two seconds for a lock that the program holds on the file before giving up.
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(db);
    } else {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList cells;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                // Byte for byte: a leading byte-order mark is part of the text.
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
                // The byte count is asked for after the text, so it is the length in UTF-8, and
                // passing it on means the text does not end at an embedded zero byte.
                cells.append(sqlite3_column_type(stmt, c) == SQLITE_NULL
                                 ? nullText
                                 : textFromUtf8(text, sqlite3_column_bytes(stmt, c)));
            }
            result.append(cells.join(separator));
        }
    }
    // After a failed prepare stmt is still null, which finalize accepts.
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    return result;
}

// quote() turns each value into a literal, so a null (NULL) differs from the text 'NULL', and 1
// from '1'. Rows are sorted by those literals, hence as text: 10 comes before 9. That order does
// not depend on how the rows are stored, so two dumps can be compared directly.
QStringList dumpAt(const QString &file, int version)
{
    QStringList dump;
    for (const Schema::Table &table : Schema::tablesAt(version)) {
        QStringList values;
        for (const QString &column : table.columnNames())
            values.append(QStringLiteral("quote(%1)").arg(quoteIdentifier(column)));
        const QString all = values.join(QStringLiteral(", "));
        dump.append(table.name);
        dump += fileRows(
            file,
            QStringLiteral("select %1 from %2 order by %1").arg(all, quoteIdentifier(table.name)));
    }
    return dump;
}

bool execOnFile(const QString &path, const QString &sql)
{
    // Opened without the create flag, so the file must exist already. sqlite3_exec runs every
    // statement in the text up to the first that fails.
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE,
                              nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_busy_timeout(db, 2000);
        char *message = nullptr;
        ok = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK;
        if (!ok)
            ADD_FAILURE() << sql.toStdString() << ": " << (message ? message : "");
        // SQLite allocates the message and the caller frees it; it stays null when nothing failed.
        sqlite3_free(message);
    } else {
        ADD_FAILURE() << "cannot open " << path.toStdString();
    }
    sqlite3_close_v2(db);
    return ok;
}

namespace {

// Read when a TestDatabase is constructed. One that exists already goes by its m_schema, so
// changing this does not affect it.
TestEngine currentEngine = TestEngine::Sqlite;

// Rows through the engine layer, on a connection of the test's own.
QStringList engineRows(const QString &location, const QString &sql, bool *ok)
{
    // The counterpart of fileRows() for a server, with the same cell format. TestDatabase::exec()
    // also comes through here and ignores the rows.
    QStringList result;
    EngineError error;
    std::shared_ptr<Engine> db = DatabaseLocation::open(location, &error);
    Recordset rows;
    *ok = db && db->execute(sql, {}, &rows, &error);
    if (!*ok) {
        ADD_FAILURE() << sql.toStdString() << ": " << error.message().toStdString();
        return result;
    }
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext()) {
        QStringList cells;
        for (int c = 0; c < rows.fieldCount(); ++c) {
            const Value value = rows.field(c);
            // Booleans become 1 and 0, as SQLite stores them, so one expected text serves both
            // engines.
            cells.append(value.isNull()                         ? QStringLiteral("NULL")
                         : value.type() == Value::Type::Boolean ? QString::number(value.toInt())
                                                                : value.toString());
        }
        result.append(cells.join(QLatin1Char('|')));
    }
    return result;
}

} // namespace

void PrintTo(TestEngine engine, std::ostream *os)
{
    *os << (engine == TestEngine::Sqlite ? "Sqlite" : "Postgres");
}

// Reads what the fixture left in its directory: conninfo holds the connection string, unavailable
// the reason why there is no server. The string is trimmed because path() appends to it, and a
// newline from the file would land in the middle.
QString testServer(QString *why)
{
    const QString directory = qEnvironmentVariable("TARNWICK_TEST_SERVER_DIR");
    const QString unavailable =
        QString::fromUtf8(fileBytes(directory + QStringLiteral("/unavailable")));
    const QString conninfo =
        QString::fromUtf8(fileBytes(directory + QStringLiteral("/conninfo"))).trimmed();
    // The first reason that applies wins. The unset directory is tested first, since both files
    // are looked up beneath it; an empty why means a server can be used.
    if (why)
        *why = directory.isEmpty()      ? QStringLiteral("TARNWICK_TEST_SERVER_DIR is not set: "
                                                              "run the tests with ctest")
               : !unavailable.isEmpty() ? unavailable.trimmed()
               : conninfo.isEmpty()     ? QStringLiteral("no server in ") + directory
                                        : QString();
    return conninfo;
}

void TestDatabase::useEngine(TestEngine engine)
{
    currentEngine = engine;
}

TestEngine TestDatabase::engine()
{
    return currentEngine;
}

// On a server m_schema has to be set before anything calls path() or onServer(), as both go by it.
// The program is pointed at the database only after it has been made and seeded.
TestDatabase::TestDatabase(const QStringList &seed)
{
    if (currentEngine == TestEngine::Postgres) {
        static int made = 0;
        // The process id keeps test programs running side by side apart, the counter the databases
        // within one: the second database of process 4321 is tw_4321_2.
        m_schema = QStringLiteral("tw_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
        EngineError failure;
        std::shared_ptr<Engine> db = DatabaseLocation::open(testServer(), &failure);
        EXPECT_TRUE(db &&
                    db->execute(QStringLiteral("create schema ") + m_schema, {}, nullptr, &failure))
            << failure.message().toStdString();
    }
    // Like a database in use, every student seeded lives in an open stay.
    const Outcome made = createDatabase(path(), [&](Engine &db, EngineError *failure) {
        // The first failing statement ends the callback with false and leaves its error in
        // failure. The update further down matters for buildingsSeed(): students 1 and 3 both live
        // in a 101, but in rooms 1 and 4, and only the student's own 房间标识 tells which.
        for (const QString &sql : seed) {
            if (!db.execute(sql, {}, nullptr, failure))
                return false;
        }
        // Each stay in its student's room, also where rooms of several buildings share the
        // number (which the link by number leaves open).
        return Schema::openStaysForEveryStudent(db, failure) &&
               db.execute(QStringLiteral("update 住宿记录 set 房间标识 = (select s.房间标识 from "
                                         "学生信息 s where s.学号 = 住宿记录.学号) where 房间标识 "
                                         "is null and 迁出日期 is null"),
                          {}, nullptr, failure);
    });
    // EXPECT rather than ASSERT, because gtest's fatal assertions return from the function and
    // cannot be used in a constructor. After a failure the remaining setup still runs.
    EXPECT_TRUE(made) << made.text.toStdString();
    if (onServer())
        DatabaseLocation::setFromCommandLine(path());
    else
        setProgramDirectory(m_dir.path());
    LockWait::beginAction();
    // Logged in as the seed's administrator; a test of another account says so.
    Session::setUser(QStringLiteral("admin"));
    Session::setRole(Session::Role::Administrator);
}

// The program is let go of its connection before the schema is dropped, since a transaction still
// open there would hold locks that the drop has to wait for. On SQLite the file goes last, when
// m_dir is destroyed after this body.
TestDatabase::~TestDatabase()
{
    Session::setUser(QString());
    Session::setRole(Session::Role::None);
    DBCtrl::CloseConn();
    setProgramDirectory(QString());
    DatabaseLocation::setFromCommandLine(QString());
    // Connects with the plain string of the server, as the constructor did to create the schema,
    // because path() leads into the schema being removed.
    if (onServer()) {
        EngineError failure;
        if (std::shared_ptr<Engine> db = DatabaseLocation::open(testServer(), &failure))
            db->execute(QStringLiteral("drop schema %1 cascade").arg(m_schema), {}, nullptr,
                        &failure);
    }
}

// The search_path makes the test's schema the current one for each connection opened with this
// string, so table names need no prefix. The suffix has the keyword=value form, so the server's
// string must have it too.
QString TestDatabase::path() const
{
    if (onServer())
        return testServer() + QStringLiteral(" options='-c search_path=%1'").arg(m_schema);
    return m_dir.filePath(QStringLiteral("db.mdb"));
}

QStringList TestDatabase::rows(const QString &sql) const
{
    if (!onServer())
        return fileRows(path(), sql);
    // Not looked at: engineRows() has already recorded a failure for the test.
    bool ok = false;
    return engineRows(path(), sql, &ok);
}

// Gives the whole first row, joined by '|' when it has several columns. No row gives an empty
// text, a null cell the text NULL.
QString TestDatabase::scalar(const QString &sql) const
{
    const QStringList all = rows(sql);
    return all.isEmpty() ? QString() : all.first();
}

// For example "3 3 0" for three students, three stays and an empty log. Comparing the text before
// and after an action shows whether it added or removed any of these rows, not whether it changed
// one.
QString TestDatabase::studentsStaysAndLog() const
{
    return scalar(
        QStringLiteral("select (select count(*) from 学生信息) || ' ' || (select "
                       "count(*) from 住宿记录) || ' ' || (select count(*) from 操作记录)"));
}

void TestDatabase::exec(const QString &sql) const
{
    if (!onServer()) {
        execOnFile(path(), sql);
        return;
    }
    bool ok = false;
    engineRows(path(), sql, &ok);
}

// What drops the server's own code (its functions, and with them its triggers and row
// security's policies) and its tables.
QStringList serverCodeDropStatements()
{
    // The '!' makes the underscore literal, so tarnwick_x matches and tarnwickx does not. Casting
    // to regprocedure writes the argument types along with the name, which tells overloads apart,
    // and current_schema() keeps the loop within this test's schema.
    QStringList sql{QStringLiteral(
        "do $$ declare f record; begin for f in select p.oid::regprocedure as code from pg_proc p "
        "where p.pronamespace = current_schema()::regnamespace and p.proname like 'tarnwick!_%' "
        "escape '!' loop execute 'drop function ' || f.code || ' cascade'; end loop; end $$")};
    // With "if exists" the list also suits a database of a version that lacks some of these
    // tables.
    for (const QString &table : ServerCode::tables())
        sql.append(QStringLiteral("drop table if exists ") + quoteIdentifier(table));
    return sql;
}

// Only builds the statements; backTo() runs them. The two engines go different ways: a file gets
// its old tables built afresh and the rows copied over, a server has its tables altered in place.
QStringList statementsBackTo(bool onServer, int version)
{
    using Schema::Table;
    QStringList sql;
    // The later tables, those that refer to others first (a result its round, a charge its
    // term): dropped last first; a later table may also be what an earlier one refers to (a
    // room's building): on a server its references go with it.
    for (const Table &table : Schema::tables()) {
        // since is the version a table came with: going back to 3 drops those of 4 and later and
        // keeps those of 3.
        if (table.since > version)
            sql.prepend(QStringLiteral("drop table %1%2")
                            .arg(quoteIdentifier(table.name),
                                 onServer ? QStringLiteral(" cascade") : QString()));
    }
    const QList<Table> &then = Schema::tablesAt(version);
    // The indexes have to go before the tables are renamed. In SQLite an index follows its renamed
    // table and keeps its own name, which would then be taken when the old version's indexes are
    // created.
    if (!onServer) {
        // A file's tables are made again as that version made them, their rows kept.
        for (const Schema::Index &index : Schema::indexes())
            sql.append(QStringLiteral("drop index if exists %1").arg(quoteIdentifier(index.name)));
        for (const Table &table : then)
            sql.append(QStringLiteral("alter table %1 rename to %2")
                           .arg(quoteIdentifier(table.name),
                                quoteIdentifier(table.name + QStringLiteral("_later"))));
        // The original names are free now that every kept table carries the suffix _later.
        sql += Schema::createStatements(Engine::Dialect::Sqlite, version);
        for (const Table &table : then) {
            QStringList columns;
            for (const QString &column : table.columnNames())
                columns.append(quoteIdentifier(column));
            // Names the columns of the old version on both sides, so values in later columns are
            // left behind and a different column order does no harm.
            sql.append(QStringLiteral("insert into %1 (%2) select %2 from %3")
                           .arg(quoteIdentifier(table.name), columns.join(QStringLiteral(", ")),
                                quoteIdentifier(table.name + QStringLiteral("_later"))));
            sql.append(QStringLiteral("drop table %1")
                           .arg(quoteIdentifier(table.name + QStringLiteral("_later"))));
        }
        return sql;
    }
    // A server's are altered back: before the server kept the rights, without its code and
    // its checks of the dates; the later columns gone (with what hangs on them), the keys and
    // references of then again, and the version of then (none for the first).
    // (Of a version that kept them, its code is installed again afterwards, as it was then.)
    sql += serverCodeDropStatements();
    if (version < Schema::serverRightsVersion) {
        for (const Table &table : then) {
            for (const Schema::Column &column : table.columns) {
                // PostgreSQL names the check of a single column table_column_check by itself, and
                // that is the name put together here. Columns without such a check pass thanks to
                // "if exists".
                if (column.kind == Schema::Kind::OptionalDate)
                    sql.append(QStringLiteral("alter table %1 drop constraint if exists %2")
                                   .arg(quoteIdentifier(table.name),
                                        quoteIdentifier(table.name + QLatin1Char('_') +
                                                        column.name + QStringLiteral("_check"))));
            }
        }
    }
    for (const Table &table : then) {
        // Every table of the old version must still be in the newest schema under the same name,
        // as the result is used without a test for null.
        const Table *newest = Schema::table(table.name);
        for (const Schema::Column &column : newest->columns) {
            // A column that the old version did not know is dropped; cascade takes the keys,
            // indexes and references built on it along.
            if (!table.column(column.name))
                sql.append(QStringLiteral("alter table %1 drop column %2 cascade")
                               .arg(quoteIdentifier(table.name), quoteIdentifier(column.name)));
        }
    }
    // Some of these may have gone already with a table or column dropped above, hence "if exists".
    for (const Schema::Index &index : Schema::indexes()) {
        if (index.since > version)
            sql.append(QStringLiteral("drop index if exists %1").arg(quoteIdentifier(index.name)));
    }
    // Those of then that a later version dropped come back.
    for (const QString &statement : Schema::createStatements(Engine::Dialect::Postgres, version)) {
        if (!statement.startsWith(QLatin1String("CREATE UNIQUE INDEX")) &&
            !statement.startsWith(QLatin1String("CREATE INDEX")))
            continue;
        // Becomes true when the newest schema still lists the index, which is then in place
        // already. Only an index missing from that list is created again.
        bool later = false;
        for (const Schema::Index &index : Schema::indexes())
            later = later || statement.contains(quoteIdentifier(index.name) + QLatin1Char(' '));
        // Turns "CREATE UNIQUE INDEX x" into "CREATE UNIQUE INDEX IF NOT EXISTS x". The copy is
        // needed because replace() changes the string it is called on.
        if (!later)
            sql.append(QString(statement).replace(QStringLiteral("INDEX "),
                                                  QStringLiteral("INDEX IF NOT EXISTS ")));
    }
    for (const Table &table : then) {
        // Applies where the key has moved to another column since. A table can have only one
        // primary key, so this must come after the column drops above, which take a later key
        // column and its constraint away.
        const Schema::Column *key = table.primaryKey();
        if (key && !Schema::table(table.name)->column(key->name)->primaryKey)
            sql.append(QStringLiteral("alter table %1 add primary key (%2)")
                           .arg(quoteIdentifier(table.name), quoteIdentifier(key->name)));
    }
    const QStringList now = Schema::referenceStatements(Engine::Dialect::Postgres);
    for (const QString &reference :
         Schema::referenceStatements(Engine::Dialect::Postgres, version)) {
        // Compared as whole statements: a reference whose text is the same in both versions was
        // never removed and is not added twice.
        if (!now.contains(reference))
            sql.append(reference);
    }
    if (version == Schema::firstVersion)
        sql.append(QStringLiteral("drop table ") + quoteIdentifier(Schema::versionTable));
    else
        sql += Schema::setVersionStatements(Engine::Dialect::Postgres, version);
    return sql;
}

QStringList firstVersionStatements(bool onServer)
{
    return statementsBackTo(onServer, Schema::firstVersion);
}

void TestDatabase::backToFirstVersion() const
{
    backTo(Schema::firstVersion);
}

// Each statement runs on a connection of its own and is committed by itself, so a failure midway
// leaves the database partly taken back, with the test marked as failed.
void TestDatabase::backTo(int version) const
{
    for (const QString &sql : statementsBackTo(onServer(), version))
        exec(sql);
    // A server of a version that kept the rights has its code as that version installed it.
    if (onServer() && version >= Schema::serverRightsVersion) {
        // Installed last, on the tables in their old shape, and within one transaction: if
        // install() fails, the commit is not sent and nothing of it stays. ASSERT_TRUE leaves only
        // this method; the calling test goes on.
        EngineError error;
        const std::shared_ptr<Engine> engine = DatabaseLocation::open(path(), &error);
        ASSERT_TRUE(engine && engine->execute(QStringLiteral("begin"), {}, nullptr, &error) &&
                    ServerCode::install(*engine, version, &error) &&
                    engine->execute(QStringLiteral("commit"), {}, nullptr, &error))
            << error.message().toStdString();
    }
}

void TestDatabase::dropServerCode() const
{
    if (!onServer())
        return;
    for (const QString &sql : serverCodeDropStatements())
        exec(sql);
}

// Prepending reverses the schema's order and leaves the version table at the end: tables A, B are
// dropped as B, A, version table. "if exists" lets it work on a database taken back to an older
// version as well.
void TestDatabase::dropTables() const
{
    dropServerCode();
    // Those that refer to others first.
    QStringList names{Schema::versionTable};
    for (const Schema::Table &table : Schema::tables())
        names.prepend(table.name);
    for (const QString &name : std::as_const(names))
        exec(QStringLiteral("drop table if exists ") + quoteIdentifier(name) +
             (onServer() ? QStringLiteral(" cascade") : QString()));
}

// Goes through the program's data store, not a connection of the test's own, so a TestDatabase has
// to be alive. Meant for seeds where a number belongs to one room; in buildingsSeed() 101 belongs
// to three.
RoomId roomNo(qint16 number)
{
    return *Rooms::numbered(number);
}

// A failed read and a name that no room has both give the empty RoomId.
RoomId roomNamed(const QString &name)
{
    const Fallible<Rooms::Room> room = Rooms::named(name);
    return room ? room->id : RoomId();
}

// Each statement refers only to rows of earlier ones. The students carry both the number and the
// identity of their room, and the two must agree: student 3 has 101 and 4, which is 101 in
// building 2. The two account statements must stay last, because bedHistorySeed() inserts before
// them.
QStringList buildingsSeed()
{
    return {
        QStringLiteral("insert into 房间类型 values (1, '四人间', 4), (2, '六人间', 6), "
                       "(5, '单人间', 1)"),
        QStringLiteral("insert into 楼栋 (楼栋标识, 楼栋名称, 楼栋性别, 备注) values (1, '1号楼', "
                       "'男', '东区'), (2, '2号楼', '女', null), (3, '学苑楼', null, null)"),
        QStringLiteral("insert into 房间信息 (房间标识, 房间编号, 房间类型, 可否入住, 使用性别, "
                       "楼栋标识, 楼层) values (1, 101, 1, true, '男', 1, 1), (2, 102, 1, true, "
                       "'男', 1, 1), (3, 201, 2, true, '男', 1, 2), (4, 101, 1, true, '女', 2, 1), "
                       "(5, 301, 5, true, '男', null, 3), (6, 101, 1, true, '男', 3, 1)"),
        QStringLiteral(
            "insert into 学生信息 (学号, 姓名, 性别, 房间编号, 房间标识, 床位, 年龄, 电话, "
            "班级, 日期) values (1, '张三', '男', 101, 1, 1, 19, '13800138000', "
            "'计算机2301班', '2024/9/1'), (2, '李四', '男', 101, 1, 3, 20, null, null, "
            "'2024/9/1'), (3, '王芳', '女', 101, 4, 1, 18, null, null, '2024/9/2'), "
            "(4, '赵六', '男', 301, 5, 1, 19, null, null, '2024/9/2')"),
        QStringLiteral("insert into \"Users\" values ('admin', 'admin')"),
        QStringLiteral("insert into 用户角色 values ('admin', '管理员')"),
    };
}

// The types and the rooms must remain the first two statements, since historySeed() takes exactly
// those. Rooms get no 房间标识 here and students name theirs by number alone, which is enough as no
// number occurs twice.
QStringList standardSeed()
{
    return {
        QStringLiteral("insert into 房间类型 values (1, '四人间', 4), (2, '六人间', 6), "
                       "(5, '单人间', 1)"),
        QStringLiteral("insert into 房间信息 (房间编号, 房间类型, 可否入住, 使用性别) values (101, "
                       "1, true, '男'), (102, 1, true, '男'), "
                       "(201, 2, true, '女'), (301, 5, false, '男')"),
        QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 电话, 班级, 日期) "
                       "values (1, '张三', '男', 101, 19, '13800138000', '计算机2301班', "
                       "'2024/9/1'), (2, '李四', '男', 101, 20, NULL, NULL, '2024/9/1'), "
                       "(3, '王芳', '女', 201, 18, '13900139000', '英语2302班', '2024/9/2')"),
        QStringLiteral("insert into \"Users\" values ('admin', 'admin')"),
        QStringLiteral("insert into 用户角色 values ('admin', '管理员')"),
    };
}

// Puts a trigger on 学生信息 that raises an error before the row goes. The number is part of its name,
// so several students can be protected in one database, but each only once.
void TestDatabase::refuseDeletingStudent(int studentNo) const
{
    if (onServer()) {
        // The function comes first because the trigger names it. Its name lacks the tarnwick_
        // prefix, so dropServerCode() leaves it in place.
        exec(QStringLiteral("create function keep%1() returns trigger language plpgsql as $$ begin "
                            "raise exception 'kept'; end $$")
                 .arg(studentNo));
        exec(QStringLiteral("create trigger keep%1 before delete on 学生信息 for each row when "
                            "(old.学号 = %1) execute function keep%1()")
                 .arg(studentNo));
    } else {
        // SQLite needs no separate function. raise(abort) undoes the failing statement but leaves
        // the transaction open with its earlier changes, whereas PostgreSQL refuses further
        // statements until a rollback.
        exec(QStringLiteral("create trigger keep%1 before delete on 学生信息 when old.学号 = %1 "
                            "begin select raise(abort, 'kept'); end")
                 .arg(studentNo));
    }
}
