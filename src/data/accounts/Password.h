#pragma once

#include <QString>

// Passwords are stored as Argon2id strings (libsodium, interactive limits). A stored value
// that is no such string is a password kept in the clear by an older file.
QString hashPassword(const QString &password);
bool isPasswordHash(const QString &stored);
// Whether the typed password is the one stored; a clear-text value is compared exactly.
// Every check takes the time of one Argon2id verification, whatever is stored.
bool verifyPassword(const QString &stored, const QString &typed);
// Takes the time a check of the typed password would, for a user name that matched no row:
// how long a refusal takes then tells nothing about which names exist.
void verifyForUnknownUser(const QString &typed);
