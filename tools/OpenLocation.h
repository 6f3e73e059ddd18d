#pragma once

#include <QString>

#include <memory>

class Engine;

// Opens the database a command names and makes sure it is one of ours; when it cannot, says
// why on standard error and returns null.
std::shared_ptr<Engine> openLocation(const QString &location);
