#pragma once

#include "data/base/EngineError.h"

class Engine;

// What an upgrade brings along into the tables of a new version, straight on the engine inside
// the upgrade's transaction.
namespace Schema {

// For every student without an open stay, opens one from the stored move-in date, or with an
// unknown start when that cannot be read: the upgrade to stays, and a new dormitory's students.
bool openStaysForEveryStudent(Engine &db, EngineError *error);

// The upgrade to roles: a later row of a name that an earlier row has (which no login ever
// reached) moves to 重名用户 as it was, so that each name is one account; every user becomes an
// administrator (管理员), so that nobody loses a right.
bool carryOverAccounts(Engine &db, EngineError *error);

// Every student living in a room and without a bed gets one: in each room the numbers after the
// highest bed taken there, in the order the students moved in (their open stay's start, an
// unknown one last), then by 学号. A room fuller than its type allows has its students past the
// capacity in the beds after it: nobody loses a place (check names the room).
bool giveBeds(Engine &db, EngineError *error);

// The upgrade to buildings: every room in no building, its floor read from its number where it
// reads as one (301 -> 3); every student a bed (giveBeds), and each open stay the student's bed.
bool carryOverBuildings(Engine &db, EngineError *error);

// The upgrade to fees: each stay that a change of room opened (the day the student's stay
// before it ended by that change) gets the residence of that stay, so that a move-in and the
// changes of room after it are one residence, whose fees go to one account.
bool linkStaysOfResidences(Engine &db, EngineError *error);

} // namespace Schema
