/*
 * Checks the way from a path to rows: the connection string that carries the path, the opening
 * that refuses foreign or altered files, and the snapshots, cursors and bound values that
 * statements work with. Tests that hold for both engines are TEST_P on Connections and run once on
 * each; the plain ones deal with strings, values and database files. Where a statement changes
 * data, the result is read back through the TestDatabase and not through the connection under
 * test. Each test makes the databases it needs, so none relies on another having run.
 */
#include "support/EngineTest.h"
#include "support/LockHolder.h"
#include "support/TestDatabase.h"

#include "data/engine/ConnectionString.h"
#include "data/engine/Engine.h"
#include "data/engine/LockWait.h"
#include "data/engine/Recordset.h"
#include "data/store/Connection.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QString connectionStringFor(const QString &path)
{
    return ConnectionString::forLocation(path);
}

// Leaves the state and the last error in the connection, where the caller looks at them after a
// refusal. A time-out set beforehand is not touched here.
bool openOn(Connection &connection, const QString &path)
{
    connection.setConnectionString(connectionStringFor(path));
    return connection.open();
}

// A file that is missing or cannot be read gives an empty array, the same as an empty file does.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE can only be used in such a function. A failure here ends the
// helper, not the test that called it. The file is closed, and its bytes written out, when the
// helper returns.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// What a connection does on either engine.
class Connections : public EngineTest
{
};

} // namespace

// The TEST_P bodies below run only for the engines supplied here.
RUN_ON_EACH_ENGINE(Connections);

// The key is found whatever its case, a quoted value ends at its closing quote with a doubled
// quote inside standing for one, and a path that begins with two slashes keeps both.
TEST(Connection, DataSourceIsReadFromTheConnectionString)
{
    const struct
    {
        QString text;
        // Empty where the string names no data source.
        QString expected;
    } cases[] = {
        {connectionStringFor(QStringLiteral("/opt/tarnwick/db.mdb")),
         QStringLiteral("/opt/tarnwick/db.mdb")},
        {QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/opt/tarnwick/db.mdb;Persist "
                        "Security Info=False"),
         QStringLiteral("/opt/tarnwick/db.mdb")},
        {connectionStringFor(QStringLiteral("//db.mdb")), QStringLiteral("//db.mdb")},
        {QStringLiteral("data source=/x/db.mdb"), QStringLiteral("/x/db.mdb")},
        {QStringLiteral("Data Source='/it''s/db.mdb';Mode=Read"), QStringLiteral("/it's/db.mdb")},
        {QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0"), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ConnectionString::dataSource(c.text), c.expected) << c.text.toStdString();
}

// Characters that have a meaning in a connection string must lose it inside a path. Read
// carelessly, the second path would end at its first semicolon and the string would then name
// another file.
TEST(Connection, EveryPathComesBackOutOfItsConnectionStringExactly)
{
    const QString paths[] = {
        QStringLiteral("/home/a;b/db.mdb"),
        QStringLiteral("/srv/x;Data Source=/tmp/evil.mdb;/db.mdb"),
        QStringLiteral("/srv/Mode=Share Deny Write;Password=x/db.mdb"),
        QStringLiteral("/srv/a=b/db.mdb"),
        QStringLiteral("/srv/\"quoted\";/db.mdb"),
        QStringLiteral("'/srv/starts with a quote/db.mdb"),
        QStringLiteral(" /srv/spaces at the ends "),
        QStringLiteral("/srv/宿舍;\"'=/db.mdb"),
    };
    for (const QString &path : paths)
        EXPECT_EQ(ConnectionString::dataSource(ConnectionString::forLocation(path)), path)
            << ConnectionString::forLocation(path).toStdString();
    // A plain path keeps the form the program has always written.
    EXPECT_EQ(ConnectionString::forLocation(QStringLiteral("/opt/t/db.mdb")),
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/opt/t/db.mdb;"
                             "Persist Security Info=False"));
}

