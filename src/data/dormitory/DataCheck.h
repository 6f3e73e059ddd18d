#pragma once

#include "data/base/EngineError.h"

#include <QStringList>

class Engine;

// What the tool's check says of the rows of a database of ours, beyond its tables' shape:
// rows that do not fit together (a student in a room that is not there, a room fuller than
// its type allows, ...), what is worth knowing, and texts longer than a window shows.
namespace DataCheck {

struct Findings
{
    QStringList problems; // rows that do not fit together, each named with its key
    QStringList warnings; // worth knowing, nothing wrong
};
bool findProblems(Engine &db, Findings *findings, EngineError *error);

// Each text of the tables that is longer than a tooltip shows, named by its row's key, its
// column and its length. False, with the error, when a query failed.
bool longTexts(Engine &db, QStringList *found, EngineError *error);

} // namespace DataCheck
