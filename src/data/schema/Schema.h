#pragma once

#include "data/base/EngineError.h"
#include "data/engine/Engine.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The tables of a Tarnwick database, described once, version by version: making a database,
// deciding whether one is ours, checking it, upgrading it and the import all read this
// description. Version 1 is the four tables every office started with; each later version
// adds what it needs, mostly as tables of its own, so that the first four keep their columns.
namespace Schema {

inline constexpr int applicationId = 0x54524e57; // "TRNW"

// The versions by what they brought, for the code that needs what a version brought.
inline constexpr int firstVersion = 1;    // the four tables
inline constexpr int settingsVersion = 2; // the office settings
inline constexpr int staysVersion = 3;    // the stays: who lived in which room, when
// Accounts of their own: a role for each user name, one account a name, the log of who
// changed what, and the wait after wrong passwords.
inline constexpr int accountsVersion = 4;
// Each student's registrar number, 学籍号.
inline constexpr int registrarNumberVersion = 5;
// On a server: every rule a file keeps, kept by the server too, validated; the log written by
// the server in the transaction of each change, numbered so that a removed entry shows; the
// accounts' logins, rights and wait after wrong passwords kept by the server.
inline constexpr int serverRightsVersion = 6;
// Rooms known by an identity of their own (房间标识), their number a unique column beside it:
// students, stays and the log refer to a room by its identity.
inline constexpr int roomIdentityVersion = 7;
// Buildings (楼栋) and floors: a room may belong to a building, its number unique within it; and
// each living student's bed (床位), unique in the room. The stays keep the building and the bed.
inline constexpr int buildingsVersion = roomIdentityVersion + 1;
// Accommodation fees: the office's terms, each room type's fee from a term on, each term's
// charges, the payments, refunds and corrections with their receipt numbers, each residence's
// account; and each stay names the residence (a move-in and the changes of room after it) its
// fees go to.
inline constexpr int feesVersion = buildingsVersion + 1;
// The log names moves as moves (a batch move-out 迁出, a change of room 调换房间) and holds the
// logins, wrong passwords and locks; on a server its own code writes them so.
inline constexpr int movesLoggedVersion = feesVersion + 1;
// Changes of room and swaps held to a rule of their own (调换检查); on a server its own code
// refuses them by that rule.
inline constexpr int changeRuleVersion = movesLoggedVersion + 1;
// A student's notes (学生备注): what else the office keeps of a student, as the editor and the
// intake's chosen columns give it.
inline constexpr int studentNotesVersion = changeRuleVersion + 1;
// The log ties the entries of one change together (批次) and says which entry a change undid
// (撤销), so that a change can be undone from the log; on a server its own code writes both.
inline constexpr int undoVersion = studentNotesVersion + 1;
// The building's daily registers: repairs, hygiene inspections, visitors and late returns.
inline constexpr int registersVersion = undoVersion + 1;

enum class Kind {
    Int16,        // a signed 16-bit number
    Text,         // text that must be there
    OptionalText, // text or Null
    Boolean,
    DateText,       // the move-in date, kept as the text a move-in writes
    PasswordHash,   // text: the password's Argon2id string
    Serial,         // a 64-bit key that the database numbers new rows with
    OptionalDate,   // a date as ISO text (yyyy-MM-dd), or Null
    OptionalNumber, // a 64-bit integer, or Null: a row of another table by its Serial key, an
                    // entry's place in the log
    OptionalInt16,  // a signed 16-bit number, or Null
    Number,         // a 64-bit integer: an amount in fen, a count, a row of another table
    Date,           // a date as ISO text (yyyy-MM-dd)
    Time,           // a moment as ISO text in UTC (yyyy-MM-ddTHH:mm:ssZ)
    OptionalTime,   // the same, or Null
};

struct Column
{
    QString name;
    Kind kind;
    bool primaryKey = false;
    // "table.column" of the row it names. The server holds every desk to it, for rows written
    // from now on; old files may hold rows that name none, which check reports.
    QString references = QString();
    // The version that added the column to a table that was there before it, and the value
    // that the rows already there get (an SQL literal).
    int since = 1;
    QString initial = QString();
    // The version from which the column is no longer the table's key (another took its place),
    // and from which it no longer names a row of another table; 0 when it stays so.
    int keyUntil = 0;
    int referenceUntil = 0;
    // What names a row in messages, when that is not the key (a room: its number).
    bool namesRow = false;

