// The register of buildings as its user sees it: the list with each building's rooms, adding,
// editing and deleting, and every bad input told in a box with nothing written.

#include "support/FormTest.h"

#include "common/FindDialog.h"
#include "common/ReportView.h"
#include "data/base/Session.h"
#include "forms/FrmBuildings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Gives one text per building in the order of the key, with '-' for null, which tells a null from
// an empty text. The choice 不限 is stored as null, and so is a note left empty.
const QString stored = QStringLiteral("select 楼栋名称, coalesce(楼栋性别, '-'), coalesce(备注, "
                                      "'-') from 楼栋 order by 楼栋标识");

class Buildings : public FormTest
{
protected:
    // The base constructor runs first and fills the database, so the list already has its rows,
    // and the first one selected, when a test begins.
    Buildings() : FormTest(buildingsSeed()) { window = Forms::show<FrmBuildings>(); }

    QStringList press(QPushButton *button)
    {
        // Makes the result the boxes of this click alone. Answers put into boxes.answers before
        // the call must outlast the clear, as the test that deletes buildings relies on them.
        boxes.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        return boxes.texts();
    }
    void type(const QString &name, const QString &sex, const QString &note)
    {
        window->TxtName->setText(name);
        choose(window->CbxSex, sex);
        window->TxtNote->setText(note);
    }

    FrmBuildings *window = nullptr;
};

} // namespace

TEST_F(Buildings, ListsEveryBuildingWithItsRooms)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tarnwick - 楼栋管理"));
    // The columns are name, sex, number of rooms and note, so the first row is a building for men
    // with three rooms. A building without a note ends in an empty column.
    EXPECT_EQ(listed(window->LstBuildings),
              (QStringList{"1号楼|男|3|东区", "2号楼|女|1|", "学苑楼|不限|1|"}));
    EXPECT_EQ(window->LblLstCount->text(), QStringLiteral("楼栋记录数:3"));
    EXPECT_EQ(entries(window->CbxSex), (QStringList{"不限", "男", "女"}));
    // The first building's fields, then those of the one clicked.
    EXPECT_EQ(window->TxtName->text(), QStringLiteral("1号楼"));
    EXPECT_EQ(window->CbxSex->currentText(), QStringLiteral("男"));
    clickRow(window->LstBuildings, 1);
    EXPECT_EQ(window->TxtName->text(), QStringLiteral("2号楼"));
    EXPECT_EQ(window->CbxSex->currentText(), QStringLiteral("女"));
    EXPECT_EQ(window->TxtNote->text(), QString());
    for (QWidget *control :
         std::initializer_list<QWidget *>{window->TxtName, window->CbxSex, window->TxtNote})
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
}

TEST_F(Buildings, AddsAndEditsABuilding)
{
    // The spaces around the name are dropped before it is stored, so the box and the list both
    // show 4号楼.
    type(QStringLiteral(" 4号楼 "), QStringLiteral("女"), QStringLiteral("新楼"));
    EXPECT_EQ(press(window->BtnAdd), QStringList{"楼栋[4号楼]添加成功!"});
    EXPECT_EQ(listed(window->LstBuildings).last(), QStringLiteral("4号楼|女|0|新楼"));
    EXPECT_EQ(window->TxtName->text(), QStringLiteral("4号楼")) << "the new one selected";
    // Adding has selected the new building, so the edit applies to it without a click first.
    // Renamed, it keeps its place at the end of the list.
    type(QStringLiteral("四号楼"), QStringLiteral("不限"), QString());
    EXPECT_EQ(press(window->BtnEdit), QStringList{"楼栋信息设置成功!"});
    EXPECT_EQ(db.rows(stored),
              (QStringList{"1号楼|男|东区", "2号楼|女|-", "学苑楼|-|-", "四号楼|-|-"}));
    EXPECT_EQ(listed(window->LstBuildings).last(), QStringLiteral("四号楼|不限|0|"));
}

