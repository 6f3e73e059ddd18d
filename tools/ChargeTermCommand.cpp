// tarnwick-db charge-term LOCATION --term NAME [--dry-run]: the term's charges from the stays,
// as 生成本学期费用… of the program makes them: what it would charge, then, in one
// transaction, the charges.

#include "CommandLine.h"
#include "Commands.h"
#include "DataStoreLocation.h"
#include "FeeArguments.h"
#include "ToolOutput.h"

#include "data/base/Text.h"
#include "data/base/TextTable.h"
#include "data/dormitory/Fees.h"

#include <algorithm>

// Plans the charges, lists them, and then hands the very plan that was listed to chargeTerm,
// unless it is a dry run.
int runChargeTerm(const Invocation &invocation)
{
    const QString location = invocation.operands.at(0);
    const bool dryRun = invocation.has(QStringLiteral("--dry-run"));
    // A dry run asks for looking only, as it ends before anything is written.
    if (!useDataStore(location, dryRun ? DataStoreUse::LookingOnly : DataStoreUse::Changing))
        return 1;
    const std::optional<Fees::Term> term =
        FeeArguments::term(invocation.value(QStringLiteral("--term")));
    if (!term)
        return 1;
    const Fallible<Fees::ChargePlan> plan = Fees::planCharges(term->id);
    if (!plan)
        return 1;
    // A room type without a price does not stop the run: it is named here and the remaining lines
    // are still charged.
    if (!plan->unpriced.isEmpty())
        err(QStringLiteral("这些房间类型没有%1的住宿费标准,其住宿没有计费: %2")
                .arg(term->name, plan->unpriced.join(QStringLiteral("、"))));
    // Nothing to charge counts as success, so running the command again for a term already charged
    // returns 0.
    if (plan->isEmpty()) {
        out(QStringLiteral("%1 没有要生成的费用。").arg(term->shown()));
        return 0;
    }
    TextTable table;
    table.headers =
        QStringList{QStringLiteral("学号"), QStringLiteral("姓名"),     QStringLiteral("班级"),
                    QStringLiteral("房间"), QStringLiteral("房间类型"), QStringLiteral("起止"),
                    QStringLiteral("计费"), QStringLiteral("金额")};
    // Must match the headers one for one; the building column inserted below adds its own flag.
    table.numberColumns = {true, false, false, true, false, false, false, true};
    for (const Fees::ChargeLine &line : plan->lines)
        table.rows.append(
            {QString::number(line.student), line.name, line.className, QString::number(line.roomNo),
             line.typeName,
             QStringLiteral("%1 - %2").arg(shortDateText(line.from), shortDateText(line.to)),
             line.basis, line.amount.shown()});
    // Where the rooms charged are in buildings, each room's building before it.
    if (std::any_of(plan->lines.cbegin(), plan->lines.cend(),
                    [](const Fees::ChargeLine &l) { return !l.buildingName.isEmpty(); })) {
        // Index 3 is the place of 房间, so the building lands just before it. Headers, flags and
        // rows are shifted together to stay in step, and row i belongs to line i because the rows
        // were appended in the order of plan->lines.
        table.headers.insert(3, QStringLiteral("楼栋"));
        table.numberColumns.insert(3, false);
        for (qsizetype i = 0; i < table.rows.size(); ++i)
            table.rows[i].insert(3, plan->lines.at(i).buildingName);
    }
    printAligned(QString(), table);
    // Made from the plan before anything is charged, so the dry run and the real run end with the
    // same figures. The sign of taken is turned for display under 减少.
    const QString summary =
        QStringLiteral("%1: %2 个住宿,%3 笔费用,合计 %4(增加 %5,减少 %6)")
            .arg(term->shown())
            .arg(plan->residences)
            .arg(plan->lines.size())
            .arg(plan->total().shown(), plan->added.shown(), (-plan->taken).shown());
    if (dryRun) {
        out(summary + QStringLiteral(";--dry-run:没有生成费用。"));
        return 0;
    }
    const Fallible<Fees::ChargePlan> made = Fees::chargeTerm(*plan);
    if (!made)
        return notDone(made.outcome);
    out(summary + QStringLiteral(";已生成。"));
    return 0;
}
