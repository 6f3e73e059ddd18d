/*
 * Splits a term's fee among the stays in it, from its arguments alone. partsOfTerm groups the
 * stays by residence, orders them by start and measures each in units of the chosen method: days,
 * months or the whole term. A running total of fee times units is then rounded at each stay, and
 * the difference from the previous total is that stay's amount. basisText puts the units into
 * words for the lists.
 */
#include "data/dormitory/FeeCharges.h"

#include <QHash>

#include <algorithm>

namespace Fees {

namespace {

// The days [from, until) of a stay: from its start (the term's first day when unknown) to the
// day before it ends (the term's last day while it lasts), within the term.
struct Days
{
    QDate from, to; // both included; to < from when none
};

// The move-out day is not charged, hence the day taken off: a stay from 20 September to 10 October
// pays up to 9 October. A stay outside the term, or one that ends on the day it began, comes out
// with to before from, which count() takes as 0.
Days daysIn(const ChargedStay &stay, const QDate &first, const QDate &last)
{
    const QDate from = stay.start.isValid() ? std::max(stay.start, first) : first;
    const QDate to = stay.end.isValid() ? std::min(stay.end.addDays(-1), last) : last;
    return {from, to};
}

// Both ends count: 20 September to 9 October is 19 days apart and gives 20.
qint64 count(const Days &days)
{
    return days.to < days.from ? 0 : days.from.daysTo(days.to) + 1;
}

// The term's months: each calendar month it touches, cut to the term.
QList<Days> monthsOf(const QDate &first, const QDate &last)
{
    // Stepping from the first of the month keeps addMonths from shortening a day such as the 31st.
    // A term from 10 September to 15 January gives five months, the first and the last cut short
    // but each still one full unit.
    QList<Days> months;
    for (QDate month(first.year(), first.month(), 1); month <= last; month = month.addMonths(1))
        months.append({std::max(month, first), std::min(month.addMonths(1).addDays(-1), last)});
    return months;
}

Days overlap(const Days &a, const Days &b)
{
    return {std::max(a.from, b.from), std::min(a.to, b.to)};
}

} // namespace

QList<StayPart> partsOfTerm(const QDate &first, const QDate &last, const QList<ChargedStay> &stays,
                            Method method)
{
    QList<StayPart> parts;
    // Beyond this check the term has at least one day and one month, so the divisor whole cannot
    // be 0.
    if (!first.isValid() || !last.isValid() || last < first)
        return parts;
    const QList<Days> months = monthsOf(first, last);
    const qint64 termDays = first.daysTo(last) + 1;

    // Each residence's stays with a fee, in the order they began.
    QHash<qint64, QList<int>> byResidence;
    // The hash keeps no order, so the residences are also listed as they are first met.
    QList<qint64> residences;
    for (int i = 0; i < stays.size(); ++i) {
        const ChargedStay &stay = stays.at(i);
        // Dropped before the months are given out, so a stay without a fee does not take a month,
        // or the whole term, from another stay of its residence.
        if (!stay.fee)
            continue;
        if (!byResidence.contains(stay.residence))
            residences.append(stay.residence);
        byResidence[stay.residence].append(i);
    }
    QHash<int, StayPart> partOf;
    for (const qint64 residence : std::as_const(residences)) {
        QList<int> order = byResidence.value(residence);
        // An unknown start comes first, in line with daysIn, which counts such a stay from the
        // term's first day. The id settles equal dates.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const QDate sa = stays.at(a).start, sb = stays.at(b).start;
            if (sa.isValid() != sb.isValid())
                return !sa.isValid();
            return sa != sb ? sa < sb : stays.at(a).id < stays.at(b).id;
        });
        // Units of each stay (days or months), each with the fee it is charged at, in order;
        // the running total of fee x unit is rounded once for each stay's end.
        QHash<int, qint64> units;
        QHash<int, Days> charged;
        qint64 whole = 1;
        switch (method) {
        case Method::ByDays:
            whole = termDays;
            for (const int i : std::as_const(order)) {
                const Days days = daysIn(stays.at(i), first, last);
                units[i] = count(days);
                if (units[i] > 0)
                    charged[i] = days;
            }
            break;
        case Method::ByMonths:
            whole = months.size();
            for (const Days &month : months) {
                // The first stay with a day in the month takes it, and the break keeps it from
                // being charged twice. On a move on 15 October the old room pays for October and
                // the new one from November.
                for (const int i : std::as_const(order)) {
                    const Days in = overlap(daysIn(stays.at(i), first, last), month);
                    if (count(in) == 0)
                        continue;
                    ++units[i];
                    Days &range = charged[i];
                    // A new entry has invalid dates, which marks the stay's first month; later
                    // months only move its end.
                    if (!range.from.isValid())
                        range = in;
                    else
                        range.to = in.to;
                    break;
                }
            }
            break;
        case Method::NoChange:
            for (const int i : std::as_const(order)) {
                const Days days = daysIn(stays.at(i), first, last);
                if (count(days) == 0)
                    continue;
                // The first stay with a day in the term pays 1 of 1 up to the term's last day,
                // even if it ends earlier; the others keep 0 units.
                units[i] = 1;
                charged[i] = {days.from, last};
                break;
            }
            break;
        }
        qint64 running = 0;
        Money before;
        for (const int i : std::as_const(order)) {
            const ChargedStay &stay = stays.at(i);
            running += stay.fee->inFen() * units.value(i);
            // Rounding the total, not each amount, keeps errors from adding up: with a fee of
            // 10000 fen and three stays of one month in three, the last total is 30000 / 3 =
            // 10000, whatever the first two were rounded to. A stay with 0 units leaves the total
            // as it was and gets 0.
            const Money upTo = Money::fen(running).share(1, whole);
            StayPart part;
            part.stay = stay.id;
            part.residence = residence;
            part.units = int(units.value(i));
            part.of = int(whole);
            if (charged.contains(i)) {
                part.from = charged.value(i).from;
                part.to = charged.value(i).to;
            }
            part.amount = upTo - before;
            before = upTo;
            partOf.insert(i, part);
        }
    }
    // Back to the caller's order. Stays without a fee have no part, so match a part to its stay by
    // id, not by position.
    for (int i = 0; i < stays.size(); ++i) {
        if (partOf.contains(i))
            parts.append(partOf.value(i));
    }
    return parts;
}

QString basisText(const StayPart &part, Method method, const QString &periodWord)
{
    switch (method) {
    case Method::ByDays:
        return QStringLiteral("%1/%2 天").arg(part.units).arg(part.of);
    case Method::ByMonths:
        return QStringLiteral("%1/%2 个月").arg(part.units).arg(part.of);
    case Method::NoChange:
        break;
    }
    // Only NoChange gets here: 整 and the period's word, or 不收 for a stay that pays nothing.
    return part.units > 0 ? QStringLiteral("整") + periodWord : QStringLiteral("不收");
}

} // namespace Fees
