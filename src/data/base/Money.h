#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// An amount of money, kept exactly as whole fen (1 yuan = 100 fen), never as a floating-point
// number: fees, payments, refunds and costs add up to the fen whatever their number.
class Money
{
public:
    constexpr Money() = default;
    static constexpr Money fen(qint64 fen) { return Money(fen); }

    constexpr qint64 inFen() const { return m_fen; }
    constexpr bool isZero() const { return m_fen == 0; }
    constexpr bool isNegative() const { return m_fen < 0; }

    constexpr Money operator+(Money other) const { return Money(m_fen + other.m_fen); }
    constexpr Money operator-(Money other) const { return Money(m_fen - other.m_fen); }
    constexpr Money operator-() const { return Money(-m_fen); }
    Money &operator+=(Money other)
    {
        m_fen += other.m_fen;
        return *this;
    }
    Money &operator-=(Money other)
    {
        m_fen -= other.m_fen;
        return *this;
    }
    friend constexpr auto operator<=>(Money, Money) = default;

    // The share parts/whole of the amount, rounded half away from zero to the fen (a fee for
    // some of a term's days).
    Money share(qint64 parts, qint64 whole) const;

    // As the program shows it: "¥1,234.50", "-¥20.00".
    QString shown() const;
    // As it is typed and stored in a file for programs: "1234.50", "-20.00".
    QString plain() const;
    // In capitals, as a receipt writes the amount: "壹仟贰佰叁拾肆元伍角整", "零元整",
    // "负贰拾元整".
    QString inCapitals() const;

    // The largest amount the program takes in one entry (¥10,000,000.00), so that every sum
    // of a register stays far inside 64 bits.
    static constexpr qint64 largestFen = 1'000'000'000;

    // What a user typed: digits with at most two decimals, optionally "¥", "￥" or "元", thousands
    // separators ",", full-width digits; no sign (a refund or a correction says its own
    // direction). Nothing when the text is not such an amount or is larger than largestFen;
    // why, in the program's words, in *why.
    static std::optional<Money> parse(const QString &text, QString *why = nullptr);

private:
    constexpr explicit Money(qint64 fen) : m_fen(fen) {}
    qint64 m_fen = 0;
};
