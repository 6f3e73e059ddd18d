#pragma once

#include <QString>

// The boxes of backups that the windows make (the main menu's, the one of the day at login).

// A backup that could not be made: the folder to look at, and the reason behind the box's
// details button.
void showBackupFailed(const QString &database, const QString &reason);
// The same for a backup into another folder.
void showBackupFailedIn(const QString &folder, const QString &reason);
// For a database on a server, whose backups its administrator makes with pg_dump.
void showServerKeepsItsBackups(const QString &location);