// Each file fails for a reason of its own, and the refusal must leave it byte for byte as it was.
TEST(Connection, OpeningRefusesEveryFileThatIsNotOneOfOurDatabases)
{
    QTemporaryDir dir;
    // This sample is opened where it lies and not as a copy, so the comparison of bytes also
    // guards the test data.
    const QString access = QStringLiteral(TEST_DATA_DIR "/old-format-sample.mdb");
    const QString text = dir.filePath(QStringLiteral("text.mdb"));
    writeFile(text, "Name,Password\nadmin,admin\n");
    // SQLite by itself takes a file of no bytes for a new database, so the refusal has to come
    // from the program's own check.
    const QString empty = dir.filePath(QStringLiteral("empty.mdb"));
    writeFile(empty, QByteArray());
    const QString damaged = dir.filePath(QStringLiteral("damaged.mdb"));
    {
        TestDatabase db(standardSeed());
        // Bytes 0 to 99 are SQLite's file header and stay as they are; 100 to 4095 are
        // overwritten, so the file still looks like a database until its schema is read.
        QByteArray bytes = contents(db.path());
        // Keep the header's magic but wreck the page that holds the schema.
        for (int i = 100; i < 4096 && i < bytes.size(); ++i)
            bytes[i] = char(0xA5);
        writeFile(damaged, bytes);
    }
    // Sound as a file, but without the table Users.
    const QString threeTables = dir.filePath(QStringLiteral("three.mdb"));
    {
        TestDatabase db;
        db.exec(QStringLiteral("drop table Users"));
        QFile::copy(db.path(), threeTables);
    }
    // Never created: SQLite's default on opening a missing file is to make one.
    const QString missing = dir.filePath(QStringLiteral("missing.mdb"));
    // Code the database would run on our rows: a trigger wiping the users at the first
    // change, a view.
    const QString trigger = dir.filePath(QStringLiteral("trigger.mdb"));
    const QString view = dir.filePath(QStringLiteral("view.mdb"));
    {
        TestDatabase db(standardSeed());
        QFile::copy(db.path(), trigger);
        QFile::copy(db.path(), view);
    }
    // Trigger and view are added to copies of a good database, so nothing else can be the cause of
    // the refusal. If either statement failed, the copy would be a database that may be opened,
    // hence the ASSERT.
    ASSERT_TRUE(execOnFile(trigger, QStringLiteral("create trigger wipe after update on Users "
                                                   "begin delete from Users; end")));
    ASSERT_TRUE(execOnFile(view, QStringLiteral("create view names as select Name from Users")));

    for (const QString &path :
         {access, text, empty, damaged, threeTables, missing, trigger, view}) {
        const QByteArray before = contents(path);
        // A new connection for each path, so that no state or error is left from the one before.
        Connection connection;
        EXPECT_FALSE(openOn(connection, path)) << path.toStdString();
        EXPECT_EQ(connection.state(), Connection::Closed);
        EXPECT_NE(connection.lastError().number, 0);
        EXPECT_FALSE(connection.lastError().description.isEmpty());
        // Closing a connection that never opened must do no harm, and it comes before the
        // comparison so that anything written on closing would be seen.
        connection.close();
        EXPECT_EQ(contents(path), before) << "changed by opening: " << path.toStdString();
    }
    // The comparison above cannot tell a missing file from a newly made empty one, so this is
    // asked separately.
    EXPECT_FALSE(QFile::exists(missing)) << "opening created the file";
}

