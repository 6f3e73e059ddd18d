#pragma once

#include "data/dormitory/MoveInRules.h"

// Before a student moves into a room, the office's rule for closed, other-sex and full
// rooms: nothing is said when it accepts them (as always); when it asks, a box names what is
// wrong and the user may go on; when it refuses, a box says so and the move stops. False when
// the move is not to go on; rule gets the office's rule.
bool moveInMayGoOn(const QList<MoveInRules::Target> &targets, MoveInRules::Rule *rule);
// The box of a move refused (by the check inside its transaction).
void showMoveInRefused(const MoveInRules::Found &found);
