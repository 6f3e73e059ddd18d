// tarnwick-db buildings LOCATION, building-add LOCATION NAME [--sex 男|女] [--note TEXT],
// building-del LOCATION NAME: the register of buildings, through the same record operations
// as the program's window.

#include "CommandLine.h"
#include "Commands.h"
#include "DataStoreLocation.h"
#include "ToolOutput.h"

#include "data/dormitory/Buildings.h"
#include "data/dormitory/RecordOperations.h"
#include "data/files/DatabaseLocation.h"

namespace {

// What a refused change says; a failure the data store has told already.
int refused(const Outcome &outcome)
{
    // The status is 1 either way; only a refusal that has words of its own is printed here.
    if (!outcome.text.isEmpty() && !outcome.is(Outcome::Kind::Failed))
        err(outcome.text);
    return 1;
}

} // namespace

// Opens the data store for looking only and prints one aligned row for each building.
int runBuildings(const Invocation &invocation)
{
    const QString location = invocation.operands.at(0);
    if (!useDataStore(location, DataStoreUse::LookingOnly))
        return 1;
    const Fallible<QList<Buildings::Building>> buildings = Buildings::list();
    if (!buildings)
        return 1;
    TextTable table;
    table.headers = {QStringLiteral("楼栋名称"), QStringLiteral("性别"), QStringLiteral("房间数"),
                     QStringLiteral("备注")};
    // One flag for each header, in the same order; only the room count is a number.
    table.numberColumns = {false, false, true, false};
    for (const Buildings::Building &building : *buildings)
        table.rows.append({building.name,
                           building.sex.isEmpty() ? QStringLiteral("不限") : building.sex,
                           QString::number(building.rooms), building.note});
    printAligned(QStringLiteral("%1 的楼栋").arg(DatabaseLocation::displayed(location)), table);
    return 0;
}

// The name, sex and note go to AddBuilding as typed, without a check here, so its outcome alone
// decides whether the building is added. Only the message trims the name.
int runBuildingAdd(const Invocation &invocation)
{
    const QString location = invocation.operands.at(0);
    const QString name = invocation.operands.at(1);
    if (!useDataStore(location, DataStoreUse::Changing))
        return 1;
    const Outcome added = DBCtrl::AddBuilding(name, invocation.value(QStringLiteral("--sex")),
                                              invocation.value(QStringLiteral("--note")));
    if (!added)
        return refused(added);
    out(QStringLiteral("已添加楼栋[%1]。").arg(name.trimmed()));
    return 0;
}

// Turns the trimmed name into a building's id first, because DelBuilding deletes by id.
int runBuildingDel(const Invocation &invocation)
{
    const QString location = invocation.operands.at(0);
    const QString name = invocation.operands.at(1).trimmed();
    if (!useDataStore(location, DataStoreUse::Changing))
        return 1;
    // Two layers of result: the outer one fails when the lookup itself failed, the inner one is
    // empty when no building has this name.
    const Fallible<std::optional<Buildings::Building>> found = Buildings::named(name);
    if (!found)
        return 1;
    if (!*found) {
        err(QStringLiteral("没有楼栋[%1]!").arg(name));
        return 1;
    }
    const Outcome deleted = DBCtrl::DelBuilding((*found)->id);
    // The building can disappear between the lookup and the deletion. That outcome, Gone, is put
    // in the same words as a name that was not found, since DelBuilding was given only the id.
    if (!deleted)
        return refused(
            deleted.is(Outcome::Kind::Gone)
                ? Outcome::of(Outcome::Kind::Gone, QStringLiteral("没有楼栋[%1]!").arg(name))
                : deleted);
    out(QStringLiteral("已删除楼栋[%1]。").arg(name));
    return 0;
}
