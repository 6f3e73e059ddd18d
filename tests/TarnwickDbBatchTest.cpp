// tarnwick-db intake and moveout: the batches of a term from the command line, on a file and
// on a server, writing everything or nothing.

#include "support/EngineTest.h"
#include "support/SheetFiles.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include "data/base/Text.h"
#include "data/dormitory/Stays.h"
#include "data/files/Backups.h"
#include "data/schema/Schema.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>

namespace {

class TarnwickDbBatch : public EngineTest
{
protected:
    QString sheet(const QString &name, const QString &text)
    {
        const QString path = QDir(db->directory()).filePath(name);
        EXPECT_TRUE(writeFileBytes(path, text.toUtf8()));
        return path;
    }
    void SetUp() override
    {
        EngineTest::SetUp();
        if (!IsSkipped())
            db = std::make_unique<TestDatabase>(standardSeed());
    }
    QStringList students() const
    {
        return db->rows(QStringLiteral("select s.学号, 姓名, 性别, 房间编号, 班级, r.学籍号 from "
                                       "学生信息 s left join 学生学籍号 r on r.学号 = s.学号 order "
                                       "by s.学号"));
    }
    std::unique_ptr<TestDatabase> db;
};

QString today()
{
    return shortDateText(QDate::currentDate());
}

} // namespace

RUN_ON_EACH_ENGINE(TarnwickDbBatch);

TEST_P(TarnwickDbBatch, IntakeChoosesTheSheetAndColumnsAndLeavesOutWhatItIsTold)
{
    const QString file = makeSheets(db->directory(), {QStringLiteral("two-sheets.xlsx")});
    const QStringList before = students();
    const QStringList intake = {QStringLiteral("intake"), db->path(), file};
    const QString noControl = QStringLiteral("各列对应");
    // The first sheet holds no students: the others are named, and how to choose one.
    ToolRun run = runTool(intake + QStringList{QStringLiteral("--dry-run")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("找不到表头")));
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("文件中还有工作表: 新生。可用 --sheet 选择(名称,或从 1 数起的序号)。")))
        << run.err.toStdString();
    run = runTool(intake + QStringList{QStringLiteral("--sheet"), QStringLiteral("第三张")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("它的工作表: 说明、新生")))
        << run.err.toStdString();
    // 编号 is no header of 学号: the tool says so in its own terms.
    run = runTool(intake + QStringList{QStringLiteral("--sheet"), QStringLiteral("新生"),
                                       QStringLiteral("--dry-run")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("没有找到这些列: 学号或学籍号。可用 --column 指定")))
        << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(noControl));

    const QStringList chosen =
        intake + QStringList{QStringLiteral("--sheet"), QStringLiteral("2"),
                             QStringLiteral("--column"), QStringLiteral("学号=编号")};
    run = runTool(chosen + QStringList{QStringLiteral("--dry-run")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains(QStringLiteral("第 6 行  学号 63  丁  男  (隐藏的行)")))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("房间[999]不存在")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("--skip-problems")));
    EXPECT_EQ(students(), before);

    // The note under the table and the row of a missing room are left out, the hidden row
    // too; the rest comes in.
    run = runTool(chosen +
                  QStringList{QStringLiteral("--skip-problems"), QStringLiteral("--skip-hidden")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(
        run.out.contains(QStringLiteral("--skip-problems:不导入第 4、5、6 行;其余 2 名入住。")))
        << run.out.toStdString();
    EXPECT_EQ(students().mid(before.size()),
              (QStringList{QStringLiteral("60|甲|男|102|软件1|NULL"),
                           QStringLiteral("61|乙|女|201|软件1|NULL")}));

    // The columns chosen are the office's for the next sheet with these headers.
    run = runTool(intake + QStringList{QStringLiteral("--sheet"), QStringLiteral("新生"),
                                       QStringLiteral("--dry-run")});
    EXPECT_FALSE(run.err.contains(QStringLiteral("没有找到这些列"))) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("学号[60]已有学生住宿(甲)")))
        << run.out.toStdString();
}

