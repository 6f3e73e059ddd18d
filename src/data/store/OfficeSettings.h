#pragma once

#include "data/base/EngineError.h"

#include <QString>

#include <optional>

class Engine;

// Settings that every desk of an office shares, kept in the database (one row a setting), not
// in a desk's own settings file. A setting that was never set reads as nullopt: the caller
// then does what the program always did.
namespace OfficeSettings {

std::optional<QString> value(Engine &db, const QString &key, EngineError *error);
bool setValue(Engine &db, const QString &key, const QString &value, EngineError *error);

// The same through the data store, for the windows: a failed statement has told its notice
// (and reads as never set); a setting changed is told to every window.
std::optional<QString> value(const QString &key);
bool setValue(const QString &key, const QString &value);

} // namespace OfficeSettings