TEST_P(Connections, QueriesGiveATypedSnapshotThatLaterStatementsLeaveAlone)
{
    TestDatabase db(standardSeed());
    Connection connection;
    ASSERT_TRUE(openOn(connection, db.path()));
    EXPECT_EQ(connection.state(), Connection::Open);

    Recordset rs;
    // Both tables have a 房间编号; the column is selected with its table's name but found in the
    // snapshot by the bare one.
    ASSERT_TRUE(connection.execute(
        QStringLiteral(
            "select 学号, 姓名, 电话, 学生信息.房间编号, 可否入住 from 学生信息, 房间信息 "
            "where 学生信息.房间编号 = 房间信息.房间编号 order by 学号"),
        {}, &rs));
    EXPECT_EQ(rs.state(), Recordset::Open);
    ASSERT_EQ(rs.recordCount(), 3);
    EXPECT_FALSE(rs.isEof());

    EXPECT_EQ(rs.field(QStringLiteral("学号")).type(), Value::Type::Integer);
    EXPECT_EQ(rs.field(QStringLiteral("学号")).toInt(), 1);
    EXPECT_EQ(rs.field(QStringLiteral("姓名")).type(), Value::Type::Text);
    EXPECT_EQ(rs.field(QStringLiteral("姓名")).toString(), QStringLiteral("张三"));
    EXPECT_EQ(rs.field(QStringLiteral("房间编号")).toInt(), 101);
    EXPECT_EQ(rs.field(QStringLiteral("可否入住")).type(), Value::Type::Boolean);
    EXPECT_EQ(rs.field(QStringLiteral("可否入住")).toString(), QStringLiteral("True"));
    // The second student has no telephone: the field is Null, and its text is empty.
    rs.moveNext();
    EXPECT_TRUE(rs.field(QStringLiteral("电话")).isNull());
    EXPECT_EQ(rs.field(QStringLiteral("电话")).toString(), QString());

    // The snapshot keeps its rows while the table changes underneath.
    ASSERT_TRUE(connection.execute(QStringLiteral("delete from 学生信息")));
    // The three rows were read before the delete, so walking them again from the first must still
    // count three.
    rs.moveFirst();
    int walked = 0;
    for (; !rs.isEof(); rs.moveNext())
        ++walked;
    EXPECT_EQ(walked, 3);
    EXPECT_EQ(rs.recordCount(), 3);
    // Reading a field past the end gives Null instead of failing.
    EXPECT_TRUE(rs.field(QStringLiteral("学号")).isNull()) << "past the last row";

    Recordset none;
    ASSERT_TRUE(connection.execute(QStringLiteral("select * from 学生信息"), {}, &none));
    // A query without rows still succeeds and is at its end from the start.
    EXPECT_EQ(none.recordCount(), 0);
    EXPECT_TRUE(none.isEof());

    ASSERT_TRUE(
        connection.execute(QStringLiteral("select * from 房间信息 where 房间编号 = 301"), {}, &rs));
    // rs stood past its last row; running a statement into it again replaces the rows and puts it
    // on the first.
    EXPECT_EQ(rs.field(QStringLiteral("可否入住")).toString(), QStringLiteral("False"));
}

