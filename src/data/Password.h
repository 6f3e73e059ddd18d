#pragma once

#include <QString>

// Passwords are stored as Argon2id strings (libsodium, interactive limits). A stored value
// that is no such string is a password kept in the clear by an older file.
QString hashPassword(const QString &password);
bool isPasswordHash(const QString &stored);
// Whether the typed password is the one stored; a clear-text value is compared exactly.
bool verifyPassword(const QString &stored, const QString &typed);