TEST_P(TarnwickDbBatch, IntakePrintsEachRowAndBringsTheWholeSheetIn)
{
    // A registrar's sheet, with a title above its header.
    const QString file = sheet(QStringLiteral("新生.csv"),
                               QStringLiteral("2026级新生\r\n学籍号,姓名,性别,班级,房间号\r\n"
                                              "202601010001,甲,男,一班,\r\n"
                                              "202601010002,乙,女,二班,201\r\n"));
    const QStringList before = students();
    const ToolRun dry = runTool({QStringLiteral("intake"), db->path(), file,
                                 QStringLiteral("--allocate"), QStringLiteral("--dry-run")});
    EXPECT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.contains(QStringLiteral("第 3 行  学号 4(学籍号 202601010001)  甲  男  → "
                                                "房间 101(分配)")))
        << dry.out.toStdString();
    EXPECT_TRUE(dry.out.contains(QStringLiteral("共 2 行:可以入住 2 名,有问题 0 行。")));
    EXPECT_TRUE(dry.out.contains(QStringLiteral("--dry-run:没有写入任何学生。")));
    EXPECT_EQ(students(), before);

    const ToolRun run =
        runTool({QStringLiteral("intake"), db->path(), file, QStringLiteral("--allocate")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("已入住 2 名学生:房间 101(1 名)、201(1 名)。")))
        << run.out.toStdString();
    EXPECT_EQ(students().mid(3), (QStringList{QStringLiteral("4|甲|男|101|一班|202601010001"),
                                              QStringLiteral("5|乙|女|201|二班|202601010002")}));
    const ToolRun history =
        runTool({QStringLiteral("history"), db->path(), QStringLiteral("--csv")});
    EXPECT_EQ(history.exitCode, 0) << history.err.toStdString();
    EXPECT_TRUE(history.out.section(QLatin1Char('\n'), 0, 0).endsWith(QStringLiteral(",学籍号\r")))
        << history.out.toStdString();
    EXPECT_TRUE(history.out.contains(QStringLiteral(",202601010002"))) << history.out.toStdString();
    EXPECT_EQ(db->scalar(QStringLiteral("select 日期 from 学生信息 where 学号 = 4")), today());
    EXPECT_EQ(Backups::list(db->path()).size(), onServer() ? 0 : 1);

    // The same sheet again: every row is a student living here already.
    const ToolRun again =
        runTool({QStringLiteral("intake"), db->path(), file, QStringLiteral("--allocate")});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.out.contains(QStringLiteral("学籍号[202601010002]的学生已经住宿(学号 5)")))
        << again.out.toStdString();
    EXPECT_TRUE(again.err.contains(QStringLiteral("没有写入任何学生")));
    EXPECT_EQ(students().size(), 5);
}

TEST_P(TarnwickDbBatch, IntakeGivesNoNumberThatSomeoneWhoLeftHasHad)
{
    // 3 moved out this term, 4 years ago: the new student is 5.
    db->exec(QStringLiteral("insert into 住宿记录 (学号, 姓名, 性别, 房间编号, 入住日期, 迁出日期, "
                            "结束方式) values (4, '旧生', '男', 101, '2020-09-01', '2021-07-01', "
                            "'迁出')"));
    ASSERT_EQ(runTool({QStringLiteral("moveout"), db->path(), QStringLiteral("--class"),
                       QStringLiteral("英语2302班")})
                  .exitCode,
              0);
    const QString file =
        sheet(QStringLiteral("新生.csv"),
              QStringLiteral("学籍号,姓名,性别,房间号\r\n202601010001,甲,女,201\r\n"));
    const ToolRun run = runTool({QStringLiteral("intake"), db->path(), file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(students(), (QStringList{QStringLiteral("1|张三|男|101|计算机2301班|NULL"),
                                       QStringLiteral("2|李四|男|101|NULL|NULL"),
                                       QStringLiteral("5|甲|女|201|NULL|202601010001")}));
}

TEST_P(TarnwickDbBatch, IntakeWritesNothingWhenAnyRowHasAProblemOrTheFileIsNoSheet)
{
    const QStringList before = students();
    const QString file = sheet(QStringLiteral("s.csv"), QStringLiteral("学号,姓名,性别,房间编号\n"
                                                                       "70,甲,男,102\n"
                                                                       "71,乙,男,\n"));
    const ToolRun run = runTool({QStringLiteral("intake"), db->path(), file});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        run.out.contains(QStringLiteral("第 3 行  学号 71  乙  男\n    问题: 没有房间编号")))
        << run.out.toStdString();
    EXPECT_EQ(students(), before);

    const QString picture = sheet(QStringLiteral("照片.xlsx"), QStringLiteral("\x01\x02\x03"));
    const ToolRun wrong = runTool({QStringLiteral("intake"), db->path(), picture});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("不是电子表格"))) << wrong.err.toStdString();
    const QString headless = sheet(QStringLiteral("无表头.csv"), QStringLiteral("1,2,3\n"));
    const ToolRun noHeader = runTool({QStringLiteral("intake"), db->path(), headless});
    EXPECT_EQ(noHeader.exitCode, 1);
    EXPECT_TRUE(noHeader.err.contains(QStringLiteral("找不到表头"))) << noHeader.err.toStdString();
    EXPECT_EQ(students(), before);
}

