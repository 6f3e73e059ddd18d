#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// How a room is named where a user reads it (lists, exports, the tool, the log, messages): its
// building's name and its number, "3号楼 512"; a room in no building by its number alone, "512",
// as before rooms had buildings. Said once, here, for the program and for its SQL.

// Where a building is shown for a room of none.
inline const QString noBuildingText = QStringLiteral("未分楼栋");

// "3号楼 512", or "512" when the building's name is empty.
QString roomName(const QString &building, qint16 number);
// The same as SQL over a row of 房间信息 (its alias or table name): text, never Null.
QString roomNameSql(const QString &room);
// The same over the columns a stay keeps (楼栋名称, 房间编号) of the row with the alias.
QString stayRoomNameSql(const QString &stay);

// A room named as typed: "3号楼 512", "3号楼512室", "512", "512号"; the building read as the
// longest of the known names the text starts with (so that a name ending in digits is read
// whole), else as whatever comes before the number. None when no number can be read.
struct TypedRoom
{
    QString building; // empty: none named
    qint16 number = 0;
};
std::optional<TypedRoom> readRoomName(const QString &typed, const QStringList &buildings);

// The floor a room's number reads as: its hundreds for 100 to 9999 (301 -> 3, 1201 -> 12);
// none otherwise.
std::optional<qint16> floorOfNumber(qint16 number);
// The same as SQL over a 16-bit number expression (Null when none).
QString floorOfNumberSql(const QString &number);