TEST_F(Buildings, BadInputIsToldAndNothingIsWritten)
{
    const QStringList before = db.rows(stored);
    const struct
    {
        const char *what;
        // The long inputs are one character over their limits, 21 against 20 for a name and 201
        // against 200 for a note. A name of two blanks counts as empty.
        QString name, sex;
        QString note;
        QPushButton *button;
        QString box;
    } cases[] = {
        {"empty", QStringLiteral("  "), QStringLiteral("不限"), QString(), window->BtnAdd,
         QStringLiteral("请输入楼栋名称!")},
        {"too long", QString(21, QChar(u'楼')), QStringLiteral("不限"), QString(), window->BtnAdd,
         QStringLiteral("楼栋名称不能超过 20 个字!")},
        {"taken", QStringLiteral("2号楼"), QStringLiteral("女"), QString(), window->BtnAdd,
         QStringLiteral("楼栋[2号楼]已存在,请换一个名称!")},
        {"taken by another", QStringLiteral("学苑楼"), QStringLiteral("男"), QString(),
         window->BtnEdit, QStringLiteral("楼栋[学苑楼]已存在,请换一个名称!")},
        {"emptied", QString(), QStringLiteral("男"), QString(), window->BtnEdit,
         QStringLiteral("请输入楼栋名称!")},
        {"rooms of the other sex", QStringLiteral("1号楼"), QStringLiteral("女"), QString(),
         window->BtnEdit, QStringLiteral("楼栋[1号楼]有 3 个不是供女生使用的房间,不能设为女生楼!")},
        {"a note too long", QStringLiteral("5号楼"), QStringLiteral("不限"),
         QString(201, QChar(u'注')), window->BtnAdd, QStringLiteral("备注不能超过 200 个字!")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        clickRow(window->LstBuildings, 0); // 1号楼
        // Typing comes after the click, because selecting a row loads its fields and would
        // overwrite the text. The click also picks the building the edit cases act on, for example
        // 1号楼 being renamed to 学苑楼, which is taken.
        type(c.name, c.sex, c.note);
        EXPECT_EQ(press(c.button), QStringList{c.box});
        EXPECT_EQ(db.rows(stored), before);
        EXPECT_EQ(listed(window->LstBuildings).size(), 3);
    }
}

TEST_F(Buildings, ABuildingWithRoomsIsKeptAndAnEmptyOneDeleted)
{
    // Agreeing to the question is not enough here: 1号楼, selected from the start, still has three
    // rooms, so a second box refuses and the row stays.
    boxes.answers = {MsgAnswer::Ok};
    EXPECT_EQ(press(window->BtnDel),
              (QStringList{"你确定要删除楼栋[1号楼]吗?",
                           "楼栋[1号楼]中还有 3 个房间,不能删除!请先删除这些房间,"
                           "或把它们移到别的楼栋。"}));
    EXPECT_EQ(db.rows(stored).size(), 3);
    type(QStringLiteral("空楼"), QStringLiteral("不限"), QString());
    press(window->BtnAdd);
    // The building just added is selected, so the button asks about that one. Cancel keeps the
    // four rows, and Ok then brings them back to three.
    boxes.answers = {MsgAnswer::Cancel};
    EXPECT_EQ(press(window->BtnDel), QStringList{"你确定要删除楼栋[空楼]吗?"});
    EXPECT_EQ(db.rows(stored).size(), 4);
    boxes.answers = {MsgAnswer::Ok};
    EXPECT_EQ(press(window->BtnDel), QStringList{"你确定要删除楼栋[空楼]吗?"});
    EXPECT_EQ(db.rows(stored).size(), 3);
    EXPECT_EQ(listed(window->LstBuildings).size(), 3);
}

TEST_F(Buildings, AChangeElsewhereIsListed)
{
    db.exec(
        QStringLiteral("insert into 房间信息 (房间编号, 房间类型, 可否入住, 使用性别, 楼栋标识) "
                       "values (102, 1, true, '女', 2)"));
    // The insert went past the form, whose list still shows one room for 2号楼. Telling that the
    // rooms have changed makes the open window count again and show two.
    DBCtrl::noteChange({DBCtrl::Table::Rooms, {}});
    EXPECT_EQ(listed(window->LstBuildings).at(1), QStringLiteral("2号楼|女|2|"));
    window->findDialog()->textBox()->setText(QStringLiteral("学苑"));
    // 学苑 is part of the third name alone, so the search ends on row 2.
    window->findDialog()->findNext();
    EXPECT_EQ(window->LstBuildings->selectedRow(), 2);
}

TEST_F(Buildings, AClerkAddsBuildingsButOnlyAnAdministratorDeletesOne)
{
    // The constructor opened its window before the role was set. That window is destroyed, which
    // leaves the pointer invalid until the new one is assigned, and the role is set before the new
    // window is made so that its buttons follow it.
    Forms::destroyAll();
    Session::setUser(QStringLiteral("小王"));
    Session::setRole(Session::Role::Clerk);
    window = Forms::show<FrmBuildings>();
    EXPECT_TRUE(window->BtnAdd->isEnabled());
    EXPECT_TRUE(window->BtnEdit->isEnabled());
    EXPECT_FALSE(window->BtnDel->isEnabled());
    EXPECT_FALSE(window->BtnDel->toolTip().isEmpty()) << "says why";
}
