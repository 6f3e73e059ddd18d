// tarnwick-db's fee commands, as an office's script runs them: terms and prices, a term's
// charges, payments with their receipts, who owes; on a file and on a server, bad input told and
// nothing written.

#include "support/EngineTest.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// Runs the fee commands against a seeded database and compares their output, error text and exit
// status, then counts table rows to see what was written. The first test is one long story on a
// single database: a term, its prices, charges, payments and a refund, so later balances, receipt
// numbers and row counts rest on the earlier steps. A step added or moved there means working out
// the later figures again. The second test starts from a fresh seed and covers a term that is
// unknown, left out or badly dated. The fixture adds nothing to its base.
class TarnwickDbFees : public EngineTest
{
};

const QString term = QStringLiteral("2026-2027学年第一学期");

ToolRun tool(const QStringList &arguments)
{
    return runTool(arguments);
}

} // namespace

// A TEST_P body runs only for the parameters of an instantiation, so the tests below depend on
// this line to run at all.
RUN_ON_EACH_ENGINE(TarnwickDbFees);

TEST_P(TarnwickDbFees, AScriptChargesATermTakesPaymentsAndListsWhoOwes)
{
    TestDatabase db(standardSeed());
    const QString at = db.path();
    // The start is written with hyphens and the end with slashes on purpose: both forms must be
    // read.
    ASSERT_EQ(tool({QStringLiteral("term-add"), at, term, QStringLiteral("2026-09-01"),
                    QStringLiteral("2026/12/31")})
                  .exitCode,
              0);
    // One type is given by name and one by its number, and one fee has a thousands separator. The
    // braces deduce pairs of const char pointers, hence the fromUtf8 below.
    for (const auto &[type, fee] : {std::pair{"四人间", "1,200"}, std::pair{"2", "900.50"}}) {
        const ToolRun set = tool({QStringLiteral("price-set"), at, QString::fromUtf8(type),
                                  QString::fromUtf8(fee), QStringLiteral("--from"), term});
        ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    }
    const ToolRun prices = tool(
        {QStringLiteral("prices"), at, QStringLiteral("--term"), term, QStringLiteral("--csv")});
    // Amounts in the CSV have two decimals and no separator, so "1,200" comes back as 1200.00 and
    // needs no quotes. A type without a price keeps its row and says so.
    EXPECT_EQ(prices.out, QStringLiteral("类型编号,房间类型,住宿费\r\n1,四人间,1200.00\r\n2,六人间,"
                                         "900.50\r\n5,单人间,(没有)\r\n"));

    // Two stays at 1,200.00 and one at 900.50 make the 3,300.50. The count after it shows that the
    // preview stored no charge, which the real run below relies on to find all three still to do.
    const ToolRun preview = tool({QStringLiteral("charge-term"), at, QStringLiteral("--term"), term,
                                  QStringLiteral("--dry-run")});
    ASSERT_EQ(preview.exitCode, 0) << preview.err.toStdString();
    EXPECT_TRUE(preview.out.contains(QStringLiteral("3 个住宿,3 笔费用,合计 ¥3,300.50")))
        << preview.out.toStdString();
    EXPECT_TRUE(preview.out.contains(QStringLiteral("--dry-run:没有生成费用。")));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 住宿费用")), QStringLiteral("0"));
    const ToolRun charge =
        tool({QStringLiteral("charge-term"), at, QStringLiteral("--term"), term});
    ASSERT_EQ(charge.exitCode, 0) << charge.err.toStdString();
    EXPECT_TRUE(charge.out.contains(QStringLiteral("已生成。")));
    // Charging a term twice must not bill anyone twice: the second run finds nothing left to
    // charge.
    const ToolRun again = tool({QStringLiteral("charge-term"), at, QStringLiteral("--term"), term});
    EXPECT_TRUE(again.out.contains(QStringLiteral("没有要生成的费用。")))
        << again.out.toStdString();

    // The amount carries a full-width yen sign and a unit and has one decimal; it is read as
    // 900.50, exactly what student 3 was charged, so the receipt says the account is settled.
    const ToolRun paid =
        tool({QStringLiteral("pay"), at, QStringLiteral("3"), QStringLiteral("￥900.5元"),
              QStringLiteral("--how"), QStringLiteral("微信/支付宝"), QStringLiteral("--date"),
              QStringLiteral("2026-09-05")});
    ASSERT_EQ(paid.exitCode, 0) << paid.err.toStdString();
    EXPECT_EQ(paid.out, QStringLiteral("收据号 00000001: 学号 3 王芳 缴住宿费 ¥900.50(微信/支付宝,"
                                       "2026-09-05);已缴清。\n"));
    // With no --how the payment is in cash. No --date is given either, so the text is checked only
    // up to the method and from the balance on, leaving the date out. 1,200.00 less 200.00 leaves
    // 1,000.00.
    const ToolRun part =
        tool({QStringLiteral("pay"), at, QStringLiteral("1"), QStringLiteral("200")});
    EXPECT_TRUE(
        part.out.startsWith(QStringLiteral("收据号 00000002: 学号 1 张三 缴住宿费 ¥200.00(现金")))
        << part.out.toStdString();
    EXPECT_TRUE(part.out.endsWith(QStringLiteral(";尚欠 ¥1,000.00。\n")));

    // Bad input: its message, the usage's exit status, nothing written.
    const QString entries = QStringLiteral("select count(*) from 住宿费收支");
    // Zero, a student with neither stay nor account, and a date in the future end with 1; the
    // other cases, whose arguments are malformed or outside what the option takes, end with 2.
    const struct
    {
        QStringList arguments;
        int exitCode;
        QString message;
    } bad[] = {
        {{QStringLiteral("1"), QStringLiteral("-5")}, 2, QStringLiteral("金额不能带正负号。")},
        {{QStringLiteral("1"), QStringLiteral("12.345")},
         2,
         QStringLiteral("金额最多只能有两位小数(到分)。")},
        {{QStringLiteral("1"), QStringLiteral("一百")},
         2,
         QStringLiteral("[一百]不是有效的金额。")},
        {{QStringLiteral("1"), QStringLiteral("10000000.01")},
         2,
         QStringLiteral("金额不能超过 ¥10,000,000.00。")},
        {{QStringLiteral("1"), QStringLiteral("0")}, 1, QStringLiteral("金额必须大于零。")},
        {{QStringLiteral("x"), QStringLiteral("1")},
         2,
         QStringLiteral("学号[x]不是 -32768 到 32767 之间的数。")},
        {{QStringLiteral("99"), QStringLiteral("1")},
         1,
         QStringLiteral("学号为[99]的学生不在住,也没有住宿费账户。")},
        {{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("--how"),
          QStringLiteral("支票")},
         2,
         QStringLiteral("--how 应为 现金、转账、微信/支付宝、其他 之一。")},
        {{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("--date"),
          QStringLiteral("2999-01-01")},
         1,
         QStringLiteral("日期不能晚于今天。")},
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.arguments.join(u' ').toStdString());
        const ToolRun run = tool(QStringList{QStringLiteral("pay"), at} + b.arguments);
        EXPECT_EQ(run.exitCode, b.exitCode);
        // The whole error text is compared, so a message printed twice or followed by the usage
        // would fail.
        EXPECT_EQ(run.err.trimmed(), b.message);
        EXPECT_TRUE(run.out.isEmpty());
        // The 2 are the payments of students 3 and 1 above. Counting after each case shows which
        // one wrote something.
        EXPECT_EQ(db.scalar(entries), QStringLiteral("2"));
    }

    const ToolRun owing =
        tool({QStringLiteral("fees"), at, QStringLiteral("--owing"), QStringLiteral("--csv")});
    ASSERT_EQ(owing.exitCode, 0) << owing.err.toStdString();
    // The output ends with a line break, and skipping empty parts drops the empty piece after it.
    // That leaves the heading and two students; student 3 has paid and is not listed.
    const QStringList lines = owing.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << owing.out.toStdString();
    EXPECT_EQ(lines.at(0), QStringLiteral("学号,姓名,班级,房间,在住,应缴,已缴,欠费,起欠日期"));
    EXPECT_TRUE(lines.contains(QStringLiteral("1,张三,计算机2301班,101,是,1200.00,200.00,1000.00,"
                                              "2026-09-01")));
    EXPECT_TRUE(lines.contains(QStringLiteral("2,李四,,101,是,1200.00,0.00,1200.00,2026-09-01")));

    const ToolRun ofTerm = tool({QStringLiteral("fees"), at, QStringLiteral("--term"), term});
    ASSERT_EQ(ofTerm.exitCode, 0) << ofTerm.err.toStdString();
    // Cells are matched with any number of spaces between them, so the widths of the columns are
    // not fixed here.
    EXPECT_TRUE(ofTerm.out.contains(QRegularExpression(
        QStringLiteral("张三 +计算机2301班 +101 +¥1,200.00 +¥200.00 +¥1,000.00\n"))))
        << ofTerm.out.toStdString();
    // The totals follow from the steps above: 900.50 and 200.00 paid make 1,100.50, and 3,300.50
    // less that leaves 2,200.00 owed.
    EXPECT_TRUE(ofTerm.out.contains(
        QRegularExpression(QStringLiteral("\n +合计 +3 +¥3,300.50 +¥1,100.50 +¥2,200.00\n"))))
        << ofTerm.out.toStdString();

    // 3 paid exactly: nothing to pay back; a payment more can be.
    EXPECT_EQ(
        tool({QStringLiteral("refund"), at, QStringLiteral("3"), QStringLiteral("1")}).exitCode, 1);
    // Puts student 3 50.00 above the charge, so the same command that was just refused for 1 has
    // something to give back.
    ASSERT_EQ(tool({QStringLiteral("pay"), at, QStringLiteral("3"), QStringLiteral("50")}).exitCode,
              0);
    const ToolRun refund =
        tool({QStringLiteral("refund"), at, QStringLiteral("3"), QStringLiteral("50")});
    ASSERT_EQ(refund.exitCode, 0) << refund.err.toStdString();
    EXPECT_EQ(refund.out, QStringLiteral("学号 3 退住宿费 ¥50.00(现金);已缴清。\n"));
    // Covers the whole story, so another recorded fee command anywhere above changes this number.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 操作记录 where 对象 in ('学期', "
                                       "'住宿费标准', '住宿费', '收费')")),
              QStringLiteral("10"));
}

TEST_P(TarnwickDbFees, ATermThatIsNotThereOrMissingIsTold)
{
    TestDatabase db(standardSeed());
    // A well-formed command naming an unknown term ends with 1 and points to the command that
    // lists the terms; leaving the option out, as below, is a usage error and ends with 2.
    const ToolRun none = tool({QStringLiteral("charge-term"), db.path(), QStringLiteral("--term"),
                               QStringLiteral("下学期")});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.err.trimmed(),
              QStringLiteral("没有名为[下学期]的学期(tarnwick-db terms 列出所有学期)。"));
    const ToolRun missing = tool({QStringLiteral("charge-term"), db.path()});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.startsWith(QStringLiteral("charge-term 缺少选项 --term NAME。")));
    const ToolRun overlap = tool({QStringLiteral("term-add"), db.path(), QStringLiteral("甲"),
                                  QStringLiteral("2026-09-01"), QStringLiteral("2026-08-01")});
    EXPECT_EQ(overlap.exitCode, 1);
    EXPECT_EQ(overlap.err.trimmed(), QStringLiteral("学期的结束日期早于开始日期。"));
    // The seed has no terms, so a row here could only come from the refused term-add.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学期")), QStringLiteral("0"));
}
