#include "MoveInCheck.h"

#include "MessageBox.h"

Outcome moveUnderRule(const std::function<Outcome(MoveInRules::Consent)> &move,
                      const QString &title)
{
    Outcome moved = move(MoveInRules::Consent::NotAsked);
    if (moved.is(Outcome::Kind::Warning)) {
        if (!confirmed(moved.text, title))
            return Outcome::of(Outcome::Kind::Cancelled);
        moved = move(MoveInRules::Consent::Given);
    }
    if (moved.is(Outcome::Kind::Refused) && !moved.told) {
        msgBox(moved.text);
        moved.told = true;
    }
    return moved;
}
