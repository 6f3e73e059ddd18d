// What a term's stays are charged, worked out from the stays alone: a table of moves in a term
// and what each method makes of them.

#include "data/dormitory/FeeCharges.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace Fees;

namespace {

// The term of the table: 2026-09-01 to 2026-12-31, 122 days in four months.
const QDate first(2026, 9, 1);
// The last day is charged too: 30 + 31 + 30 + 31 = 122 days, the "of" in the parts charged by
// days.
const QDate last(2026, 12, 31);

const Money fourBeds = Money::fen(120000); // ¥1,200.00
const Money single = Money::fen(200000);   // ¥2,000.00
// Half of it, 61/122, is 60000.5 fen. Rounding both halves up would give 120002 fen, one more than
// the fee, so the second part has to give way: 600.01 and 600.00.
const Money odd = Money::fen(120001);      // ¥1,200.01: halves that round up twice

// The year comes last so that it can be left out: the table's dates mostly fall in 2026.
QDate day(int month, int dayOfMonth, int year = 2026)
{
    return QDate(year, month, dayOfMonth);
}

// A stay of residence r from start to end (invalid: unknown, lasting) at a fee.
ChargedStay stay(qint64 id, qint64 r, const QDate &start, const QDate &end,
                 std::optional<Money> fee)
{
    // A fee of std::nullopt means the room's type has no price, which is not the same as a price
    // of zero.
    return {id, r, start, end, fee};
}

// Each part as "stay:amount:from..to:units/of".
QStringList shown(const QList<StayPart> &parts)
{
    // An invalid date prints as nothing, so a part that covers no days reads "1:0.00:..:0/122".
    QStringList texts;
    for (const StayPart &p : parts)
        texts.append(
            QStringLiteral("%1:%2:%3..%4:%5/%6")
                .arg(p.stay)
                .arg(p.amount.plain(), p.from.toString(Qt::ISODate), p.to.toString(Qt::ISODate))
                .arg(p.units)
                .arg(p.of));
    return texts;
}

} // namespace

TEST(FeeCharges, EachMoveInATermIsChargedAsTheTableSays)
{
    // An invalid date, used in both places: as a start it means unknown, as an end it means still
    // living there.
    const QDate none;
    // A stay's end is the day of moving out and is not charged. From 10-01 to 11-01 is therefore
    // 31 days, up to 10-31, and 120000 fen x 31/122 = 30491.8, shown as 304.92.
    const struct
    {
        const char *what;
        Method method;
        QList<ChargedStay> stays;
        QStringList parts;
    } cases[] = {
        {"living there since before the term, and on",
         Method::ByDays,
         {stay(1, 1, day(9, 1, 2025), none, fourBeds)},
         {"1:1200.00:2026-09-01..2026-12-31:122/122"}},
        {"a stay of unknown start pays the whole term",
         Method::ByDays,
         {stay(1, 1, none, none, fourBeds)},
         {"1:1200.00:2026-09-01..2026-12-31:122/122"}},
        {"moved in during the term: from that day",
         Method::ByDays,
         {stay(1, 1, day(10, 1), none, fourBeds)},
         {"1:904.92:2026-10-01..2026-12-31:92/122"}},
        {"moved out during the term: up to the day before",
         Method::ByDays,
         {stay(1, 1, day(3, 1), day(11, 1), fourBeds)},
         {"1:600.00:2026-09-01..2026-10-31:61/122"}},
        {"in and out during the term",
         Method::ByDays,
         {stay(1, 1, day(10, 1), day(11, 1), fourBeds)},
         {"1:304.92:2026-10-01..2026-10-31:31/122"}},
        {"in and out on one day: nothing",
         Method::ByDays,
         {stay(1, 1, day(10, 1), day(10, 1), fourBeds)},
         {"1:0.00:..:0/122"}},
        {"moved out on the term's first day: nothing",
         Method::ByDays,
         {stay(1, 1, day(3, 1), day(9, 1), fourBeds)},
         {"1:0.00:..:0/122"}},
        {"moved out after the term: the whole of it",
         Method::ByDays,
         {stay(1, 1, day(3, 1), day(2, 1, 2027), fourBeds)},
         {"1:1200.00:2026-09-01..2026-12-31:122/122"}},
        {"to a dearer type on 10-16: each stay by its days",
         Method::ByDays,
         {stay(1, 1, day(3, 1), day(10, 16), fourBeds), stay(2, 1, day(10, 16), none, single)},
         {"1:442.62:2026-09-01..2026-10-15:45/122", "2:1262.30:2026-10-16..2026-12-31:77/122"}},
        {"to a cheaper type on 10-16",
         Method::ByDays,
         {stay(1, 1, day(3, 1), day(10, 16), single), stay(2, 1, day(10, 16), none, fourBeds)},
         {"1:737.70:2026-09-01..2026-10-15:45/122", "2:757.38:2026-10-16..2026-12-31:77/122"}},
        {"between rooms of one fee: the parts add up to the fee to the fen",
         Method::ByDays,
         {stay(1, 1, day(3, 1), day(11, 1), odd), stay(2, 1, day(11, 1), none, odd)},
         {"1:600.01:2026-09-01..2026-10-31:61/122", "2:600.00:2026-11-01..2026-12-31:61/122"}},
        {"a type without a fee is not charged; its residence's other stays are",
         Method::ByDays,
         {stay(1, 1, day(3, 1), day(10, 16), std::nullopt), stay(2, 1, day(10, 16), none, single)},
         {"2:1262.30:2026-10-16..2026-12-31:77/122"}},
        {"two students, each on their own",
         Method::ByDays,
         {stay(1, 1, day(10, 1), none, fourBeds), stay(2, 2, none, day(10, 1), single)},
         {"1:904.92:2026-10-01..2026-12-31:92/122", "2:491.80:2026-09-01..2026-09-30:30/122"}},

        {"by months: moved in on 10-16 pays October on",
         Method::ByMonths,
         {stay(1, 1, day(10, 16), none, fourBeds)},
         {"1:900.00:2026-10-16..2026-12-31:3/4"}},
        {"by months: a month goes to the first room of it",
         Method::ByMonths,
         {stay(1, 1, day(3, 1), day(10, 16), fourBeds), stay(2, 1, day(10, 16), none, single)},
         {"1:600.00:2026-09-01..2026-10-15:2/4", "2:1000.00:2026-11-01..2026-12-31:2/4"}},
        {"by months: out on 11-01 pays September and October",
         Method::ByMonths,
         {stay(1, 1, day(3, 1), day(11, 1), fourBeds)},
         {"1:600.00:2026-09-01..2026-10-31:2/4"}},
        {"by months: out on 11-02 pays November too",
         Method::ByMonths,
         {stay(1, 1, day(3, 1), day(11, 2), fourBeds)},
         {"1:900.00:2026-09-01..2026-11-01:3/4"}},

        {"no change: a move-in pays the whole term",
         Method::NoChange,
         {stay(1, 1, day(10, 16), none, fourBeds)},
         {"1:1200.00:2026-10-16..2026-12-31:1/1"}},
        {"no change: the first room's fee, the change of room nothing",
         Method::NoChange,
         {stay(1, 1, day(3, 1), day(10, 16), fourBeds), stay(2, 1, day(10, 16), none, single)},
         {"1:1200.00:2026-09-01..2026-12-31:1/1", "2:0.00:..:0/1"}},
        {"no change: a move-out pays the whole term",
         Method::NoChange,
         {stay(1, 1, day(3, 1), day(11, 1), fourBeds)},
         {"1:1200.00:2026-09-01..2026-12-31:1/1"}},
    };
    // Stays go in as listed and the parts are compared in order, so a case also fixes the order in
    // which the parts come back.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shown(partsOfTerm(first, last, c.stays, c.method)), c.parts);
    }
}

