// tarnwick-db buildings, building-add and building-del: the register as the window keeps it,
// bad input told with nothing written, a building with rooms kept; tarnwick-db cards: the door
// cards as a PDF; the exports of students and rooms by building; an intake into several
// buildings.

#include "support/SpreadsheetReader.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const QString registered = QStringLiteral(
    "select 楼栋名称, coalesce(楼栋性别, '-'), coalesce(备注, '-') from 楼栋 order by 楼栋标识");

} // namespace

TEST(TarnwickDbBuildings, ListsAddsAndDeletesBuildings)
{
    TestDatabase db(buildingsSeed());
    const ToolRun added =
        runTool({QStringLiteral("building-add"), db.path(), QStringLiteral(" 4号楼 "),
                 QStringLiteral("--sex"), QStringLiteral("女"), QStringLiteral("--note"),
                 QStringLiteral("新楼")});
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_EQ(added.out.trimmed(), QStringLiteral("已添加楼栋[4号楼]。"));
    const ToolRun listed = runTool({QStringLiteral("buildings"), db.path()});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    QStringList lines = listed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1);
    for (QString &line : lines)
        line = line.simplified();
    EXPECT_EQ(lines,
              (QStringList{"楼栋名称 性别 房间数 备注", "-------- ---- ------ ----",
                           "1号楼 男 3 东区", "2号楼 女 1", "学苑楼 不限 1", "4号楼 女 0 新楼"}));

    const ToolRun deleted =
        runTool({QStringLiteral("building-del"), db.path(), QStringLiteral("4号楼")});
    EXPECT_EQ(deleted.exitCode, 0) << deleted.err.toStdString();
    EXPECT_EQ(db.rows(registered), (QStringList{"1号楼|男|东区", "2号楼|女|-", "学苑楼|-|-"}));
    EXPECT_EQ(db.rows(QStringLiteral("select 操作, 对象, 记录 from 操作记录 order by 编号")),
              (QStringList{"添加|楼栋|4号楼", "删除|楼栋|4号楼"}));
}

