#pragma once

#include "data/TextTable.h"

#include <QString>
#include <QStringList>

// What the tool prints: results on standard output, what went wrong on standard error.
void out(const QString &text);
void err(const QString &text);
// Says which temporary files an earlier, killed run left beside the target, now removed.
void reportStaleTemporaries(const QStringList &removed);
// A table under its title, its columns aligned (numbers to the right), or "(无)" when it has
// no rows.
void printAligned(const QString &title, const TextTable &table);
