// tarnwick-db terms LOCATION [--csv], term-add LOCATION TERM FIRST LAST: the office's terms
// (or academic years), which the fees are charged for.

#include "CommandLine.h"
#include "Commands.h"
#include "DataStoreLocation.h"
#include "FeeArguments.h"
#include "ToolOutput.h"

#include "data/base/Text.h"
#include "data/base/TextTable.h"
#include "data/dormitory/Fees.h"

// Lists the terms as a table or as CSV, and adds a term from a name and two dates. Both commands
// open the data store for just the use they need, looking or changing, before they call Fees.
// Unreadable dates end with status 2, other failures with 1.
int runTerms(const Invocation &invocation)
{
    const bool csv = invocation.has(QStringLiteral("--csv"));
    if (!useDataStore(invocation.operands.at(0), DataStoreUse::LookingOnly))
        return 1;
    const Fallible<QList<Fees::Term>> terms = Fees::terms();
    if (!terms)
        return 1;
    TextTable table;
    table.headers = QStringList{QStringLiteral("学期"), QStringLiteral("开始日期"),
                                QStringLiteral("结束日期"), QStringLiteral("天数")};
    // Only the count of days is a number column, which aligned output sets to the right.
    table.numberColumns = {false, false, false, true};
    for (const Fees::Term &term : *terms)
        table.rows.append({term.name, csv ? isoDateText(term.first) : shortDateText(term.first),
                           csv ? isoDateText(term.last) : shortDateText(term.last),
                           QString::number(term.days())});
    return FeeArguments::print(table, csv) ? 0 : 1;
}

int runTermAdd(const Invocation &invocation)
{
    const QString name = invocation.operands.at(1);
    const QDate first = readDate(invocation.operands.at(2));
    const QDate last = readDate(invocation.operands.at(3));
    // Each text is paired with the date read from it, so the message can quote what was typed.
    // Both are checked before the data store is opened for changing.
    for (const auto &[given, read] : {std::pair{invocation.operands.at(2), first},
                                      std::pair{invocation.operands.at(3), last}}) {
        if (!read.isValid()) {
            err(QStringLiteral("日期[%1]无法识别,请写成 2026-09-01 的样子。").arg(given));
            return 2;
        }
    }
    if (!useDataStore(invocation.operands.at(0), DataStoreUse::Changing))
        return 1;
    // The order of the two dates is not checked here; a refusal comes back in the outcome, and
    // notDone() prints it unless it has been told already.
    const Fallible<qint64> added = Fees::addTerm(name, first, last);
    if (!added)
        return notDone(added.outcome);
    out(QStringLiteral("已添加学期 %1。").arg(Fees::Term{*added, name, first, last}.shown()));
    return 0;
}
