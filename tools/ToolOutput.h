#pragma once

#include <QString>
#include <QStringList>

// What the tool prints: results on standard output, what went wrong on standard error.
void out(const QString &text);
void err(const QString &text);
// Says which temporary files an earlier, killed run left beside the target, now removed.
void reportStaleTemporaries(const QStringList &removed);