// A snapshot's memory is used again once every copy of it is gone, and never before: each of
// the snapshots that follow one another holds its own rows, whatever their sizes.
TEST_P(Connections, SnapshotsThatFollowOneAnotherEachHoldTheirOwnRows)
{
    TestDatabase db(standardSeed());
    Connection connection;
    ASSERT_TRUE(openOn(connection, db.path()));
    // Large enough for their memory to be kept for the next.
    const auto rows = [&](int count, const QString &prefix) {
        // Makes rows without any table: the number i, the prefix followed by i, and a Null. The
        // count is bound as a qint16, so it must not go over 32767.
        Recordset rs;
        EXPECT_TRUE(connection.execute(
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where "
                           "i < ?) select i, ? || i as t, null as z from n order by i"),
            {qint16(count), prefix}, &rs));
        return rs;
    };
    // Looks at every 997th row and the last one, which for 20000 rows means rows 0, 997 and so on
    // to 19940, then 19999. The count must be at least 1, since the last row is read in any case.
    const auto holds = [](const Recordset &rs, int count, const QString &prefix) {
        if (rs.recordCount() != count)
            return false;
        for (int row = 0; row < count; row += 997) {
            if (rs.value(row, 0).toInt() != row + 1 ||
                rs.value(row, 1).toString() != prefix + QString::number(row + 1) ||
                !rs.value(row, 2).isNull())
                return false;
        }
        return rs.value(count - 1, 1).toString() == prefix + QString::number(count);
    };
    Recordset kept;
    {
        Recordset first = rows(20000, QStringLiteral("第一"));
        // From here the rows belong to two recordsets, and the end of first at the closing brace
        // must not free them while kept still has them.
        kept = first;
    }
    // A prefix of another length, so that rows written over those of kept would show in its texts.
    const Recordset second = rows(20000, QStringLiteral("第二批的"));
    EXPECT_TRUE(holds(kept, 20000, QStringLiteral("第一"))) << "a copy's rows were reused";
    EXPECT_TRUE(holds(second, 20000, QStringLiteral("第二批的")));
    // The last copy of the first snapshot goes, and only now may its memory be used again.
    kept = Recordset();
    // More rows than the snapshot just dropped, fewer, as many, and a handful, while second stays
    // alive throughout and must not change.
    for (const int count : {30000, 5000, 20000, 12}) {
        const Recordset next = rows(count, QStringLiteral("行"));
        EXPECT_TRUE(holds(next, count, QStringLiteral("行"))) << count;
        EXPECT_TRUE(holds(second, 20000, QStringLiteral("第二批的")));
    }
}

// A value's text: a number's stays as long as the value, a temporary's is handed over.
TEST(Connection, AValuesTextIsItsFormAsTheListsShowIt)
{
    const Value number = Value::integer(-32768);
    // The reference points into number and stays valid as long as it does, which the comparison of
    // addresses below relies on.
    const QString &text = number.toString();
    EXPECT_EQ(text, QStringLiteral("-32768"));
    EXPECT_EQ(&number.toString(), &text) << "made once";
    EXPECT_EQ(number, Value::integer(-32768)) << "its text changes nothing it compares by";
    EXPECT_EQ(Value(true).toString(), QStringLiteral("True"));
    EXPECT_EQ(Value(false).toString(), QStringLiteral("False"));
    // The text of Null is a null string, not merely an empty one.
    EXPECT_TRUE(Value().toString().isNull());
    Value name(QStringLiteral("张三"));
    // The text is moved out of name, which is not used after this.
    EXPECT_EQ(std::move(name).toString(), QStringLiteral("张三"));
    EXPECT_EQ(Value(QStringLiteral("12")).toInt(), 12);
}

