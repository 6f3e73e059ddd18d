#pragma once

#include "data/base/EngineError.h"

#include <QString>

class Engine;

// A small, realistic dormitory: room types, about thirty rooms on three floors for both sexes,
// about a hundred students, and one user (by default "admin") with the given password hash.
bool fillDemoData(Engine &db, const QString &adminPasswordHash, EngineError *error,
                  const QString &userName = QStringLiteral("admin"));
