#pragma once

#include "RecordsetModel.h"
#include "common/MessageBox.h"
#include "data/base/Money.h"
#include "data/base/Outcome.h"
#include "data/base/Text.h"
#include "data/dormitory/Rooms.h"
#include "data/engine/Recordset.h"

#include <QDate>
#include <QString>

#include <optional>

// What the fee windows share: their lists are snapshots of what the data library worked out,
// amounts kept as fen and shown as ¥1,234.50 (sorted as numbers), and an operation's outcome
// told once.
class FeeRows
{
public:
    explicit FeeRows(const QStringList &names) : m_rows(names) {}
    FeeRows &text(const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        m_rows.addText(utf8.constData(), utf8.size());
        return *this;
    }
    FeeRows &number(qint64 number)
    {
        m_rows.addInteger(number);
        return *this;
    }
    FeeRows &money(Money amount) { return number(amount.inFen()); }
    // Shown as the move-in dates are; empty when there is none.
    FeeRows &date(const QDate &day) { return text(day.isValid() ? shortDateText(day) : QString()); }
    void endRow() { m_rows.endRow(); }
    Recordset finish() { return m_rows.finish(); }

private:
    RecordsetBuilder m_rows;
};

// A column of amounts in fen, shown as money, exported as plain numbers (1234.50).
inline RecordsetModel::Column moneyColumn(const QString &header, const QString &field)
{
    const auto amount = [](const Value &value, bool shown) {
        if (value.type() != Value::Type::Integer)
            return QString();
        const Money money = Money::fen(value.toInt());
        return shown ? money.shown() : money.plain();
    };
    return {header,         field,
            Qt::AlignRight, [amount](const Value &value) { return amount(value, true); },
            false,          [amount](const Value &value) { return amount(value, false); }};
}

// What a student's balance (charged minus paid) says: 欠费 ¥300.00, 已结清, 预缴 ¥50.00; none
// without an account.
inline QString balanceText(const std::optional<Money> &owed)
{
    if (!owed)
        return QStringLiteral("无费用记录");
    if (owed->isZero())
        return QStringLiteral("已结清");
    return owed->isNegative() ? QStringLiteral("预缴 ") + (-*owed).shown()
                              : QStringLiteral("欠费 ") + owed->shown();
}

// An account's room as the user reads it, "3号楼 512": by its number alone when it is in no
// building, or no longer there.
inline QString accountRoomText(RoomId room, qint16 number)
{
    const Fallible<std::optional<Rooms::Room>> found = Rooms::withId(room);
    return found && *found ? (*found)->name() : QString::number(number);
}