TEST_P(TarnwickDbBatch, MoveoutTakesAWholeClassOutAtOnce)
{
    db->exec(QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 电话, 班级, "
                            "日期, 房间标识) values (8, '赵', '男', 102, 0, NULL, '计算机2301班', "
                            "'2024/9/1', (select 房间标识 from 房间信息 where 房间编号 = 102))"));
    const QStringList before = students();
    const ToolRun dry = runTool({QStringLiteral("moveout"), db->path(), QStringLiteral("--class"),
                                 QStringLiteral("计算机2301班"), QStringLiteral("--dry-run")});
    EXPECT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.contains(QStringLiteral("学号 8  赵  男  房间 102  入住时间 2024/9/1")))
        << dry.out.toStdString();
    EXPECT_TRUE(dry.out.contains(QStringLiteral("共 2 名学生")));
    EXPECT_EQ(students(), before);

    const ToolRun run = runTool({QStringLiteral("moveout"), db->path(), QStringLiteral("--class"),
                                 QStringLiteral("计算机2301班")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("班级[计算机2301班]的 2 名学生已退宿。")));
    EXPECT_EQ(students(), (QStringList{QStringLiteral("2|李四|男|101|NULL|NULL"),
                                       QStringLiteral("3|王芳|女|201|英语2302班|NULL")}));
    EXPECT_EQ(Backups::list(db->path()).size(), onServer() ? 0 : 1);
    EXPECT_EQ(db->rows(QStringLiteral("select 学号, 结束方式 from 住宿记录 where 迁出日期 is not "
                                      "null order by 学号")),
              (QStringList{QStringLiteral("1|") + Stays::endText(Stays::End::BatchMoveOut),
                           QStringLiteral("8|") + Stays::endText(Stays::End::BatchMoveOut)}));

    const ToolRun none = runTool({QStringLiteral("moveout"), db->path(), QStringLiteral("--class"),
                                  QStringLiteral("计算机2301班")});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.err.contains(QStringLiteral("没有班级为[计算机2301班]的学生")));
    const ToolRun noClass = runTool({QStringLiteral("moveout"), db->path()});
    EXPECT_EQ(noClass.exitCode, 2);
    EXPECT_TRUE(noClass.err.contains(QStringLiteral("--class"))) << noClass.err.toStdString();
}

TEST(TarnwickDbBatchOnAnOlderFile, ADryRunChangesNothingAndARunUpgradesFirst)
{
    TestDatabase db(standardSeed());
    db.backToFirstVersion();
    const QByteArray bytes = fileBytes(db.path());
    const QString file = QDir(db.directory()).filePath(QStringLiteral("s.csv"));
    ASSERT_TRUE(writeFileBytes(file, QByteArray("学号,姓名,性别,房间编号\n70,甲,男,102\n")));
    const ToolRun dry =
        runTool({QStringLiteral("intake"), db.path(), file, QStringLiteral("--dry-run")});
    EXPECT_EQ(dry.exitCode, 1);
    EXPECT_TRUE(dry.err.contains(QStringLiteral("tarnwick-db upgrade"))) << dry.err.toStdString();
    EXPECT_EQ(fileBytes(db.path()), bytes);

    // The students of the old file go out as they are, without registrar's numbers.
    const QString out = QDir(db.directory()).filePath(QStringLiteral("s.xlsx"));
    const ToolRun exported =
        runTool({QStringLiteral("export"), db.path(), QStringLiteral("students"), out});
    EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_EQ(fileBytes(db.path()), bytes);

    const ToolRun run = runTool({QStringLiteral("intake"), db.path(), file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("pragma user_version")),
              QString::number(Schema::newestVersion()));
    EXPECT_EQ(db.scalar(QStringLiteral("select 姓名 from 学生信息 where 学号 = 70")),
              QStringLiteral("甲"));
}

