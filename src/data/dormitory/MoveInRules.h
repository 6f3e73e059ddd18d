#pragma once

#include "data/base/EngineError.h"
#include "data/base/MoveInRule.h"
#include "data/base/Outcome.h"
#include "data/base/RoomId.h"
#include "data/store/DBCtrl.h"

#include <QFlags>
#include <QString>

#include <functional>
#include <optional>

class Engine;

// What the office lets a single move-in, an edit and a change of room do with a room closed
// to moving in, a room used for the other sex, and a full room: accept it as always (unless
// the office chose otherwise), warn and ask, or refuse. Every desk shares the rule.
namespace MoveInRules {

// The office's rule, read through the data store.
Rule rule();
Outcome setRule(Rule rule);
// For a database being made.
bool setRule(Engine &db, Rule rule, EngineError *error);
// The rule for changes of room and swaps (changeRuleOf), and the office's choice of it.
Rule changeRule();
Outcome setChangeRule(Rule rule);

enum class Issue { Closed = 0x1, OtherSex = 0x2, Full = 0x4 };
Q_DECLARE_FLAGS(Issues, Issue)
inline constexpr Issues allIssues = Issues(Issue::Closed) | Issue::OtherSex | Issue::Full;

// A student (of a sex; the one already living there, if any, is not counted) moving into a
// room, and which of the issues count for it; others of the same batch moving in before it
// count as living there.
struct Target
{
    RoomId room;
    QString sex;
    std::optional<qint16> student;
    Issues counted = allIssues;
    int movingInBefore = 0;
};

struct Found
{
    Issues issues;
    QString text; // "房间[101]已住满(限住 4 人,已住 4 人)", the issues joined
};
// What is wrong with the move, read through the data store; false when a query failed.
bool check(const Target &target, Found *found);

// What is wrong with several moves made together (a swap), each move's text on a line.
bool check(const QList<Target> &targets, Found *found);

// The box of a move that the rule refuses: what is wrong, and that it cannot be.
QString refusedText(const Found &found);
// The question of a move that the rule asks about: what is wrong, and whether to go on.
QString askedText(const Found &found);

// Whether the user said yes to the rule's question about the move; or that the record operation
// making it a part of a larger move (a swap) applied the rule to the whole.
enum class Consent { NotAsked, Given, AppliedToTheWhole };
// The office's rule applied to the moves, inside the record operation's transaction (the rule
// and the rooms read there, so that every caller, window, batch or tool, is held to it and a
// room another desk filled meanwhile counts): done when it lets them go on; Refused (its text
// the refusal's box) when it forbids them; Warning (its text the question) when it asks and
// the user has not said yes yet: the caller asks and makes the same call again with consent.
// A change of room or a swap goes by the rule for changes.
enum class Move { MoveIn, ChangeOfRoom };
Outcome apply(const QList<Target> &targets, Consent consent, Move move = Move::MoveIn);

} // namespace MoveInRules

Q_DECLARE_OPERATORS_FOR_FLAGS(MoveInRules::Issues)
