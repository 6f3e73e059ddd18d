/*
 * Judges moves into rooms and turns the findings into done, a refusal or a question, as the rule
 * stored in the office's settings says. Control runs from apply, which reads the rule and holds
 * the rooms, through the list check to the single check, which makes one query a target and
 * gathers flags and text in Found. The hold must come before the counting, or another desk could
 * fill a room in between. Each query leaves its rows in the shared DBCtrl::Rs, so they are read
 * before the next one runs.
 */
#include "data/dormitory/MoveInRules.h"

#include "data/accounts/AuditLog.h"
#include "data/accounts/Rights.h"
#include "data/base/RoomNames.h"
#include "data/dormitory/Occupancy.h"
#include "data/store/OfficeSettings.h"

#include <algorithm>

namespace MoveInRules {

namespace {
using DBCtrl::Rs;
} // namespace

Rule rule()
{
    return ruleOf(OfficeSettings::value(settingKey));
}

Rule changeRule()
{
    return changeRuleOf(OfficeSettings::value(changeSettingKey), rule());
}

namespace {

// Both settings go through here; the reader and the caption function passed in must belong to the
// same key, or the log would tell of the wrong rule.
Outcome setSetting(const QString &key, Rule (*current)(), QString (*captionOf)(Rule), Rule rule)
{
    // The change and its entry in the log together, or neither.
    return DBCtrl::inOneTransaction([&] {
        // The role as the database has it now.
        if (const Outcome allowed = Rights::check(Rights::Right::ChangeSettings); !allowed)
            return allowed;
        const Rule before = current();
        // For the change key an equal rule is not enough to skip the write: changeRule() also
        // draws on the move-in rule, so it may match with nothing stored under the key.
        if (before == rule && (key == settingKey || OfficeSettings::value(key)))
            return Outcome::done();
        return DBCtrl::outcomeOf(OfficeSettings::setValue(key, storedText(rule)) &&
                                 AuditLog::write({AuditLog::changedText, AuditLog::Record::Settings,
                                                  key, captionOf(before), captionOf(rule)}));
    });
}

} // namespace

Outcome setChangeRule(Rule rule)
{
    return setSetting(changeSettingKey, changeRule, changeCaption, rule);
}

Outcome setRule(Rule rule)
{
    // Qualified, because the parameter hides the function of the same name.
    return setSetting(settingKey, MoveInRules::rule, caption, rule);
}

// Writes straight to the engine given, with no check of rights and no entry in the log.
bool setRule(Engine &db, Rule rule, EngineError *error)
{
    return OfficeSettings::setValue(db, settingKey, storedText(rule), error);
}

bool check(const Target &target, Found *found)
{
    *found = Found();
    if (!target.counted)
        return true;
    // The student's placeholder stands in the select list, ahead of the where clause, so its value
    // goes first.
    if (!DBCtrl::ExecuteSQL(
            QStringLiteral("select r.可否入住, r.使用性别, t.限住人数, %1, %2 from 房间信息 r left "
                           "join 房间类型 t on t.类型编号 = r.房间类型 where r.房间标识 = ?")
                .arg(Occupancy::countIn(QStringLiteral("r"),
                                        target.student ? QStringLiteral("?") : QString()),
                     roomNameSql(QStringLiteral("r"))),
            target.student ? QList<Value>{*target.student, target.room}
                           : QList<Value>{target.room}))
        return false;
    if (Rs.recordCount() == 0)
        return true; // a room gone: the record operation says so
    const bool open = Rs.field(0).toBool();
    const QString sex = Rs.field(1).toString();
    const qint64 capacity = Rs.field(2).toInt();
    // With a limit of 4, 3 living there and 1 of the batch before this one, 3 + 1 = 4 reaches the
    // limit and the room is full.
    const qint64 occupants = Rs.field(3).toInt() + target.movingInBefore;
    QStringList texts;
    if (!open && (target.counted & Issue::Closed)) {
        found->issues |= Issue::Closed;
        texts.append(QStringLiteral("不能入住"));
    }
    if (sex != target.sex && (target.counted & Issue::OtherSex)) {
        found->issues |= Issue::OtherSex;
        texts.append(QStringLiteral("供%1生使用").arg(sex));
    }
    if (occupants >= capacity && (target.counted & Issue::Full)) {
        found->issues |= Issue::Full;
        texts.append(QStringLiteral("已住满(限住 %1 人,已住 %2 人)").arg(capacity).arg(occupants));
    }
    if (!texts.isEmpty())
        found->text = QStringLiteral("房间[%1]").arg(Rs.field(4).toString()) +
                      texts.join(QStringLiteral("、"));
    return true;
}

// Stops at the first failed query; the text is set only after the last target, so on false it is
// empty.
bool check(const QList<Target> &targets, Found *found)
{
    *found = Found();
    QStringList texts;
    for (const Target &target : targets) {
        Found one;
        if (!check(target, &one))
            return false;
        found->issues |= one.issues;
        if (!one.text.isEmpty())
            texts.append(one.text);
    }
    found->text = texts.join(QStringLiteral("\r\n"));
    return true;
}

QString refusedText(const Found &found)
{
    return found.text + QStringLiteral(",不能入住!");
}

QString askedText(const Found &found)
{
    return found.text + QStringLiteral("。\r\n仍要入住吗?");
}

Outcome apply(const QList<Target> &targets, Consent consent, Move move)
{
    // Nothing counted (an edit that keeps the room and the sex): no rule can stand in the way,
    // and the rule is not read.
    const bool counted = std::any_of(targets.cbegin(), targets.cend(), [](const Target &target) {
        return target.counted.toInt() != 0;
    });
    if (consent == Consent::AppliedToTheWhole || !counted)
        return Outcome::done();
    const Rule now = move == Move::ChangeOfRoom ? changeRule() : rule();
    // Consent answers a question only; it does not lift a refusal.
    if (now == Rule::Accept || (now == Rule::Ask && consent == Consent::Given))
        return Outcome::done();
    // The rooms held first: a desk moving someone into one of them meanwhile waits for this
    // move, and this one counts what a desk before it moved in.
    QList<RoomId> rooms;
    for (const Target &target : targets)
        rooms.append(target.room);
    Found found;
    if (!Occupancy::holdRooms(rooms) || !check(targets, &found))
        return DBCtrl::failure();
    if (!found.issues)
        return Outcome::done();
    return now == Rule::Refuse ? Outcome::of(Outcome::Kind::Refused, refusedText(found))
                               : Outcome::of(Outcome::Kind::Warning, askedText(found));
}

} // namespace MoveInRules
