/*
 * Turns the fee commands' texts into typed values and prints their tables. A reader gives an empty
 * optional when its text cannot be used, so a command can stop there with status 1. Term names are
 * looked up through the data store, which must therefore be set up first.
 */
#include "FeeArguments.h"

#include "CommandLine.h"
#include "ToolOutput.h"

#include "data/base/Text.h"
#include "data/base/TextTable.h"
#include "export/CsvFormat.h"

#include <iostream>

namespace FeeArguments {

std::optional<qint16> studentNumber(const QString &text)
{
    bool ok = false;
    const int number = trimSpaces(text).toInt(&ok);
    // The range is tested on the int, before narrowing: 40000 would otherwise become student
    // -25536.
    if (!ok || number < -32768 || number > 32767) {
        err(QStringLiteral("学号[%1]不是 -32768 到 32767 之间的数。").arg(text));
        return std::nullopt;
    }
    return qint16(number);
}

std::optional<Money> amount(const QString &text)
{
    QString why;
    const std::optional<Money> read = Money::parse(text, &why);
    if (!read)
        err(why);
    return read;
}

std::optional<QDate> date(const Invocation &invocation)
{
    // An invalid QDate means the option was not given, while an empty optional means it could not
    // be read; callers must tell the two apart.
    if (!invocation.has(QStringLiteral("--date")))
        return QDate();
    const QString text = invocation.value(QStringLiteral("--date"));
    const QDate day = readDate(text);
    if (!day.isValid()) {
        err(QStringLiteral("日期[%1]无法识别,请写成 2026-09-01 的样子。").arg(text));
        return std::nullopt;
    }
    return day;
}

std::optional<Fees::How> how(const Invocation &invocation)
{
    if (!invocation.has(QStringLiteral("--how")))
        return Fees::How::Cash;
    const std::optional<Fees::How> named =
        Fees::howNamed(invocation.value(QStringLiteral("--how")));
    if (!named) {
        QStringList all;
        for (const Fees::How how : Fees::everyHow())
            all.append(Fees::text(how));
        err(QStringLiteral("--how 应为 %1 之一。").arg(all.join(QStringLiteral("、"))));
    }
    return named;
}

std::optional<Fees::Term> term(const QString &name)
{
    const Fallible<std::optional<Fees::Term>> found = Fees::termNamed(name);
    // A failed lookup ends here without a message of its own, unlike a name that no term has.
    if (!found)
        return std::nullopt;
    if (!*found)
        err(QStringLiteral("没有名为[%1]的学期(tarnwick-db terms 列出所有学期)。").arg(name));
    return *found;
}

QString shown(Money amount, bool csv)
{
    return csv ? amount.plain() : amount.shown();
}

bool print(const TextTable &table, bool csv)
{
    if (csv) {
        // For scripts, as report --csv: every text exactly as it is stored.
        const QByteArray text = CsvFormat::table(table, CsvFormat::Guard::None);
        std::cout.write(text.constData(), text.size());
        // Flushed before the stream is tested, so that a failed write shows in the result.
        std::cout.flush();
    } else {
        printAligned(QString(), table);
    }
    return bool(std::cout);
}

} // namespace FeeArguments
