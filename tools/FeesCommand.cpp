// tarnwick-db fees LOCATION [--term NAME] [--owing] [--csv]: each account's charges, payments
// and balance, or a term's; with --owing only those who owe (欠费名单).

#include "CommandLine.h"
#include "Commands.h"
#include "DataStoreLocation.h"
#include "FeeArguments.h"
#include "ToolOutput.h"

#include "data/base/Text.h"
#include "data/base/TextTable.h"
#include "data/dormitory/Fees.h"

#include <algorithm>

namespace {

// A day as the tool shows it: the program's short date, ISO for scripts.
QString dayText(const QDate &day, bool csv)
{
    // A missing day becomes an empty cell.
    if (!day.isValid())
        return QString();
    return csv ? isoDateText(day) : shortDateText(day);
}

// The building's column comes first, once any room is in a building.
template <class Row> bool anyBuilding(const QList<Row> &rows)
{
    // Serves both the accounts of all terms and those of one term, since either row type has a
    // building; an empty list gives false.
    for (const Row &row : rows) {
        if (!row.building.isEmpty())
            return true;
    }
    return false;
}

// Lists accounts across terms; a failed query or a failed write gives status 1.
int everyAccount(bool owingOnly, bool csv)
{
    Fees::OwingFilter filter;
    // With --owing the filter keeps its default minimum; otherwise the minimum is cleared, so that
    // accounts below it are listed too.
    if (!owingOnly)
        filter.atLeast.reset();
    const Fallible<Rows<Fees::Owing>> rows = Fees::owing(filter);
    if (!rows)
        return 1;
    // By building, class and 学号, as an office reads its list.
    QList<Fees::Owing> accounts = rows->toList();
    // Each key decides only when the ones before it are equal. Buildings and classes compare as
    // text, so a class \"10\" comes before \"2\", while student numbers compare as numbers, 9
    // before 10.
    std::stable_sort(accounts.begin(), accounts.end(),
                     [](const Fees::Owing &a, const Fees::Owing &b) {
                         if (a.building != b.building)
                             return a.building < b.building;
                         if (a.className != b.className)
                             return a.className < b.className;
                         return a.student < b.student;
                     });
    const bool buildings = anyBuilding(accounts);
    TextTable table;
    table.headers =
        QStringList{QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("班级"),
                    QStringLiteral("房间"), QStringLiteral("在住"), QStringLiteral("应缴"),
                    QStringLiteral("已缴"), QStringLiteral("欠费"), QStringLiteral("起欠日期")};
    // One flag per header, in the same order: nine of each here, ten once the building is put in
    // front. Headers, flags and row cells must change together.
    table.numberColumns = {true, false, false, true, false, true, true, true, false};
    if (buildings) {
        table.headers.prepend(QStringLiteral("楼栋"));
        table.numberColumns.prepend(false);
    }
    for (const Fees::Owing &o : accounts) {
        QStringList row{QString::number(o.student),
                        o.name,
                        o.className,
                        QString::number(o.roomNo),
                        o.living ? QStringLiteral("是") : QStringLiteral("否"),
                        FeeArguments::shown(o.charged, csv),
                        FeeArguments::shown(o.paid, csv),
                        FeeArguments::shown(o.owed(), csv),
                        dayText(o.since, csv)};
        if (buildings)
            row.prepend(o.building);
        table.rows.append(row);
    }
    return FeeArguments::print(table, csv) ? 0 : 1;
}

// Prints one term's accounts and, unless --csv is given, a second table of totals by room type.
int ofTerm(const Fees::Term &term, bool owingOnly, bool csv)
{
    const Fallible<Fees::TermTotals> totals = Fees::totals(term.id);
    if (!totals)
        return 1;
    // Decided from the whole term before --owing drops any rows, and used for both tables, so the
    // building column may stay even when no listed account has a building.
    const bool buildings = anyBuilding(totals->accounts);
    TextTable table;
    table.headers =
        QStringList{QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("班级"),
                    QStringLiteral("房间"), QStringLiteral("应缴"), QStringLiteral("已缴"),
                    QStringLiteral("欠费")};
    table.numberColumns = {true, false, false, true, true, true, true};
    if (buildings) {
        table.headers.prepend(QStringLiteral("楼栋"));
        table.numberColumns.prepend(false);
    }
    for (const Fees::TermTotals::Account &a : totals->accounts) {
        // Skips settled accounts and those with a negative balance: 0 fen is left out, 1 fen is
        // listed. Only this table is filtered; the totals further down still cover the whole term.
        if (owingOnly && a.owed().inFen() <= 0)
            continue;
        QStringList row{QString::number(a.student),
                        a.name,
                        a.className,
                        QString::number(a.roomNo),
                        FeeArguments::shown(a.charged, csv),
                        FeeArguments::shown(a.paid, csv),
                        FeeArguments::shown(a.owed(), csv)};
        if (buildings)
            row.prepend(a.building);
        table.rows.append(row);
    }
    if (!FeeArguments::print(table, csv))
        return 1;
    // A script gets a single table with one header row, so the totals are not printed for it.
    if (csv)
        return 0;
    // The report's page of the term beside it: by building and type, and the whole.
    TextTable byType;
    byType.headers =
        QStringList{QStringLiteral("房间类型"), QStringLiteral("人数"), QStringLiteral("应缴"),
                    QStringLiteral("已缴"), QStringLiteral("欠费")};
    byType.numberColumns = {false, true, true, true, true};
    if (buildings) {
        byType.headers.prepend(QStringLiteral("楼栋"));
        byType.numberColumns.prepend(false);
    }
    QList<Fees::TermTotals::Line> lines = totals->lines;
    // The total goes in last because endsWithTotal, set below, marks the final row as the total.
    lines.append(totals->total);
    for (const Fees::TermTotals::Line &line : std::as_const(lines)) {
        // Amounts use the readable form directly, since the --csv case has already returned.
        QStringList row{line.typeName, QString::number(line.accounts), line.charged.shown(),
                        line.paid.shown(), line.owed().shown()};
        if (buildings)
            row.prepend(line.building);
        byType.rows.append(row);
    }
    byType.endsWithTotal = true;
    out(QString());
    printAligned(QStringLiteral("%1 按房间类型").arg(term.shown()), byType);
    return 0;
}

} // namespace

int runFees(const Invocation &invocation)
{
    const QString location = invocation.operands.at(0);
    const bool csv = invocation.has(QStringLiteral("--csv"));
    const bool owingOnly = invocation.has(QStringLiteral("--owing"));
    // Has to come before any fee query or term lookup: it points the data store at this location
    // and installs the handler that prints its notices. LookingOnly makes it refuse an older
    // database instead of upgrading it.
    if (!useDataStore(location, DataStoreUse::LookingOnly))
        return 1;
    // Without a term the accounts are listed over all terms; an unknown term name ends with status
    // 1 and never falls back to that list.
    if (!invocation.has(QStringLiteral("--term")))
        return everyAccount(owingOnly, csv);
    const std::optional<Fees::Term> term =
        FeeArguments::term(invocation.value(QStringLiteral("--term")));
    if (!term)
        return 1;
    return ofTerm(*term, owingOnly, csv);
}
