// Several desks on one database at the same moment: each desk is a process of its own with its
// own connection (support/Desk.h), all let go at once.

#include "support/Desk.h"
#include "support/EngineTest.h"
#include "support/ToolRun.h"

#include "data/dormitory/MoveInRules.h"
#include "data/engine/Engine.h"
#include "data/files/DatabaseLocation.h"
#include "data/schema/CarryOvers.h"
#include "data/store/DBCtrl.h"

#include <gtest/gtest.h>

#include <QDir>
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

// Desks started once that run round after round: before each round the test sets the database
// back, then lets all of them go at once.
class DesksInRounds
{
public:
    // Each desk's operation, the same every round.
    DesksInRounds(const QString &location, const QStringList &operations, int rounds)
        : m_rounds(rounds)
    {
        m_go = m_dir.filePath(QStringLiteral("go"));
        for (const QString &operation : operations) {
            QStringList each;
            for (int round = 1; round <= rounds; ++round)
                each << QStringLiteral("round:%1").arg(round) << operation;
            m_desks.push_back(std::make_unique<QProcess>());
            EXPECT_TRUE(startDesk(*m_desks.back(), location, m_go, each));
        }
        // Past their first wait; each round waits for its own.
        QFile(m_go).open(QIODevice::WriteOnly);
    }
    // Desks stopped before their last round (a test that failed) are ended.
    ~DesksInRounds()
    {
        for (auto &desk : m_desks) {
            if (!desk->waitForFinished(m_finished ? 10000 : 0)) {
                desk->kill();
                desk->waitForFinished();
            }
        }
    }
    // Lets the round go; each desk's line.
    QStringList round(int number)
    {
        QFile(m_go + QStringLiteral("-%1").arg(number)).open(QIODevice::WriteOnly);
        QStringList lines;
        for (auto &desk : m_desks) {
            while (!desk->canReadLine() && desk->waitForReadyRead(60000)) {
            }
            lines.append(QString::fromUtf8(desk->readLine()).trimmed());
            EXPECT_FALSE(lines.last().isEmpty()) << desk->readAllStandardError().toStdString();
        }
        m_finished = number == m_rounds;
        return lines;
    }

private:
    QTemporaryDir m_dir;
    QString m_go;
    std::vector<std::unique_ptr<QProcess>> m_desks;
    int m_rounds;
    bool m_finished = false;
};

// Rooms 101-103 of eight beds for boys, 104 of four: 28 beds, for the races over them.
QStringList raceRooms()
{
    return {
        QStringLiteral("insert into 房间类型 values (1, '八人间', 8), (2, '四人间', 4)"),
        QStringLiteral("insert into 房间信息 (房间编号, 房间类型, 可否入住, 使用性别) values "
                       "(101, 1, true, '男'), (102, 1, true, '男'), (103, 1, true, '男'), "
                       "(104, 2, true, '男')"),
    };
}

// Sets the database back, behind the desks' backs, to the boys given (学号:房间编号) living in
// open stays, under the office's rule.
bool setBack(Engine &db, const QStringList &living, MoveInRules::Rule rule)
{
    EngineError failure;
    QStringList sql{QStringLiteral("delete from 住宿记录"), QStringLiteral("delete from 学生信息")};
    for (const QString &student : living) {
        const QStringList w = student.split(QLatin1Char(':'));
        sql.append(
            QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 房间标识, 年龄, "
                           "日期) select %1, '住着%1', '男', %2, 房间标识, 20, '2026/9/1' "
                           "from 房间信息 where 房间编号 = %2")
                .arg(w.at(0), w.at(1)));
    }
    for (const QString &statement : sql) {
        if (!db.execute(statement, {}, nullptr, &failure)) {
            ADD_FAILURE() << statement.toStdString() << ": " << failure.message().toStdString();
            return false;
        }
    }
    const bool ok =
        Schema::openStaysForEveryStudent(db, &failure) &&
        db.execute(QStringLiteral("update 住宿记录 set 房间标识 = (select r.房间标识 "
                                  "from 房间信息 r where r.房间编号 = 住宿记录.房间编号)"),
                   {}, nullptr, &failure) &&
        MoveInRules::setRule(db, rule, &failure);
    EXPECT_TRUE(ok) << failure.message().toStdString();
    return ok;
}

