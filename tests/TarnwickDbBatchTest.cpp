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
