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

// "$argon2id$v=19$m=...,t=...,p=1$": how hashPassword hashes, before the salt.
QString hashLimits();
// The Argon2id string the typed password gives with the limits and salt of a stored string
// (its part up to and including the salt's "$"): the stored string itself when the password
// is right. What a server compares, so that no password and no stored hash leaves it or comes
// to it in the clear. A salt that is no such part gives a string that matches nothing.
QString hashWithSaltOf(const QString &saltAndLimits, const QString &typed);