TEST_P(TarnwickDbBatch, RoomsAddPutsTheRoomsInTheBuildingGiven)
{
    TestDatabase inBuildings(buildingsSeed());
    const QStringList floor = {"--from", "101", "--to", "102", "--type", "四人间", "--sex", "男"};
    const struct
    {
        const char *what;
        QStringList building;
        int exitCode;
        QString said;
    } cases[] = {
        {"no such building", {"--building", "9号楼"}, 1, QStringLiteral("9号楼")},
        {"taken there",
         {"--building", "1号楼"},
         1,
         QStringLiteral("房间 1号楼 101  房间编号已存在")},
        {"of the other sex",
         {"--building", "2号楼"},
         1,
         QStringLiteral("房间 2号楼 102  楼栋[2号楼]是女生楼,不能有供男生使用的房间")},
        {"free in none", {"--dry-run"}, 0, QStringLiteral("房间 102  可以添加")},
        {"free in none by name",
         {"--building", "未分楼栋"},
         0,
         QStringLiteral("已添加 2 个房间。")},
        {"free in another",
         {"--building", "学苑楼"},
         1,
         QStringLiteral("房间 学苑楼 101  房间编号已存在")},
    };
    for (const auto &c : cases) {
        const ToolRun run = runTool(QStringList{QStringLiteral("rooms-add"), inBuildings.path()} +
                                    floor + c.building);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err.toStdString();
        EXPECT_TRUE((run.out + run.err).contains(c.said))
            << c.what << ": " << (run.out + run.err).toStdString();
    }
    const ToolRun run =
        runTool({QStringLiteral("rooms-add"), inBuildings.path(), QStringLiteral("--from"),
                 QStringLiteral("102"), QStringLiteral("--to"), QStringLiteral("103"),
                 QStringLiteral("--type"), QStringLiteral("四人间"), QStringLiteral("--sex"),
                 QStringLiteral("男"), QStringLiteral("--building"), QStringLiteral("学苑楼")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(inBuildings.rows(QStringLiteral("select coalesce(b.楼栋名称, '-'), 房间编号, 楼层 "
                                              "from 房间信息 r left join 楼栋 b on b.楼栋标识 = "
                                              "r.楼栋标识 where 房间标识 > 6 order by 房间标识")),
              (QStringList{"-|101|1", "-|102|1", "学苑楼|102|1", "学苑楼|103|1"}));
}

TEST_P(TarnwickDbBatch, RoomsAddAddsAFloorInOneTransactionOrNothing)
{
    const QString rooms =
        QStringLiteral("select 房间编号, 类型名称, 使用性别, 可否入住 from 房间信息 "
                       "r join 房间类型 t on t.类型编号 = r.房间类型 where "
                       "房间编号 >= 400 order by 房间编号");
    const auto roomsAdd = [&](const QStringList &args) {
        return runTool(QStringList{QStringLiteral("rooms-add"), db->path()} + args);
    };
    const struct
    {
        const char *what;
        QStringList args;
        int exitCode;
        QString said; // on the output or the errors
    } refused[] = {
        {"a number taken",
         {"--from", "100", "--to", "102", "--type", "四人间", "--sex", "男"},
         1,
         QStringLiteral("房间 101  房间编号已存在")},
        {"out of range",
         {"--from", "32766", "--to", "32768", "--type", "四人间", "--sex", "男"},
         1,
         QStringLiteral("房间 32768  房间编号必须是-32768到32767之间的整数")},
        {"backwards",
         {"--from", "410", "--to", "401", "--type", "四人间", "--sex", "男"},
         1,
         QStringLiteral("范围[410-401]的起始编号大于结束编号")},
        {"no such type",
         {"--from", "401", "--to", "402", "--type", "八人间", "--sex", "男"},
         1,
         QStringLiteral("没有名为[八人间]的房间类型")},
        {"no such sex",
         {"--from", "401", "--to", "402", "--type", "四人间", "--sex", "x"},
         1,
         QStringLiteral("使用性别必须是男或女")},
        {"too many",
         {"--from", "1000", "--to", "9000", "--type", "四人间", "--sex", "男"},
         1,
         QStringLiteral("一次最多添加")},
        {"a dry run",
         {"--from", "401", "--to", "403", "--type", "四人间", "--sex", "男", "--dry-run"},
         0,
         QStringLiteral("房间 403  可以添加")},
        {"no sex given",
         {"--from", "401", "--to", "403", "--type", "四人间"},
         2,
         QStringLiteral("--sex")},
    };
    for (const auto &c : refused) {
        const ToolRun run = roomsAdd(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err.toStdString();
        EXPECT_TRUE((run.out + run.err).contains(c.said))
            << c.what << ": " << (run.out + run.err).toStdString();
        EXPECT_TRUE(db->rows(rooms).isEmpty()) << c.what;
    }
    const ToolRun run =
        roomsAdd({QStringLiteral("--from"), QStringLiteral("401"), QStringLiteral("--to"),
                  QStringLiteral("403"), QStringLiteral("--type"), QStringLiteral("六人间"),
                  QStringLiteral("--sex"), QStringLiteral("女"), QStringLiteral("--closed")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("已添加 3 个房间。")));
    const QString closed = QStringLiteral("0");
    EXPECT_EQ(db->rows(rooms), (QStringList{"401|六人间|女|" + closed, "402|六人间|女|" + closed,
                                            "403|六人间|女|" + closed}));
    EXPECT_EQ(
        db->scalar(QStringLiteral("select count(*) from 操作记录 where 操作 = '添加' and 对象 = "
                                  "'房间' and 记录 in ('401', '402', '403')")),
        QStringLiteral("3"));
    // One taken among them: none of the others either.
    const ToolRun again =
        roomsAdd({QStringLiteral("--from"), QStringLiteral("403"), QStringLiteral("--to"),
                  QStringLiteral("405"), QStringLiteral("--type"), QStringLiteral("六人间"),
                  QStringLiteral("--sex"), QStringLiteral("女")});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(db->rows(rooms).size(), 3);
}

TEST_P(TarnwickDbBatch, IntakeKeepsTheColumnsItIsToldInTheStudentsNotes)
{
    const QString path =
        sheet(QStringLiteral("新生.csv"), QStringLiteral("学号,姓名,性别,身份证号,备注,宿舍\n"
                                                         "40,甲,男,110101200501011239,走读,\n"
                                                         "41,乙,女,,,\n"));
    const QString notes = QStringLiteral(
        "select s.姓名 || '|' || n.备注 from 学生备注 n join 学生信息 s on s.学号 = n.学号 order "
        "by s.姓名");
    const ToolRun wrong = runTool({QStringLiteral("intake"), db->path(), path,
                                   QStringLiteral("--notes"), QStringLiteral("籍贯")});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("--notes: 表头中没有[籍贯]一列。")))
        << wrong.err.toStdString();
    const ToolRun run =
        runTool({QStringLiteral("intake"), db->path(), path, QStringLiteral("--allocate"),
                 QStringLiteral("--notes"), QStringLiteral("身份证号"), QStringLiteral("--notes"),
                 QStringLiteral("备注"), QStringLiteral("--notes"), QStringLiteral("宿舍")});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(db->rows(notes),
              QStringList{QStringLiteral("甲|身份证号: 110101200501011239; 备注: 走读")});
    EXPECT_EQ(
        db->scalar(QStringLiteral("select count(*) from 操作记录 where 新值 = '备注: 身份证号: "
                                  "110101200501011239; 备注: 走读'")),
        QStringLiteral("1"));
}