TEST(TarnwickDbBuildings, BadInputAndABuildingWithRoomsAreToldAndNothingIsWritten)
{
    TestDatabase db(buildingsSeed());
    const QStringList before = db.rows(registered);
    const struct
    {
        QStringList arguments;
        QString said;
    } cases[] = {
        {{"building-add", "1号楼"}, "楼栋[1号楼]已存在,请换一个名称!"},
        {{"building-add", "  "}, "请输入楼栋名称!"},
        {{"building-add", "123"}, "楼栋名称不能只有数字(例如写成“123号楼”)!"},
        {{"building-add", "未分楼栋"}, "“未分楼栋”表示不属于任何楼栋的房间,不能用作楼栋名称!"},
        {{"building-add", "5号楼", "--sex", "中"}, "楼栋的性别只能是“男”或“女”,或不限!"},
        {{"building-del", "9号楼"}, "没有楼栋[9号楼]!"},
        {{"building-del", "1号楼"},
         "楼栋[1号楼]中还有 3 个房间,不能删除!请先删除这些房间,或把它们移到别的楼栋。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        QStringList arguments = c.arguments;
        arguments.insert(1, db.path());
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.trimmed(), c.said);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    EXPECT_EQ(db.rows(registered), before);
}

TEST(TarnwickDbCards, TheDoorCardsOfEveryRoomOrOfTheBuildingsGivenAsAPdf)
{
    TestDatabase db(buildingsSeed());
    QTemporaryDir out;
    const QString all = out.filePath(QStringLiteral("门牌.pdf"));
    const ToolRun every = runTool({QStringLiteral("cards"), db.path(), all});
    ASSERT_EQ(every.exitCode, 0) << every.err.toStdString();
    EXPECT_EQ(every.out.trimmed(), QStringLiteral("已把 6 个房间的门牌写入 %1。").arg(all));
    EXPECT_TRUE(every.err.isEmpty()) << every.err.toStdString();
    EXPECT_EQ(QFileInfo(all).permissions() & (QFile::ReadGroup | QFile::ReadOther),
              QFile::Permissions())
        << "students' names for the owner's eyes only";
    EXPECT_TRUE(outputOf(QStringLiteral("pdfinfo"), {all})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));

    const QString two = out.filePath(QStringLiteral("两栋.pdf"));
    const ToolRun some = runTool({QStringLiteral("cards"), db.path(), two,
                                  QStringLiteral("--building"), QStringLiteral("2号楼"),
                                  QStringLiteral("--building"), QStringLiteral("未分楼栋")});
    ASSERT_EQ(some.exitCode, 0) << some.err.toStdString();
    const QString text = outputOf(QStringLiteral("pdftotext"), {two, QStringLiteral("-")});
    for (const char *expected : {"2号楼 101室", "王芳", "学号 3", "301室", "赵六", "空"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(text.contains(QStringLiteral("1号楼")));

    // Bad input: told, nothing written.
    const struct
    {
        QStringList arguments;
        int exitCode;
        QString said;
    } cases[] = {
        {{"cards", db.path(), all}, 1, QStringLiteral("文件已存在,不会覆盖: %1").arg(all)},
        {{"cards", db.path(), out.filePath("x.png")},
         2,
         QStringLiteral("OUT 应以 .pdf 结尾: %1").arg(out.filePath("x.png"))},
        {{"cards", db.path(), out.filePath("y.pdf"), "--building", "9号楼"}, 1, "没有楼栋[9号楼]!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const ToolRun run = runTool(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.trimmed().endsWith(c.said)) << run.err.toStdString();
    }
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 2);
}

TEST(TarnwickDbExport, StudentsAndRoomsOfBuildingsAreNamedByBuildingAndNumber)
{
    TestDatabase db(buildingsSeed());
    QTemporaryDir out;
    const QString rooms = out.filePath(QStringLiteral("rooms.csv"));
    ASSERT_EQ(
        runTool({QStringLiteral("export"), db.path(), QStringLiteral("rooms"), rooms}).exitCode, 0);
    const ReadSheet roomSheet = readSpreadsheet(rooms);
    ASSERT_TRUE(roomSheet.ok) << roomSheet.error.toStdString();
    QStringList roomRows;
    for (const QStringList &cells : roomSheet.cells)
        roomRows.append(cells.join(u'|'));
    EXPECT_EQ(roomRows,
              (QStringList{"楼栋|房间编号|楼层|房间类型|使用性别|是否可用|限住人数",
                           "未分楼栋|301|3|单人间|男|True|1", "1号楼|101|1|四人间|男|True|4",
                           "1号楼|102|1|四人间|男|True|4", "1号楼|201|2|六人间|男|True|6",
                           "2号楼|101|1|四人间|女|True|4", "学苑楼|101|1|四人间|男|True|4"}));

    const QString students = out.filePath(QStringLiteral("students.csv"));
    ASSERT_EQ(runTool({QStringLiteral("export"), db.path(), QStringLiteral("students"), students})
                  .exitCode,
              0);
    const ReadSheet studentSheet = readSpreadsheet(students);
    ASSERT_TRUE(studentSheet.ok) << studentSheet.error.toStdString();
    ASSERT_EQ(studentSheet.cells.size(), 5);
    EXPECT_EQ(studentSheet.cells.at(0),
              (QStringList{"学号", "姓名", "楼栋", "房间", "床位", "性别", "年龄", "班级", "电话",
                           "入住时间", "学籍号"}));
    EXPECT_EQ(studentSheet.cells.at(2).mid(0, 5), (QStringList{"2", "李四", "1号楼", "101", "3"}));
    EXPECT_EQ(studentSheet.cells.at(3).mid(0, 5), (QStringList{"3", "王芳", "2号楼", "101", "1"}));
    EXPECT_EQ(studentSheet.cells.at(4).mid(0, 5),
              (QStringList{"4", "赵六", "未分楼栋", "301", "1"}));
}

TEST(TarnwickDbIntake, TheBuildingsGivenMayBeSeveral)
{
    TestDatabase db(buildingsSeed());
    const QString file = QDir(db.directory()).filePath(QStringLiteral("新生.csv"));
    ASSERT_TRUE(writeFileBytes(file, QStringLiteral("学籍号,姓名,性别,班级,房间号\r\n"
                                                    "202601010001,甲,男,一班,\r\n"
                                                    "202601010002,乙,女,二班,\r\n")
                                         .toUtf8()));
    const ToolRun both = runTool({QStringLiteral("intake"), db.path(), file,
                                  QStringLiteral("--allocate"), QStringLiteral("--building"),
                                  QStringLiteral("学苑楼"), QStringLiteral("--building"),
                                  QStringLiteral("2号楼"), QStringLiteral("--dry-run")});
    EXPECT_EQ(both.exitCode, 0) << both.err.toStdString() << both.out.toStdString();
    EXPECT_TRUE(both.out.contains(QStringLiteral("甲  男  → 房间 学苑楼 101(分配)")))
        << both.out.toStdString();
    EXPECT_TRUE(both.out.contains(QStringLiteral("乙  女  → 房间 2号楼 101(分配)")))
        << both.out.toStdString();
}
