#pragma once

#include "EngineError.h"

#include <QString>
#include <QStringList>

#include <functional>

struct sqlite3;

// Makes a new database of ours: the tables, then whatever fill writes, in one transaction.
// The file is written under a temporary name beside the target and moved into place only
// when complete; an existing file is never replaced.
bool createDatabase(const QString &path, const std::function<bool(sqlite3 *, EngineError *)> &fill,
                    QString *error);
// The same, filled by running the statements in order.
bool createDatabase(const QString &path, const QStringList &statements, QString *error);
