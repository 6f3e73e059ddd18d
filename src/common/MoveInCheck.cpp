#include "MoveInCheck.h"

#include "MessageBox.h"

bool moveInMayGoOn(const QList<MoveInRules::Target> &targets, MoveInRules::Rule *rule)
{
    *rule = MoveInRules::rule();
    if (*rule == MoveInRules::Rule::Accept)
        return true;
    MoveInRules::Found found;
    if (!MoveInRules::check(targets, &found))
        return false;
    if (!found.issues)
        return true;
    if (*rule == MoveInRules::Rule::Refuse) {
        showMoveInRefused(found);
        return false;
    }
    return confirmed(found.text + QStringLiteral("。\r\n仍要入住吗?"),
                     QStringLiteral("警告 - 入住"));
}

void showMoveInRefused(const MoveInRules::Found &found)
{
    msgBox(MoveInRules::refusedText(found));
}
