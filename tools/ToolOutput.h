#pragma once

#include "data/base/Outcome.h"
#include "data/base/TextTable.h"

#include <QString>
#include <QStringList>

// What the tool prints: results on standard output, what went wrong on standard error.
void out(const QString &text);
void err(const QString &text);
// Whether it was done; when not, its text goes to standard error.
bool done(const Outcome &outcome);
// Says which temporary files an earlier, killed run left beside the target, now removed.
void reportStaleTemporaries(const QStringList &removed);
// A table in aligned columns, numbers to the right, under its title and a colon (none for an
// empty title); "(无)" when it has no rows.
void printAligned(const QString &title, const TextTable &table);
