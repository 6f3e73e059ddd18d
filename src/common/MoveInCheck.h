#pragma once

#include "data/base/Outcome.h"
#include "data/dormitory/MoveInRules.h"

#include <QString>

#include <functional>

// A move into a room (a record operation, given the user's consent) under the office's rule
// for closed, other-sex and full rooms: nothing is said when the rule accepts them (as
// always); when it asks, a box names what is wrong and, if the user goes on, the move is made
// again with the consent; when it refuses, a box says so. The move's outcome; Cancelled when
// the user said no, a refusal told (shown).
Outcome moveUnderRule(const std::function<Outcome(MoveInRules::Consent)> &move,
                      const QString &title = QStringLiteral("警告 - 入住"));