// Each room holding more students than its beds, with how many and its beds.
QStringList overFull(const TestDatabase &db)
{
    return db.rows(QStringLiteral(
        "select r.房间编号, count(s.学号), t.限住人数 from 房间信息 r join 房间类型 t on "
        "t.类型编号 = r.房间类型 left join 学生信息 s on s.房间标识 = r.房间标识 group by "
        "r.房间编号, t.限住人数 having count(s.学号) > t.限住人数"));
}

// One open stay for each of the students living, in the student's room; none for anyone else.
void expectOneOpenStayEach(const TestDatabase &db, int students)
{
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息 s where (select count(*) "
                                       "from 住宿记录 z where z.学号 = s.学号 and z.迁出日期 is "
                                       "null and z.房间标识 = s.房间标识) <> 1")),
              QStringLiteral("0"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 住宿记录 where 迁出日期 is null")),
              QString::number(students));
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

// Work that checks free beds, the office's rule or a student's room, done by several desks at
// the same moment, comes to what it would one desk after another: no room holds more than its
// beds, no change of room is lost, every student's open stay is in the student's room. Each
// round starts from the same students; rounds enough that a race shows.
TEST_P(SeveralDesks, WorkThatChecksBedsOrRoomsComesAtOnceToWhatItWouldOneAfterAnother)
{
    TestDatabase db(raceRooms());
    const QString full = QStringLiteral("房间[104]已住满(限住 4 人,已住 4 人),不能入住!");
    const struct
    {
        const char *what;
        QStringList living; // 学号:房间编号, in every round
        MoveInRules::Rule rule;
        QStringList desks; // each desk's operation
        // The lines a desk may print; and how many desks must print the first.
        QStringList lines;
        int first;
        int students; // living after the round: -1 for the living ones and 10 a written intake
    } cases[] = {
        {"four intakes of ten boys each into rooms allocated, 25 beds free",
         {"1:104", "2:104", "3:104"},
         MoveInRules::Rule::Accept,
         {"intake:1000:10", "intake:1100:10", "intake:1200:10", "intake:1300:10"},
         {"true", "false changed", "false problems"},
         -1,
         -1},
        {"four sheets of one boy each into the last bed of 104",
         {"1:104", "2:104", "3:104"},
         MoveInRules::Rule::Accept,
         {"intake:1000:1:104", "intake:1100:1:104", "intake:1200:1:104", "intake:1300:1:104"},
         {"true", "false changed", "false problems"},
         1,
         4},
        {"four move-ins into the last bed of 104 where the office refuses a full room",
         {"1:104", "2:104", "3:104"},
         MoveInRules::Rule::Refuse,
         {"add-student:1000:104", "add-student:1100:104", "add-student:1200:104",
          "add-student:1300:104"},
         {"true", "false " + full},
         1,
         4},
        {"four move-ins into the last bed of 104 where the office asks first",
         {"1:104", "2:104", "3:104"},
         MoveInRules::Rule::Ask,
         {"add-student:1000:104", "add-student:1100:104", "add-student:1200:104",
          "add-student:1300:104"},
         {"true", "false 房间[104]已住满(限住 4 人,已住 4 人)。 仍要入住吗?"},
         1,
         4},
        {"four changes of room into the last bed of 104 where the office refuses a full room",
         {"1:104", "2:104", "3:104", "11:101", "12:101", "13:102", "14:103"},
         MoveInRules::Rule::Refuse,
         {"change-room:11:104", "change-room:12:104", "change-room:13:104", "change-room:14:104"},
         {"true", "false " + full},
         1,
         7},
        {"three swaps among the same three students",
         {"1:101", "2:102", "3:103"},
         MoveInRules::Rule::Accept,
         {"swap:1:2", "swap:1:3", "swap:2:3"},
         {"true"},
         3,
         3},
    };
    constexpr int rounds = 8;
    EngineError failure;
    const std::shared_ptr<Engine> behind = DatabaseLocation::open(db.path(), &failure);
    ASSERT_TRUE(behind) << failure.message().toStdString();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DesksInRounds desks(db.path(), c.desks, rounds);
        for (int round = 1; round <= rounds; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(setBack(*behind, c.living, c.rule));

            const QStringList lines = desks.round(round);
            for (const QString &line : lines)
                EXPECT_TRUE(c.lines.contains(line)) << line.toStdString();
            const int first = int(lines.count(c.lines.first()));
            if (c.first >= 0)
                EXPECT_EQ(first, c.first) << lines.join(QStringLiteral(" / ")).toStdString();
            else
                EXPECT_GE(first, 1) << lines.join(QStringLiteral(" / ")).toStdString();
            const int students = c.students >= 0 ? c.students : int(c.living.size()) + 10 * first;
            EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息")),
                      QString::number(students));
            EXPECT_EQ(overFull(db), QStringList());
            if (QString(c.desks.first()).startsWith(QStringLiteral("swap"))) {
                EXPECT_EQ(db.rows(QStringLiteral(
                              "select r.房间编号, count(s.学号) from 房间信息 r left join 学生信息 "
                              "s on s.房间标识 = r.房间标识 where r.房间编号 <= 103 group by "
                              "r.房间编号 order by r.房间编号")),
                          QStringList({"101|1", "102|1", "103|1"}))
                    << "a swap lost";
            }
            expectOneOpenStayEach(db, students);
            if (HasFailure())
                break;
        }
    }
}

