#pragma once

#include "data/base/Money.h"
#include "data/dormitory/Fees.h"

#include <QDate>
#include <QString>

#include <optional>

struct Invocation;
struct TextTable;

// What the fee commands read from their command lines and how they print amounts: each
// reading says what is wrong on standard error and gives nothing.
namespace FeeArguments {

std::optional<qint16> studentNumber(const QString &text);
std::optional<Money> amount(const QString &text);
// --date DATE, today when not given; --how, cash when not given.
std::optional<QDate> date(const Invocation &invocation);
std::optional<Fees::How> how(const Invocation &invocation);
// The term the option names, through the data store; "没有名为[..]的学期" when none has it.
std::optional<Fees::Term> term(const QString &name);

// An amount as the tool shows it: ¥1,234.50, or 1234.50 for --csv.
QString shown(Money amount, bool csv);
// The table on standard output: aligned, or as CSV for scripts.
bool print(const TextTable &table, bool csv);

} // namespace FeeArguments