    bool nullable() const
    {
        return kind == Kind::OptionalText || kind == Kind::OptionalDate ||
               kind == Kind::OptionalNumber || kind == Kind::OptionalInt16 ||
               kind == Kind::OptionalTime;
    }
};

struct Table
{
    QString name;
    QList<Column> columns; // in table order
    int since = 1;         // the version that added the table

    QStringList columnNames() const;
    const Column *column(const QString &name) const;
    // The column whose value names a row in messages: the one marked so, the key, or a user's
    // name.
    const Column &keyColumn() const;
    // The table's key (none for Users).
    const Column *primaryKey() const;
};

struct Index
{
    QString name;
    QString table;
    QString column;
    int since = 1;
    QString thenColumn = QString(); // a second column, for a range on the first
    bool unique = false;            // no two rows share the value
    // Only the rows this condition holds for (SQL that both engines read); empty for all.
    QString where = QString();
    // The version from which the index is no longer ours (another took its place); 0 when it
    // stays.
    int until = 0;
    // On a server, a unique constraint checked as each transaction commits, so that rows may
    // trade their values within one (two students their beds) and the office's rule speaks
    // first; a file keeps it as a unique index.
    bool atCommit = false;

    QStringList columns() const;
};

// One version of the schema: what an upgrade to it adds (for check and upgrade to say), and
// what it carries over from the rows already there once its tables exist.
struct Version
{
    int number;
    QString adds;
    std::function<bool(Engine &, EngineError *)> carryOver = nullptr;
};

const QList<Version> &versions();
int newestVersion();

// The tables of the newest version, and of a given one (each with that version's columns).
const QList<Table> &tables();
const QList<Table> &tablesAt(int version);
const Table *table(const QString &name); // letter case aside
const Table *table(const QString &name, int version);
const QList<Index> &indexes();

// On a server the version is kept in a one-row table of ours; a file keeps it in its header
// (user_version). A database without either is of version 1.
inline const QString versionTable = QStringLiteral("数据库版本");
inline const QString versionColumn = QStringLiteral("版本");

// The statements that make the tables and indexes of an empty database of a version.
QStringList createStatements(Engine::Dialect dialect, int version = newestVersion());
// What a server database gets once its tables hold their rows: the references of a version's
// tables, checked for every row written later (not for rows copied over from an old file).
QStringList referenceStatements(Engine::Dialect dialect, int version = newestVersion());
// What a server database needs once rows were written with their keys (a copy): each table's
// numbering of new rows goes on after the highest key.
QStringList numberingStatements(Engine::Dialect dialect, int version = newestVersion());
// The statements that take a database of the version before to this one, references included
// (run the version's carryOver after them), but for the tables the version rebuilds. The caller
// holds the transaction.
QStringList upgradeStatements(Engine::Dialect dialect, int version);
// The tables a version gives another key: they are rebuilt (a file: a new table of the new
// definition filled from the old, which then takes its name; a server: altered in place), so
// that every row, every value and any column or index of another program stays as it was. A
// new Serial key numbers the rows already there in the order of the old key.
QStringList tablesRebuiltAt(int version);
bool rebuildTable(Engine &db, const QString &table, int version, EngineError *error);
// The statements that record the version in the database.
QStringList setVersionStatements(Engine::Dialect dialect, int version);
// Runs the steps from one version to another, one after the other, inside the caller's
// transaction.
bool upgradeSteps(Engine &db, int from, int to, EngineError *error);

// What refers to a room by its number alone (rows written before rooms had an identity, or by
// another program) gets the identity of the room that has the number now: the students, their
// stays and the log's entries of rooms. The upgrade to roomIdentityVersion, and a new database's
// first rows.
bool linkRoomsByNumber(Engine &db, EngineError *error);

// The version a database says it has.
bool storedVersion(Engine &db, int *version, EngineError *error);
// What the program says of a database of a newer version than it knows.
QString newerVersionText(int version);

struct Findings
{
    QStringList refusals; // each makes the database none of ours
    QStringList notes;    // what a check names besides: more than the description holds
    int version = 0;      // as stored
};
// Whether the database is one of ours: no triggers or views, the tables, columns, keys and
// checks of its version as described, and every stored value of the kind of its column (read
// only where the column's stored checks do not already keep its values so). A database of a
// newer version is checked as far as its tables are known here.
bool validate(Engine &db, Findings *findings, EngineError *error);

// Values that break their column's own checks, which SQLite lets in only while the checks
// are turned off (pragma ignore_check_constraints). validate takes a column's checks at their
// word, so that opening reads no rows; check reads every row through this.
bool findValuesPastChecks(Engine &db, QStringList *problems, EngineError *error);

} // namespace Schema