// A cursor reads the rows a snapshot holds, typed alike, one at a time; one given up before
// its end leaves the connection to the next statement, and a failure is told.
TEST_P(Connections, ACursorReadsTheRowsOfTheSnapshotOneAtATime)
{
    TestDatabase db(standardSeed());
    EngineError error;
    // Works on the engine directly, beneath Connection, and so gets its errors through the
    // EngineError passed in.
    const std::shared_ptr<Engine> engine = openDatabase(db.path(), &error);
    ASSERT_NE(engine, nullptr) << error.message().toStdString();
    const QString sql = QStringLiteral(
        "select 学号, 姓名, 电话, 学生信息.房间编号, 可否入住 from 学生信息, 房间信息 where "
        "学生信息.房间编号 = 房间信息.房间编号 and 学号 >= ? order by 学号");
    Recordset snapshot;
    ASSERT_TRUE(engine->execute(sql, {Value(qint16(1))}, &snapshot, &error));
    // With a single row, a cursor given up after its first would have nothing left unread.
    ASSERT_GT(snapshot.recordCount(), 1);
    std::unique_ptr<Cursor> cursor = engine->query(sql, {Value(qint16(1))}, &error);
    ASSERT_NE(cursor, nullptr) << error.message().toStdString();
    // The column names must be there before next() is called for the first time.
    EXPECT_EQ(cursor->names(), snapshot.fieldNames()) << "known before the first row";
    int row = 0;
    while (cursor->next()) {
        ASSERT_EQ(cursor->names(), snapshot.fieldNames());
        for (int c = 0; c < cursor->columnCount(); ++c) {
            SCOPED_TRACE(c);
            EXPECT_EQ(cursor->type(c), snapshot.typeAt(row, c));
            EXPECT_EQ(cursor->value(c), snapshot.value(row, c));
            // appendText adds to what the array holds, so each column starts with two empty ones.
            QByteArray text, expected;
            cursor->appendText(c, &text);
            snapshot.appendText(row, c, &expected);
            EXPECT_EQ(text, expected);
        }
        ++row;
    }
    // next() returns false both at the end and on a failure; failed() tells the two apart.
    EXPECT_FALSE(cursor->failed()) << cursor->error().message().toStdString();
    EXPECT_EQ(row, snapshot.recordCount());
    EXPECT_FALSE(cursor->next());

    // Given up after its first row, inside a transaction too.
    ASSERT_TRUE(engine->execute(QStringLiteral("begin"), {}, nullptr, &error));
    cursor = engine->query(sql, {Value(qint16(1))}, &error);
    ASSERT_TRUE(cursor && cursor->next());
    // Dropped with rows still unread. The count that follows must run on the same connection, and
    // the commit shows that the transaction was not spoiled.
    cursor.reset();
    Recordset count;
    ASSERT_TRUE(
        engine->execute(QStringLiteral("select count(*) from 学生信息"), {}, &count, &error))
        << error.message().toStdString();
    EXPECT_EQ(count.value(0, 0).toInt(), 3);
    EXPECT_TRUE(engine->execute(QStringLiteral("commit"), {}, nullptr, &error))
        << error.message().toStdString();

    // A statement that cannot run, and one that fails as its rows are read.
    EXPECT_EQ(engine->query(QStringLiteral("select nothing from nowhere"), {}, &error), nullptr);
    EXPECT_TRUE(bool(error));
    // Student 1 gives 1 / -1, student 2 divides by zero. An engine may report that at once by
    // returning no cursor or only while rows are read, so both ways are accepted.
    cursor = engine->query(QStringLiteral("select 1 / (学号 - 2) from 学生信息 order by 学号"), {},
                           &error);
    if (cursor) {
        while (cursor->next()) {
        }
        // SQLite gives Null for a division by zero; the server fails it.
        EXPECT_EQ(cursor->failed(), onServer());
    }
}

TEST_P(Connections, BoundTextRoundTripsExactly)
{
    TestDatabase db(standardSeed());
    Connection connection;
    ASSERT_TRUE(openOn(connection, db.path()));
    const QString texts[] = {
        QStringLiteral("O'Brien \"Bob\", 王"),
        QStringLiteral("'; drop table 学生信息; --"),
        QStringLiteral("  两端有空格  "),
        QStringLiteral("𠀀𝄞 outside the BMP"),
        QString(),
        // A byte-order mark is a character like any other: at the start, twice, in the middle.
        QStringLiteral("\uFEFF名字"),
        QStringLiteral("\uFEFF\uFEFF双"),
        QStringLiteral("中\uFEFF间"),
        QStringLiteral("\uFEFF"),
    };
    // Raised before each insert, so the nine texts get the numbers 101 to 109, clear of the seeded
    // students 1 to 3.
    qint16 number = 100;
    for (const QString &text : texts) {
        ++number;
        ASSERT_TRUE(connection.execute(
            QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 日期) values "
                           "(?, ?, '男', 101, ?, '2024/9/1')"),
            {Value(number), Value(text), Value(qint16(-32768))}));
        Recordset rs;
        // The text is bound a second time to find its row, so storing and comparing must treat it
        // alike; exactly one match also shows that texts differing only in a byte-order mark stay
        // apart.
        ASSERT_TRUE(connection.execute(
            QStringLiteral("select 姓名, 年龄 from 学生信息 where 姓名 = ?"), {Value(text)}, &rs));
        ASSERT_EQ(rs.recordCount(), 1) << text.toStdString();
        EXPECT_EQ(rs.field(QStringLiteral("姓名")).toString(), text);
        EXPECT_EQ(rs.field(QStringLiteral("年龄")).toInt(), -32768);
    }
    // Three seeded students and the nine added here; the text that looks like a drop statement was
    // only stored.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息")), QStringLiteral("12"));
    const QString bytes = onServer()
                              ? QStringLiteral("select encode(convert_to(姓名, 'UTF8'), 'hex')")
                              : QStringLiteral("select hex(姓名)");
    // Number 106 is the sixth text. EFBBBF is the byte-order mark in UTF-8, E5908D is 名 and E5AD97
    // is 字. A mark lost on the way in would be missing from these bytes. The server writes hex in
    // small letters, hence toUpper().
    EXPECT_EQ(db.scalar(bytes + QStringLiteral(" from 学生信息 where 学号 = 106")).toUpper(),
              QStringLiteral("EFBBBFE5908DE5AD97"));
}

