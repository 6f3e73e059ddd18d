// Several desks on one database at the same moment: each desk is a process of its own with its
// own connection (support/Desk.h), all let go at once.

#include "support/Desk.h"
#include "support/EngineTest.h"

#include "data/engine/Engine.h"
#include "data/files/DatabaseLocation.h"
#include "data/store/DBCtrl.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

class SeveralDesks : public EngineTest
{
};

// Runs each desk's operations, all desks starting at the same moment; each desk's lines.
QList<QStringList> atOnce(const QString &location, const QList<QStringList> &operations)
{
    QTemporaryDir dir;
    const QString go = dir.filePath(QStringLiteral("go"));
    std::vector<std::unique_ptr<QProcess>> desks;
    for (const QStringList &ops : operations) {
        desks.push_back(std::make_unique<QProcess>());
        EXPECT_TRUE(startDesk(*desks.back(), location, go, ops));
    }
    QFile(go).open(QIODevice::WriteOnly);
    QList<QStringList> lines;
    for (auto &desk : desks) {
        EXPECT_TRUE(desk->waitForFinished(60000));
        EXPECT_EQ(desk->exitCode(), 0) << desk->readAllStandardError().toStdString();
        lines.append(QString::fromUtf8(desk->readAllStandardOutput())
                         .split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    }
    return lines;
}

QStringList numbered(const QString &pattern, int from, int count)
{
    QStringList operations;
    for (int i = from; i < from + count; ++i)
        operations.append(pattern.arg(i));
    return operations;
}

} // namespace

RUN_ON_EACH_ENGINE(SeveralDesks);

TEST_P(SeveralDesks, AKeyTakenByTwoDesksAtOnceGoesToOneTheOtherBeingToldItIsTaken)
{
    TestDatabase db(standardSeed());
    const struct
    {
        const char *what;
        QString operation; // %1: the key both desks want
        QString stored;    // how many rows hold it: %1
    } cases[] = {
        {"a student number", QStringLiteral("add-student:%1:101"),
         QStringLiteral("select count(*) from 学生信息 where 学号 = %1")},
        {"a room number", QStringLiteral("add-room:%1:1"),
         QStringLiteral("select count(*) from 房间信息 where 房间编号 = %1")},
        {"a type name", QStringLiteral("add-type:类型%1"),
         QStringLiteral("select count(*) from 房间类型 where 类型名称 = '类型%1'")},
    };
    constexpr int keys = 15;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList operations = numbered(c.operation, 1000, keys);
        const QList<QStringList> results = atOnce(db.path(), {operations, operations});
        ASSERT_EQ(results.size(), 2);
        ASSERT_EQ(results[0].size(), keys);
        ASSERT_EQ(results[1].size(), keys);
        for (int i = 0; i < keys; ++i) {
            // One desk got it; the other was refused as if its check had found it: no box.
            EXPECT_EQ(QStringList({results[0][i], results[1][i]}).count(QStringLiteral("true")), 1)
                << results[0][i].toStdString() << " / " << results[1][i].toStdString();
            EXPECT_TRUE(results[0][i] == QLatin1String("true") ||
                        results[0][i] == QLatin1String("false"))
                << results[0][i].toStdString();
            EXPECT_TRUE(results[1][i] == QLatin1String("true") ||
                        results[1][i] == QLatin1String("false"))
                << results[1][i].toStdString();
            EXPECT_EQ(db.scalar(c.stored.arg(1000 + i)), QStringLiteral("1"));
        }
        // The one who moved in has one stay, the one refused none.
        if (c.operation.startsWith(QStringLiteral("add-student")))
            EXPECT_EQ(db.scalar(QStringLiteral("select count(*) || ' ' || count(distinct 学号) "
                                               "from 住宿记录 where 学号 >= 1000")),
                      QStringLiteral("%1 %1").arg(keys));
    }
}