// The same through the tool: four intakes of a sheet of ten boys each started together, 25
// beds free. Each either brings its ten in or writes nothing and says why in the program's
// words: the database changed since its check, or no beds are left for its rows.
TEST_P(SeveralDesks, FourIntakesOfTheToolAtOnceFillNoRoomPastItsBeds)
{
    TestDatabase db(raceRooms());
    EngineError failure;
    const std::shared_ptr<Engine> behind = DatabaseLocation::open(db.path(), &failure);
    ASSERT_TRUE(behind) << failure.message().toStdString();
    QStringList sheets;
    for (int desk = 0; desk < 4; ++desk) {
        QString text = QStringLiteral("学号,姓名,性别\n");
        for (int i = 0; i < 10; ++i)
            text += QStringLiteral("%1,新生%1,男\n").arg(1000 + 100 * desk + i);
        sheets.append(QDir(db.directory()).filePath(QStringLiteral("新生%1.csv").arg(desk)));
        ASSERT_TRUE(writeFileBytes(sheets.last(), text.toUtf8()));
    }
    constexpr int rounds = 8;
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(setBack(*behind, {"1:104", "2:104", "3:104"}, MoveInRules::Rule::Accept));
        std::vector<std::unique_ptr<QProcess>> tools;
        for (const QString &sheet : std::as_const(sheets)) {
            tools.push_back(std::make_unique<QProcess>());
            startTool(*tools.back(),
                      {QStringLiteral("intake"), db.path(), sheet, QStringLiteral("--allocate")});
        }
        int written = 0;
        for (auto &tool : tools) {
            ASSERT_TRUE(tool->waitForFinished(60000));
            const QString out = QString::fromUtf8(tool->readAllStandardOutput());
            const QString err = QString::fromUtf8(tool->readAllStandardError());
            if (tool->exitCode() == 0) {
                EXPECT_TRUE(out.contains(QStringLiteral("已入住 10 名学生"))) << out.toStdString();
                ++written;
                continue;
            }
            EXPECT_EQ(tool->exitCode(), 1);
            EXPECT_TRUE(err.startsWith(QStringLiteral("数据库在检查之后有了变化")) ||
                        (out.contains(QStringLiteral("没有可分配的空床位")) &&
                         err.startsWith(QStringLiteral("有问题的行"))))
                << out.toStdString() << err.toStdString();
        }
        EXPECT_GE(written, 1);
        EXPECT_EQ(overFull(db), QStringList());
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息")),
                  QString::number(3 + 10 * written));
        expectOneOpenStayEach(db, 3 + 10 * written);
        if (HasFailure())
            break;
    }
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
