#pragma once

#include <QString>

// tarnwick-db import OLD NEW [--allow-partial]: brings the tables of an Access file of the
// old program into a new Tarnwick database. Returns the exit status.
int cmdImport(const QString &source, const QString &target, bool allowPartial);
