#pragma once

#include "EngineError.h"

#include <QString>
#include <QStringList>

struct sqlite3;

// The four tables of a Tarnwick database. Only the database tool creates them; the program
// checks at every open that a file has them.
namespace Schema {

inline constexpr int applicationId = 0x54524e57; // "TRNW"
inline constexpr int version = 1;

struct Table
{
    QString name;
    QStringList columns; // in table order
};

const QList<Table> &tables();

// The statements that make the tables and indexes of an empty database.
QStringList createStatements();
bool create(sqlite3 *db, EngineError *error);

// What the open file lacks to be one of ours ("表 房间信息", "列 学生信息.日期"),
// empty when it has everything. A file that is no database at all fails with an error.
bool missingParts(sqlite3 *db, QStringList *missing, EngineError *error);

} // namespace Schema
