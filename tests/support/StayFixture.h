#pragma once

#include <QStringList>

// A dormitory with a history: student 1's two stays (a change of room on 2021-01-31, then a
// move-out), student 2's of unknown start in room 301, which a deletion of the room ended,
// students 3 and 5 living in 301 since 2025-11-01 and 2026-02-01, student 4's ended by a
// batch move-out, with a name that holds a quote, _ and % and a phone that looks like a
// formula. The rooms and types of standardSeed(); no other students.
QStringList historySeed();

// The rooms of buildingsSeed() with a history in buildings and beds: student 1 in bed 2 of
// 1号楼 102 until a change of room, then in bed 1 of 1号楼 101, student 3 in
// bed 1 of 2号楼 101, student 4 in bed 1 of 301 (no building), and student 9's stay in 101
// from before rooms had buildings and beds (he has left); last, student 2's in bed 3 of
// 1号楼 101.
QStringList bedHistorySeed();
