// tarnwick-db pay LOCATION STUDENT AMOUNT [--how HOW] [--date DATE] [--note TEXT]: a payment
// as a clerk records it, with its receipt number; refund the same for money paid back.

#include "CommandLine.h"
#include "Commands.h"
#include "DataStoreLocation.h"
#include "FeeArguments.h"
#include "ToolOutput.h"

#include "data/dormitory/Fees.h"

namespace {

// The entry the command line gives, or nothing (having said why).
std::optional<Fees::Payment> entryOf(const Invocation &invocation)
{
    // All four values are read before any is tested, so one bad argument does not keep the others
    // from being checked in the same run.
    const std::optional<qint16> student = FeeArguments::studentNumber(invocation.operands.at(1));
    const std::optional<Money> amount = FeeArguments::amount(invocation.operands.at(2));
    const std::optional<QDate> day = FeeArguments::date(invocation);
    const std::optional<Fees::How> how = FeeArguments::how(invocation);
    if (!student || !amount || !day || !how)
        return std::nullopt;
    // The members are filled by position, so this order has to match the declaration of
    // Fees::Payment.
    return Fees::Payment{0,    *student, *amount,
                         *day, *how,     invocation.value(QStringLiteral("--note"))};
}

// Words a balance by its sign: zero is paid up, a positive amount is still owed, and a negative
// one is money paid ahead. An owed amount of -50 is negated first and so shown as 50 paid ahead,
// without a minus sign.
QString owedText(Money owed)
{
    if (owed.isZero())
        return QStringLiteral("已缴清");
    return owed.isNegative() ? QStringLiteral("预交 %1").arg((-owed).shown())
                             : QStringLiteral("尚欠 %1").arg(owed.shown());
}

} // namespace

// Status 2 means the arguments were wrong and the data store was not touched; from there on a
// failure gives 1 or what notDone returns.
int runPay(const Invocation &invocation)
{
    const std::optional<Fees::Payment> payment = entryOf(invocation);
    if (!payment)
        return 2;
    if (!useDataStore(invocation.operands.at(0), DataStoreUse::Changing))
        return 1;
    const Fallible<Fees::Receipt> paid = Fees::pay(*payment);
    if (!paid)
        return notDone(paid.outcome);
    // The first two calls fill %1 and %2, so the five texts of the last call go to %3 to %7. They
    // come from the receipt, not from the command line.
    out(QStringLiteral("收据号 %1: 学号 %2 %3 缴住宿费 %4(%5,%6);%7。")
            .arg(paid->numberText)
            .arg(paid->student)
            .arg(paid->name, paid->amount.shown(), paid->how, paid->date.toString(Qt::ISODate),
                 owedText(paid->owedAfter)));
    return 0;
}

int runRefund(const Invocation &invocation)
{
    const std::optional<Fees::Payment> payment = entryOf(invocation);
    if (!payment)
        return 2;
    if (!useDataStore(invocation.operands.at(0), DataStoreUse::Changing))
        return 1;
    const Fallible<qint64> refunded = Fees::refund(*payment);
    if (!refunded)
        return notDone(refunded.outcome);
    // The refund is already made here, so a failed read or a missing account only leaves the
    // balance out of the message, and the status stays 0. The account is read after the refund so
    // that the balance includes it.
    const Fallible<std::optional<Fees::Account>> account = Fees::accountOfStudent(payment->student);
    out(QStringLiteral("学号 %1 退住宿费 %2(%3)%4。")
            .arg(payment->student)
            .arg(payment->amount.shown(), Fees::text(payment->how),
                 account && *account ? QStringLiteral(";") + owedText((*account)->balance.owed())
                                     : QString()));
    return 0;
}
