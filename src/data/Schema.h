#pragma once

#include "Engine.h"
#include "EngineError.h"

#include <QList>
#include <QString>
#include <QStringList>

// The four tables of a Tarnwick database, described once: making a database, deciding
// whether one is ours, checking it, and the import all read this description.
namespace Schema {

inline constexpr int applicationId = 0x54524e57; // "TRNW"
inline constexpr int version = 1;

enum class Kind {
    Int16,        // a signed 16-bit number
    Text,         // text that must be there
    OptionalText, // text or Null
    Boolean,
    DateText,     // the move-in date, kept as the text a move-in writes
    PasswordHash, // text: the password's Argon2id string
};

struct Column
{
    QString name;
    Kind kind;
    bool primaryKey = false;
    // "table.column" of the row it names. The server holds every desk to it, for rows written
    // from now on; old files may hold rows that name none, which check reports.
    QString references = QString();

    bool nullable() const { return kind == Kind::OptionalText; }
};

struct Table
{
    QString name;
    QList<Column> columns; // in table order

    QStringList columnNames() const;
    const Column *column(const QString &name) const;
    // The column whose value names a row in messages: the key, or a user's name.
    const Column &keyColumn() const;
};

struct Index
{
    QString name;
    QString table;
    QString column;
};

const QList<Table> &tables();
const Table *table(const QString &name); // letter case aside
const QList<Index> &indexes();

// The statements that make the tables and indexes of an empty database.
QStringList createStatements(Engine::Dialect dialect);
// What a server database gets once its tables hold their rows: the references, checked for
// every row written later (not for rows copied over from an old file).
QStringList referenceStatements(Engine::Dialect dialect);

struct Findings
{
    QStringList refusals; // each makes the database none of ours
    QStringList notes;    // what a check names besides: more than the description holds
};
// Whether the database is one of ours: no triggers or views, the tables, columns, keys and
// checks as described, and every stored value of the kind of its column (read only where the
// column's stored checks do not already keep its values so).
bool validate(Engine &db, Findings *findings, EngineError *error);

// Values that break their column's own checks, which SQLite lets in only while the checks
// are turned off (pragma ignore_check_constraints). validate takes a column's checks at their
// word, so that opening reads no rows; check reads every row through this.
bool findValuesPastChecks(Engine &db, QStringList *problems, EngineError *error);

struct DataFindings
{
    QStringList problems; // rows that do not fit together, each named with its key
    QStringList warnings; // worth knowing, nothing wrong
};
// What a check says about the rows of a database of ours.
bool findDataProblems(Engine &db, DataFindings *findings, EngineError *error);

} // namespace Schema