TEST_P(SeveralDesks, TypesAddedAtOnceAllComeWithIdsOfTheirOwn)
{
    TestDatabase db(standardSeed());
    const QList<QStringList> results =
        atOnce(db.path(), {numbered(QStringLiteral("add-type:甲%1"), 1, 12),
                           numbered(QStringLiteral("add-type:乙%1"), 1, 12),
                           numbered(QStringLiteral("add-type:丙%1"), 1, 12)});
    for (const QStringList &desk : results)
        EXPECT_EQ(desk, QStringList(12, QStringLiteral("true")));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 房间类型")), QStringLiteral("39"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(distinct 类型编号) from 房间类型")),
              QStringLiteral("39"));
}

// The server holds every desk to the references; on a file (two programs opened on one by
// mistake) each move-in checks its room inside its transaction.
TEST_P(SeveralDesks, DeletingATypeWhileAnotherDeskMovesSomeoneInLeavesNoRowWithoutItsParent)
{
    // Types 1..8, each with rooms T01..T05; nobody lives anywhere yet.
    QStringList seed;
    for (int type = 1; type <= 8; ++type) {
        seed.append(QStringLiteral("insert into 房间类型 values (%1, '类型%1', 4)").arg(type));
        for (int room = 1; room <= 5; ++room)
            seed.append(QStringLiteral("insert into 房间信息 (房间编号, 房间类型, 可否入住, "
                                       "使用性别) values (%1, %2, true, '男')")
                            .arg(type * 100 + room)
                            .arg(type));
    }
    TestDatabase db(seed);
    QStringList moveIns;
    for (int type = 1; type <= 8; ++type) {
        for (int room = 1; room <= 5; ++room)
            moveIns.append(
                QStringLiteral("add-student:%1:%2").arg(type * 100 + room).arg(type * 100 + room));
    }
    const QList<QStringList> results =
        atOnce(db.path(), {numbered(QStringLiteral("delete-type:%1"), 1, 8), moveIns});
    EXPECT_EQ(results.at(0), QStringList(8, QStringLiteral("true")))
        << "each delete went through, run again where it lost";
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息 where 房间编号 not in "
                                       "(select 房间编号 from 房间信息)")),
              QStringLiteral("0"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 房间信息 where 房间类型 not in "
                                       "(select 类型编号 from 房间类型)")),
              QStringLiteral("0"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 房间类型")), QStringLiteral("0"));
    // Each student who moved in has one stay, closed with the type's deletion: none lasts.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 住宿记录")),
              QString::number(results.at(1).count(QStringLiteral("true"))));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 住宿记录 where 迁出日期 is null or "
                                       "结束方式 <> '删除类型'")),
              QStringLiteral("0"));
}

// Two desks recording payments at the same moment, round after round: every payment gets a
// receipt number of its own, the numbers running on without a gap or a second use, and each
// account counts every payment made to it.
TEST_P(SeveralDesks, PaymentsRecordedAtOnceNeverShareAReceiptNumber)
{
    TestDatabase db(standardSeed());
    constexpr int rounds = 3;
    constexpr int each = 20;
    QStringList numbers;
    for (int round = 0; round < rounds; ++round) {
        const QList<QStringList> results =
            atOnce(db.path(), {numbered(QStringLiteral("pay:1:%1"), 100, each),
                               numbered(QStringLiteral("pay:3:%1"), 200, each)});
        ASSERT_EQ(results.size(), 2);
        for (const QStringList &desk : results) {
            ASSERT_EQ(desk.size(), each);
            for (const QString &line : desk) {
                ASSERT_TRUE(line.startsWith(QStringLiteral("true "))) << line.toStdString();
                numbers.append(line.mid(5));
            }
        }
    }
    QStringList expected;
    for (int n = 1; n <= 2 * rounds * each; ++n)
        expected.append(QString::number(n));
    std::sort(numbers.begin(), numbers.end(),
              [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(distinct 收据号) || ' ' || max(收据号) from "
                                       "住宿费收支")),
              QStringLiteral("%1 %1").arg(2 * rounds * each));
    // Desk 1 paid 100..119 fen each round, desk 2 200..219: the accounts hold every one.
    EXPECT_EQ(db.rows(QStringLiteral("select 学号 || ':' || 已缴 from 住宿费账户 order by 学号")),
              QStringList({QStringLiteral("1:%1").arg(rounds * 2190),
                           QStringLiteral("3:%1").arg(rounds * 4190)}));
}
