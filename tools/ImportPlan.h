#pragma once

#include "ImportStream.h"

#include "data/base/EngineError.h"
#include "data/engine/Value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class Engine;

// What an Access file of the old program becomes in a Tarnwick database: the rows of each
// of our tables, checked and converted, and everything that cannot come along, each named.
struct ImportTable
{
    QString name;
    QStringList columns;            // in table order
    std::vector<QList<Value>> rows; // Users' passwords still as the old file had them
};

struct ImportPlan
{
    QString failure;           // why the file cannot be brought over at all; empty when it can
    QList<ImportTable> tables; // every table of ours, in schema order
    QStringList leftOut;       // what would not come along
};

ImportPlan planImport(const SourceFile &file);

// Writes the plan's rows into the empty tables of a new database, each password as its
// Argon2id hash.
bool writeImport(Engine &db, const ImportPlan &plan, EngineError *error);
