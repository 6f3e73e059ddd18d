/*
 * Turns the move-in rules into their stored words and captions, and stored words back into rules.
 */
#include "data/base/MoveInRule.h"

namespace MoveInRules {

QString storedText(Rule rule)
{
    switch (rule) {
    case Rule::Ask:
        return QStringLiteral("询问");
    case Rule::Refuse:
        return QStringLiteral("拒绝");
    case Rule::Accept:
        break;
    }
    return QStringLiteral("接受");
}

Rule ruleOf(const std::optional<QString> &stored)
{
    // Compared with storedText's own words, so writing and reading cannot drift apart. An absent
    // setting equals no word and falls through to Accept.
    if (stored == storedText(Rule::Ask))
        return Rule::Ask;
    if (stored == storedText(Rule::Refuse))
        return Rule::Refuse;
    return Rule::Accept;
}

QString caption(Rule rule)
{
    switch (rule) {
    case Rule::Ask:
        return QStringLiteral("提醒并询问是否仍要入住");
    case Rule::Refuse:
        return QStringLiteral("不允许入住");
    case Rule::Accept:
        break;
    }
    return QStringLiteral("照常入住,不提醒");
}

QString changeCaption(Rule rule)
{
    switch (rule) {
    case Rule::Ask:
        return QStringLiteral("提醒并询问是否仍要调换");
    case Rule::Refuse:
        return QStringLiteral("不允许调换");
    case Rule::Accept:
        break;
    }
    return QStringLiteral("照常调换,不提醒");
}

Rule changeRuleOf(const std::optional<QString> &stored, Rule moveIn)
{
    // Any stored value counts as a choice, so an unknown word gives Accept here, not Ask; only an
    // absent one looks at moveIn.
    if (stored)
        return ruleOf(stored);
    return moveIn == Rule::Refuse ? Rule::Refuse : Rule::Ask;
}

} // namespace MoveInRules
