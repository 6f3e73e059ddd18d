// tarnwick-db prices LOCATION [--term NAME] [--csv], price-set LOCATION TYPE AMOUNT --from
// TERM: each room type's fee, from a term on.

#include "CommandLine.h"
#include "Commands.h"
#include "DataStoreLocation.h"
#include "FeeArguments.h"
#include "ToolOutput.h"

#include "data/base/TextTable.h"
#include "data/dormitory/Fees.h"
#include "data/dormitory/RoomTypes.h"

// Prints one of two tables: with --term a row for each room type and its fee in that term,
// otherwise a row for each stored price with the term it starts from.
int runPrices(const Invocation &invocation)
{
    const bool csv = invocation.has(QStringLiteral("--csv"));
    if (!useDataStore(invocation.operands.at(0), DataStoreUse::LookingOnly))
        return 1;
    TextTable table;
    if (invocation.has(QStringLiteral("--term"))) {
        // Each type's fee for the term, as its charges are made.
        const std::optional<Fees::Term> term =
            FeeArguments::term(invocation.value(QStringLiteral("--term")));
        if (!term)
            return 1;
        // The fees are keyed by type number and the rows follow the list of types, so a type
        // without a fee in this term still gets a row, marked as having none.
        const Fallible<QHash<qint16, Money>> fees = Fees::pricesIn(term->id);
        const Fallible<QList<RoomTypes::RoomType>> types = RoomTypes::list();
        if (!fees || !types)
            return 1;
        table.headers = QStringList{QStringLiteral("类型编号"), QStringLiteral("房间类型"),
                                    QStringLiteral("住宿费")};
        // One flag for each header, in the same order: here the type number and the fee are number
        // columns and the name is not. A column added to the table needs its flag as well.
        table.numberColumns = {true, false, true};
        for (const RoomTypes::RoomType &type : *types)
            table.rows.append({QString::number(type.id), type.name,
                               fees->contains(type.id)
                                   ? FeeArguments::shown(fees->value(type.id), csv)
                                   : QStringLiteral("(没有)")});
        return FeeArguments::print(table, csv) ? 0 : 1;
    }
    const Fallible<QList<Fees::Price>> prices = Fees::prices();
    if (!prices)
        return 1;
    table.headers = QStringList{QStringLiteral("类型编号"), QStringLiteral("房间类型"),
                                QStringLiteral("自学期"), QStringLiteral("住宿费")};
    table.numberColumns = {true, false, false, true};
    for (const Fees::Price &price : *prices)
        table.rows.append({QString::number(price.type), price.typeName, price.fromTermName,
                           FeeArguments::shown(price.amount, csv)});
    return FeeArguments::print(table, csv) ? 0 : 1;
}

int runPriceSet(const Invocation &invocation)
{
    // The amount needs no database, so a bad one ends with status 2 before the store is opened for
    // changing.
    const std::optional<Money> amount = FeeArguments::amount(invocation.operands.at(2));
    if (!amount)
        return 2;
    if (!useDataStore(invocation.operands.at(0), DataStoreUse::Changing))
        return 1;
    // The type by its name, or by its number.
    const QString typeGiven = invocation.operands.at(1);
    // The name is tried first, so a type that is named "12" wins over the type with number 12.
    Fallible<std::optional<RoomTypes::RoomType>> type = RoomTypes::named(typeGiven);
    bool isNumber = false;
    const int id = typeGiven.toInt(&isNumber);
    // The number is tried only when the name lookup worked and found nothing. The range test
    // protects the cast below: 40000 is a valid int but would become -25536 as a qint16 and could
    // pick another type.
    if (type && !*type && isNumber && id >= -32768 && id <= 32767)
        type = RoomTypes::withId(qint16(id));
    // Two levels are tested: the outer one is empty when the lookup failed, the inner one when it
    // worked but no type matched. Only the second case gets its message here.
    if (!type)
        return 1;
    if (!*type) {
        err(QStringLiteral("没有房间类型[%1]。").arg(typeGiven));
        return 1;
    }
    const std::optional<Fees::Term> term =
        FeeArguments::term(invocation.value(QStringLiteral("--from")));
    if (!term)
        return 1;
    const Outcome set = Fees::setPrice((*type)->id, term->id, *amount);
    if (!set)
        return notDone(set);
    out(QStringLiteral("房间类型 %1 自 %2 起住宿费为 %3。")
            .arg((*type)->name, term->name, amount->shown()));
    return 0;
}
