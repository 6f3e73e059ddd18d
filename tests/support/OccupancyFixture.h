#pragma once

#include <QList>
#include <QStringList>

// A small dormitory whose occupancy figures were worked out by hand: an over-full room, a
// closed room with a student, a men's room with a woman, a student whose room does not
// exist, a room whose type does not exist and a type without rooms.
QStringList occupancySeed();

// Its figures as the report's tables show them, total rows included.
QList<QStringList> occupancyByType();
QList<QStringList> occupancyBySex();
QList<QStringList> occupancyByTypeAndSex();
QList<QStringList> occupancyIssues();
