#pragma once

#include "data/base/Money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// What a term's fees come to for the stays in it, worked out from the stays alone: no database,
// so that a table of cases can say what each move in a term is charged.
namespace Fees {

// How a term's fee follows the moves during the term: by the days of each stay (the day a
// stay ends is the next one's, or nobody's), by the whole months a stay is in (a month goes to
// the first room of it), or not at all (the fee of the first room, for the whole term).
enum class Method { ByDays, ByMonths, NoChange };

// One stay, as much of it as the fees need.
struct ChargedStay
{
    qint64 id = 0;            // 记录编号
    qint64 residence = 0;     // the stays of one residence are charged together
    QDate start;              // the move-in day; invalid when the history does not know it
    QDate end;                // the move-out day, not charged; invalid while the stay lasts
    std::optional<Money> fee; // its type's fee for the term; none when the type has none
};

// A stay's share of the term's fee.
struct StayPart
{
    qint64 stay = 0;
    qint64 residence = 0;
    QDate from, to; // the first and the last day it pays for; invalid when it pays for none
    int units = 0;  // the days or months charged (1 of 1 for a whole term)
    int of = 0;     // of the term's
    Money amount;
};

// The term's days (first to last, both included) charged to the stays with a fee, one part a
// stay in the order given (amount 0 for a stay that falls outside the term or gets nothing).
// The parts of one residence add up to its whole share rounded once to the fen (Money::share
// of the running total), so that the stays of a student who changes room between rooms of one
// fee come to exactly that fee.
QList<StayPart> partsOfTerm(const QDate &first, const QDate &last, const QList<ChargedStay> &stays,
                            Method method);

// What a part was charged for, as the lists show it: "92/184 天", "4/5 个月", "整学期".
QString basisText(const StayPart &part, Method method, const QString &periodWord);

} // namespace Fees
