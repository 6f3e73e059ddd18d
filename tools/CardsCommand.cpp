// tarnwick-db cards LOCATION OUT [--building NAME]...: the door cards of every room, or of the
// rooms of the buildings given, as a PDF of A4 pages.

#include "CardsModule.h"
#include "CommandLine.h"
#include "Commands.h"
#include "DataStoreLocation.h"
#include "ToolOutput.h"

#include "data/dormitory/Buildings.h"
#include "data/dormitory/DoorCards.h"

#include <QFileInfo>

// Tests what costs little before it loads the module and opens the database. A wrong ending of OUT
// is a usage error and returns 2; the other refusals return 1.
int runCards(const Invocation &invocation)
{
    const QString location = invocation.operands.at(0);
    const QString path = invocation.operands.at(1);
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        err(QStringLiteral("OUT 应以 .pdf 结尾: %1").arg(path));
        return 2;
    }
    // exists() follows links and is false for one whose target is missing, so a link is asked
    // about separately; otherwise writing could go through it.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        err(QStringLiteral("文件已存在,不会覆盖: %1").arg(path));
        return 1;
    }
    // Loaded before the data store is opened, so that a missing module ends the command without
    // touching the database.
    const Fallible<const CardsModule::Table *> module = CardsModule::table();
    if (!module) {
        err(module.outcome.text);
        return 1;
    }
    if (!useDataStore(location, DataStoreUse::LookingOnly))
        return 1;
    Rooms::Filter filter;
    if (invocation.has(QStringLiteral("--building"))) {
        const Fallible<QList<BuildingId>> named =
            Buildings::namedAll(invocation.values(QStringLiteral("--building")));
        if (!named) {
            // Only Invalid is printed here; another failure just ends the command with 1.
            if (named.outcome.is(Outcome::Kind::Invalid))
                err(named.outcome.text);
            return 1;
        }
        filter.buildings = *named;
    }
    const Fallible<QList<DoorCards::Card>> cards = DoorCards::cards(filter);
    if (!cards)
        return 1;
    // Stops before writePdf, so a database or building without rooms leaves no file behind.
    if (cards->isEmpty()) {
        err(QStringLiteral("没有房间,没有写入门牌。"));
        return 1;
    }
    if (const Outcome written = (*module)->writePdf(*cards, path, QStringLiteral("门牌"));
        !written) {
        err(written.text);
        return 1;
    }
    out(QStringLiteral("已把 %1 个房间的门牌写入 %2。").arg(cards->size()).arg(path));
    return 0;
}
