#pragma once

#include "data/base/RoomId.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

// Readable failure messages for Qt's strings.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// The engine the tests' databases are made on. A test of the data store runs once on each.
enum class TestEngine { Sqlite, Postgres };
void PrintTo(TestEngine engine, std::ostream *os);

// The test server's connection string (started by ctest's PostgreSQL fixture); empty, with
// why, when there is none.
QString testServer(QString *why = nullptr);

// A database of its own, made by the same code as the database tool, with the program
// pointed at it while the object lives: on SQLite a db.mdb in a fresh temporary directory,
// on the server a schema of its own in the test database.
class TestDatabase
{
public:
    // seed: statements run inside the creating transaction, after the tables exist; then each
    // student seeded gets an open stay, as in a database in use.
    explicit TestDatabase(const QStringList &seed = {});
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    // The engine that new databases are made on, until it is set again.
    static void useEngine(TestEngine engine);
    static TestEngine engine();

    bool onServer() const { return !m_schema.isEmpty(); }
    QString directory() const { return m_dir.path(); }
    // Where the database is: the file's path, or the server's connection string.
    QString path() const;

    // Read or change the database behind the program's back, on a connection of its own.
    // Each row is its cells' text joined by '|', Null written as "NULL", booleans as 1 and 0.
    QStringList rows(const QString &sql) const;
    QString scalar(const QString &sql) const;
    void exec(const QString &sql) const;
    // How many students, stays and entries of the log there are, in one text: what work that
    // wrote nothing leaves as it was.
    QString studentsStaysAndLog() const;
    // From now on, deleting the student with this number fails with the engine's error.
    void refuseDeletingStudent(int studentNo) const;
    // Drops every table of ours, for a test that needs an empty database to make one in.
    void dropTables() const;
    // Makes the database one of the first version, as that version left it: the later tables
    // gone, the first four with their columns, keys and references of then, their rows kept.
    void backToFirstVersion() const;
    // The same to any version before the newest.
    void backTo(int version) const;
    // On the server: drops the functions and triggers of the server's own code and its
    // tables, as a database of a version before them had none.
    void dropServerCode() const;

private:
    QTemporaryDir m_dir;
    QString m_schema; // on the server
};

// Rows of a query on a database file, read straight from SQLite behind the program's back:
// each row its cells' text joined by the separator, Null written as nullText.
QStringList fileRows(const QString &path, const QString &sql, QChar separator = QLatin1Char('|'),
                     const QString &nullText = QStringLiteral("NULL"));
// What takes a database of the newest version back to an older version, in order (backTo), and
// to the first.
QStringList statementsBackTo(bool onServer, int version);
QStringList firstVersionStatements(bool onServer);

// Every value of the tables of a version in a file, each as an SQL literal (the same text: the
// same bytes), every row in an order of its own values, each table's rows after its name.
QStringList dumpAt(const QString &file, int version);

// Runs statements on a database file straight through SQLite; false (and a test failure) when
// one fails.
bool execOnFile(const QString &path, const QString &sql);

// The identity of the room that has the number, read through the data store; none when no room
// has it.
RoomId roomNo(qint16 number);

// The identity of the room of that name ("1号楼 101", "301"), read through the data store; none
// when no room has it.
RoomId roomNamed(const QString &name);

// A dormitory in buildings: the types of standardSeed; buildings 1 1号楼 (男, note 东区), 2 2号楼
// (女) and 3 学苑楼; rooms 1号楼 101 and 102 (四人间) and 201 (六人间, floor 2), 2号楼 101 (女,
// 四人间), 学苑楼 101 (四人间), all open, on the floor of their hundreds, and 301 (单人间) in no
// building; students 1 张三 (计算机2301班) in 1号楼 101 bed 1, 2 李四 there in bed 3, 3 王芳 in
// 2号楼 101 bed 1, 4 赵六 in 301 bed 1; user admin, an administrator.
QStringList buildingsSeed();

// The rooms and types most tests start from: types 1 四人间 (4), 2 六人间 (6), 5 单人间 (1);
// rooms 101 and 102 of type 1 (男), 201 of type 2 (女), 301 of type 5 (男, closed);
// students 1 and 2 in 101, 3 in 201; user admin, an administrator.
QStringList standardSeed();
