/*
 * Holds Money to its rules for reading typed amounts, showing them, sharing them out and writing
 * them in capitals. Amounts are compared as whole fen, a hundredth of a yuan, so no check depends
 * on floating point.
 */
#include "data/base/Money.h"

#include <gtest/gtest.h>

namespace {

struct Typed
{
    const char *text;
    qint64 fen; // -1: refused
};

class MoneyParsing : public ::testing::TestWithParam<Typed>
{
};

// A refusal must come with a reason in why, and an accepted amount must match to the fen.
TEST_P(MoneyParsing, TakesAmountsToTheFenAndRefusesTheRest)
{
    const Typed typed = GetParam();
    QString why;
    const std::optional<Money> amount = Money::parse(QString::fromUtf8(typed.text), &why);
    if (typed.fen < 0) {
        // The streamed value is evaluated only if the check fails, which is when amount does hold
        // one.
        EXPECT_FALSE(amount.has_value()) << amount->inFen();
        EXPECT_FALSE(why.isEmpty());
    } else {
        ASSERT_TRUE(amount.has_value()) << why.toStdString();
        EXPECT_EQ(amount->inFen(), typed.fen);
    }
}

// Full-width digits, a currency sign and commas between groups of three are taken. The upper limit
// is itself allowed: 10000000 passes and one fen more is refused.
INSTANTIATE_TEST_SUITE_P(
    Money, MoneyParsing,
    ::testing::Values(Typed{"1200", 120000}, Typed{"1200.5", 120050}, Typed{"1,200.50", 120050},
                      Typed{"¥1,234.56", 123456}, Typed{"￥ 80 元", 8000}, Typed{"０.０１", 1},
                      Typed{"0", 0}, Typed{"10000000", 1000000000}, Typed{"10000000.01", -1},
                      Typed{"99999999999999999999", -1}, Typed{"-5", -1}, Typed{"+5", -1},
                      Typed{"1.234", -1}, Typed{"12a", -1}, Typed{"", -1}, Typed{"1.", -1},
                      Typed{".5", -1}, Typed{"1,20", -1}, Typed{"12,345,67.00", -1},
                      Typed{"1e3", -1}, Typed{"NaN", -1}));

TEST(Money, ShowsYuanWithThousandsAndTwoDecimals)
{
    EXPECT_EQ(Money::fen(123450).shown(), QStringLiteral("¥1,234.50"));
    EXPECT_EQ(Money::fen(5).shown(), QStringLiteral("¥0.05"));
    EXPECT_EQ(Money::fen(-2000).shown(), QStringLiteral("-¥20.00"));
    EXPECT_EQ(Money::fen(100000000000).shown(), QStringLiteral("¥1,000,000,000.00"));
    // The plain form has neither currency sign nor commas.
    EXPECT_EQ(Money::fen(-123456).plain(), QStringLiteral("-1234.56"));
}

TEST(Money, SharesRoundHalfAwayFromZeroToTheFen)
{
    // 1,200 yuan for 30 of a term's 140 days: 257.142857... yuan.
    EXPECT_EQ(Money::fen(120000).share(30, 140).inFen(), 25714);
    // Half a fen becomes 1, and minus half becomes -1, so a refund rounds like a charge.
    EXPECT_EQ(Money::fen(1).share(1, 2).inFen(), 1);
    EXPECT_EQ(Money::fen(-1).share(1, 2).inFen(), -1);
    EXPECT_EQ(Money::fen(100).share(1, 3).inFen(), 33);
    EXPECT_EQ(Money::fen(100).share(2, 3).inFen(), 67);
    // A whole of zero parts gives 0 and does not divide.
    EXPECT_EQ(Money::fen(100).share(3, 0).inFen(), 0);
    // The shares of the parts of a whole add up to within a fen of it; the caller gives the
    // last part what is left.
    EXPECT_EQ(Money::fen(120000).share(140, 140).inFen(), 120000);
}

} // namespace

TEST(Money, WritesAmountsInCapitalsAsAReceiptDoes)
{
    // A gap between digits is written as a single 零, and 整 closes an amount that has no fen: 50
    // ends in 整, 5 does not.
    const struct
    {
        qint64 fen;
        const char *capitals;
    } cases[] = {
        {0, "零元整"},
        {123450, "壹仟贰佰叁拾肆元伍角整"},
        {123405, "壹仟贰佰叁拾肆元零伍分"},
        {123455, "壹仟贰佰叁拾肆元伍角伍分"},
        {50, "伍角整"},
        {5, "伍分"},
        {1000, "壹拾元整"},
        {10100, "壹佰零壹元整"},
        {100400, "壹仟零肆元整"},
        {101000, "壹仟零壹拾元整"},
        {1000000, "壹万元整"},
        {1000100, "壹万零壹元整"},
        {2050000, "贰万零伍佰元整"},
        {10010000, "壹拾万零壹佰元整"},
        {123456700, "壹佰贰拾叁万肆仟伍佰陆拾柒元整"},
        {1000000000, "壹仟万元整"},
        {-2000, "负贰拾元整"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Money::fen(c.fen).inCapitals(), QString::fromUtf8(c.capitals)) << c.fen;
}