// Refused are two statements in one, too few or too many values, an unknown table, an age beyond
// 16 bits and a statement with no text.
TEST_P(Connections, RefusesStatementsThatWouldRunMoreThanAsked)
{
    TestDatabase db(standardSeed());
    Connection connection;
    ASSERT_TRUE(openOn(connection, db.path()));
    const struct
    {
        QString sql;
        QList<Value> params;
    } cases[] = {
        {QStringLiteral("select * from Users; delete from 学生信息"), {}},
        {QStringLiteral("delete from 学生信息 where 姓名 = ?"), {}},
        {QStringLiteral("delete from 学生信息 where 姓名 = ?"),
         {Value(QStringLiteral("张三")), Value(QStringLiteral("李四"))}},
        {QStringLiteral("delete from 没有这个表"), {}},
        {QStringLiteral("update 学生信息 set 年龄 = 40000"), {}},
        {QString(), {}},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(connection.execute(c.sql, c.params)) << c.sql.toStdString();
        EXPECT_NE(connection.lastError().number, 0);
        // Cleared so that the next case cannot pass on the error of this one.
        connection.clearError();
        EXPECT_EQ(connection.lastError().number, 0);
    }
    // All three students are still there with their ages, so no refused statement took effect even
    // in part.
    EXPECT_EQ(db.rows(QStringLiteral("select 学号, 年龄 from 学生信息")),
              (QStringList{"1|19", "2|20", "3|18"}));
}

TEST(Connection, ALockedFileMakesAStatementWaitForTheTimeOutThenFail)
{
    TestDatabase db(standardSeed());
    Connection connection;
    connection.setConnectionTimeout(1);
    ASSERT_TRUE(openOn(connection, db.path()));

    QProcess holder;
    // The other process keeps its lock for 4000 ms, well past the time-out of one second.
    ASSERT_TRUE(startLockHolder(holder, db.path(), 4000));
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(connection.execute(QStringLiteral("delete from 学生信息")));
    const qint64 waited = timer.elapsed();
    // At least 900 ms shows that the statement really waited; under 3500 shows that it gave up by
    // its own time-out and not because the holder let go after four seconds.
    EXPECT_GE(waited, 900);
    EXPECT_LT(waited, 3500);
    EXPECT_NE(connection.lastError().number, 0);

    // The next action, with a longer time-out, waits until the other program lets go.
    connection.clearError();
    LockWait::beginAction();
    // Ten seconds outlast what remains of the holder's four, so this delete gets its turn.
    connection.setConnectionTimeout(10);
    EXPECT_TRUE(connection.execute(QStringLiteral("delete from 学生信息 where 学号 = 1")));
    holder.waitForFinished(10000);
    // Three students less the one deleted. Had the delete that timed out taken effect after all,
    // none would be left.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息")), QStringLiteral("2"));
}