TEST(FeeCharges, AResidencesPartsAlwaysAddUpToItsShareRoundedOnce)
{
    // Every day of the term as the day of a change between two rooms of odd fees.
    const Money a = Money::fen(133333), b = Money::fen(99999);
    // Starting one day after the term's first day leaves the first stay at least one day, and
    // stopping at the last day leaves the second at least one. Both parts are thus never empty.
    for (QDate change = first.addDays(1); change <= last; change = change.addDays(1)) {
        // Both stays carry residence 7, which makes them share one rounding. The day of the change
        // ends the first stay and begins the second, so it is charged once, to the new room.
        const QList<StayPart> parts = partsOfTerm(
            first, last, {stay(1, 7, day(3, 1), change, a), stay(2, 7, change, QDate(), b)},
            Method::ByDays);
        // Stops here on a wrong count, because the lines below index both parts.
        ASSERT_EQ(parts.size(), 2);
        // Leaves out the day of the change itself: for a change on 10-16 it is 45, and the second
        // room has the other 77.
        const qint64 days = first.daysTo(change);
        // The exact fen are summed before the one division. For a change on 09-03 the rooms come
        // to 2185.79 and 98359.67 fen; rounded apart they make 100546, but the whole is 100545.46,
        // so the parts must add up to 100545.
        const Money whole = Money::fen(a.inFen() * days + b.inFen() * (122 - days)).share(1, 122);
        EXPECT_EQ(parts[0].amount + parts[1].amount, whole) << change.toString().toStdString();
        // No day is lost between the rooms or charged to both.
        EXPECT_EQ(parts[0].units + parts[1].units, 122);
    }
}

TEST(FeeCharges, WhatAPartWasChargedForReadsAsTheListsShowIt)
{
    // The values are the stay, the residence, the first and last day, units, of and the amount, as
    // for a move-in on 10-01.
    const StayPart part{1, 1, day(10, 1), day(12, 31), 92, 122, Money::fen(90492)};
    EXPECT_EQ(basisText(part, Method::ByDays, QStringLiteral("学期")), QStringLiteral("92/122 天"));
    // Dates and amount are left empty here: the text is expected from the units, the method and
    // the period's name alone.
    EXPECT_EQ(basisText({1, 1, {}, {}, 3, 4, {}}, Method::ByMonths, QStringLiteral("学期")),
              QStringLiteral("3/4 个月"));
    // Here the period's name shows, after 整, and the 1/1 does not.
    EXPECT_EQ(basisText({1, 1, {}, {}, 1, 1, {}}, Method::NoChange, QStringLiteral("学年")),
              QStringLiteral("整学年"));
}
