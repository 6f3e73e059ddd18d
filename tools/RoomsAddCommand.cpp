// tarnwick-db rooms-add LOCATION --from N --to N --type NAME --sex 男|女 [--building NAME]
// [--closed] [--dry-run]: a floor's rooms at once, as 批量添加房间… of the program adds them.

#include "CommandLine.h"
#include "Commands.h"
#include "DataStoreLocation.h"
#include "ToolOutput.h"

#include "data/base/RoomNames.h"
#include "data/dormitory/Buildings.h"
#include "data/dormitory/RoomBatch.h"
#include "data/dormitory/RoomTypes.h"

// Adds a run of rooms in one go, or with --dry-run only shows what would be added. The number
// range is read before the data store is opened; the type and building names are then looked up in
// the open store and turned into ids. The finished request goes to RoomBatch::preview, whose plan
// is printed room by room. The same request reaches RoomBatch::add only when the plan shows no
// problem and this is not a dry run.
int runRoomsAdd(const Invocation &invocation)
{
    const QString location = invocation.operands.at(0);
    const bool dryRun = invocation.has(QStringLiteral("--dry-run"));
    const QString typeName = invocation.value(QStringLiteral("--type"));
    // The two options are joined into one range text: --from 101 --to 120 is read as "101-120".
    const Fallible<QList<RoomBatch::Range>> ranges =
        RoomBatch::readRanges(invocation.value(QStringLiteral("--from")) + QLatin1Char('-') +
                              invocation.value(QStringLiteral("--to")));
    if (!ranges) {
        err(ranges.outcome.text + QStringLiteral("。"));
        return 1;
    }
    if (!useDataStore(location, dryRun ? DataStoreUse::LookingOnly : DataStoreUse::Changing))
        return 1;
    const Fallible<QList<RoomTypes::RoomType>> types = RoomTypes::list();
    if (!types)
        return 1;
    // Type 0 means not found yet, and the lookup below fills it in. The last field is the opposite
    // of --closed: true unless the option is given.
    RoomBatch::Request request{*ranges, 0, invocation.value(QStringLiteral("--sex")),
                               !invocation.has(QStringLiteral("--closed"))};
    for (const RoomTypes::RoomType &type : *types) {
        if (type.name == typeName)
            request.type = type.id;
    }
    if (request.type == 0) {
        err(QStringLiteral("没有名为[%1]的房间类型。").arg(typeName));
        return 1;
    }
    // The rooms of a building (未分楼栋, or none given: of no building).
    const QString buildingName = invocation.value(QStringLiteral("--building"));
    // Decided by whether the option is there, not by its text, so a --building with an empty value
    // is still looked up instead of passing for no building.
    if (invocation.has(QStringLiteral("--building"))) {
        const Fallible<QList<BuildingId>> building = Buildings::namedAll({buildingName});
        if (!building) {
            err(QStringLiteral("--building: ") + building.outcome.text);
            return 1;
        }
        request.building = building->first();
    }
    const QString shownBuilding = request.building ? buildingName : QString();
    const Fallible<RoomBatch::Plan> plan = RoomBatch::preview(request);
    if (!plan)
        return 1;
    // A problem of the request as a whole, told apart from the problems of single rooms, which the
    // plan keeps in its entries.
    if (!plan->requestProblem.isEmpty()) {
        err(plan->requestProblem + QStringLiteral("。"));
        return 1;
    }
    // roomName takes a 16-bit number, so one that does not fit is shown plainly: 40000 would
    // otherwise wrap to -25536 and name a different room.
    for (const RoomBatch::Entry &entry : plan->rooms)
        out(QStringLiteral("房间 %1  %2")
                .arg(entry.number == qint16(entry.number)
                         ? roomName(shownBuilding, qint16(entry.number))
                         : QString::number(entry.number))
                .arg(entry.problem.isEmpty() ? QStringLiteral("可以添加") : entry.problem));
    // One room with a problem stops the whole batch. This comes before the dry-run exit, so a dry
    // run also returns 1 when add() would not be reached.
    if (plan->problems > 0) {
        err(QStringLiteral("%1 个房间有问题,没有添加任何房间。").arg(plan->problems));
        return 1;
    }
    if (dryRun) {
        out(QStringLiteral("共 %1 个房间;--dry-run:没有添加任何房间。").arg(plan->rooms.size()));
        return 0;
    }
    const Fallible<int> added = RoomBatch::add(request);
    if (!added) {
        // The outcome may carry no text; then only the general line below is printed.
        if (!added.outcome.text.isEmpty())
            err(added.outcome.text + QStringLiteral("。"));
        err(QStringLiteral("批量添加房间失败,没有添加任何房间。"));
        return 1;
    }
    out(QStringLiteral("已添加 %1 个房间。").arg(*added));
    return 0;
}
