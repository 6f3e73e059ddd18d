/*
 * Drives the room manager and the dialogs it opens with clicks, keys and direct edits, then
 * compares lists, message boxes and database rows with expected values. A fixture passes its seed
 * to FormTest and then opens the window, so the window loads the seeded data; the derived fixtures
 * differ only in their seed. A modal dialog holds up the click that opens it, so the steps inside
 * it go into inDialog as a callback. Answers to boxes are queued before the click that raises
 * them, and raised boxes pile up until they are cleared, so tests count and index them.
 */
#include "support/FormTest.h"
#include "support/LockHolder.h"

#include "common/ListExport.h"
#include "common/ReportView.h"
#include "common/Twips.h"
#include "data/files/Backups.h"
#include "data/store/DBCtrl.h"
#include "forms/FrmBedList.h"
#include "forms/FrmDoorCards.h"
#include "forms/FrmRoom.h"
#include "forms/FrmRoomBatch.h"
#include "forms/FrmRoomClass.h"
#include "forms/FrmRoomInfo.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// Three types and five rooms; students in 101 and 205.
QStringList roomSeed()
{
    // Types come before the rooms that name them, and rooms before their students. The numbers
    // differ on purpose for the delete tests: type 1 has two rooms and two students, type 2 two
    // rooms and one student, type 3 one room and none.
    return {QStringLiteral("insert into 房间类型 values (1, '四人间', 4), (2, '六人间', 6), (3, "
                           "'单人间', 1)"),
            QStringLiteral("insert into 房间信息 (房间编号, 房间类型, 可否入住, 使用性别) values "
                           "(101, 1, 1, '男'), (102, 1, 0, '男'), "
                           "(201, 2, 1, '女'), (205, 2, 1, '女'), (301, 3, 1, '男')"),
            QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 日期) values "
                           "(1, '张三', '男', 101, 19, 'd'), (2, '李四', '男', 101, 20, 'd'), "
                           "(3, '王芳', '女', 205, 18, 'd')")};
}

// One row holds number, type name, sex, usable and capacity. The capacity comes from the type, so
// both rooms of 四人间 show 4, and 102, stored with 0, shows False.
const QStringList allRooms = {"101|四人间|男|True|4", "102|四人间|男|False|4",
                              "201|六人间|女|True|6", "205|六人间|女|True|6",
                              "301|单人间|男|True|1"};

// Each test starts with the room manager open on a seeded database. Derived fixtures hand over
// another seed and share everything else.
class Rooms : public FormTest
{
protected:
    // The base class receives the seed before the window is shown, so the rows are there when the
    // window fills its lists.
    explicit Rooms(const QStringList &seed = roomSeed()) : FormTest(seed)
    {
        // Shown without a modal loop, so that the test can drive it directly.
        window = Forms::show<FrmRoom>();
    }

    // Clicks a button that opens a dialog, runs the steps inside it, and closes it if the
    // steps left it open.
    template <class Dialog>
    void inDialog(QPushButton *opener, const std::function<void(Dialog *)> &steps)
    {
        ::inDialog<Dialog>([&] { QTest::mouseClick(opener, Qt::LeftButton); }, steps);
    }
    // Takes the part before the first separator, so 205|六人间|女|True|6 becomes 205. The numbers stay
    // strings in the order of the list, so a comparison also checks the sorting.
    QStringList roomNumbers() const
    {
        QStringList numbers;
        for (const QString &row : listed(window->LstRoom))
            numbers.append(row.section(QLatin1Char('|'), 0, 0));
        return numbers;
    }
    // The whole label is compared, wording included, and not just the number in it.
    QString count() const { return window->LblLstCount->text(); }

    // Set in the constructor and not deleted by this fixture. Once the window has been closed, ask
    // Forms::isLoaded and leave this pointer alone.
    FrmRoom *window = nullptr;
};

// One type but no room, so the list has no row to select while the type filter still has an entry.
class NoRooms : public Rooms
{
protected:
    NoRooms() : Rooms({QStringLiteral("insert into 房间类型 values (1, '四人间', 4)")}) {}
};

// An empty seed: there is neither a type nor a room.
class NoTypes : public Rooms
{
protected:
    NoTypes() : Rooms({}) {}
};

} // namespace

TEST_F(Rooms, OpensWithAllTypesAndRooms)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tarnwick - 宿舍管理"));
    EXPECT_EQ(entries(window->CbxRoomClass),
              (QStringList{"所有房间", "四人间", "六人间", "单人间"}));
    EXPECT_EQ(window->CbxRoomClass->currentIndex(), 0);
    // Entry 0 stands for all rooms, so the types begin at 1 and entry 2 is 六人间. The id is carried
    // with the entry because position and id part as soon as a type is deleted.
    EXPECT_EQ(window->CbxRoomClass->itemData(2).toInt(), 2) << "entries carry the type id";
    EXPECT_EQ(listed(window->LstRoom), allRooms);
    EXPECT_EQ(window->LstRoom->selectedRow(), 0);
    EXPECT_EQ(count(), QStringLiteral("宿舍信息记录数:5"));
    QStringList headers;
    // Five columns is the layout without buildings. With buildings each row gains two more,
    // building and floor.
    for (int c = 0; c < 5; ++c) {
        headers.append(window->LstRoom->model()->headerData(c, Qt::Horizontal).toString());
        EXPECT_EQ(window->LstRoom->header()->sectionSize(c), twips(900));
    }
    EXPECT_EQ(headers, (QStringList{"房间编号", "房间类型", "使用性别", "是否可用", "限住人数"}));
    // None of the six buttons is a default button, so Enter in the window does not set off an add
    // or a delete by itself.
    for (QPushButton *b : {window->BtnRoomAdd, window->BtnRoomEdit, window->BtnRoomDel,
                           window->BtnClassAdd, window->BtnClassEdit, window->BtnClassDel}) {
        EXPECT_EQ(b->size(), window->BtnRoomAdd->size());
        EXPECT_FALSE(b->isDefault());
    }
}

TEST_F(Rooms, TheFilterListsTheRoomsOfOneType)
{
    choose(window->CbxRoomClass, QStringLiteral("六人间"));
    EXPECT_EQ(roomNumbers(), (QStringList{"201", "205"}));
    EXPECT_EQ(count(), QStringLiteral("宿舍信息记录数:2"));
    // A type without rooms must give an empty list and a count of 0, not the rows of the filter
    // before it. It is inserted by SQL, so the filter has to be refilled before it can be chosen.
    db.exec(QStringLiteral("insert into 房间类型 values (4, '空类型', 8)"));
    window->UpdateRoomClass();
    choose(window->CbxRoomClass, QStringLiteral("空类型"));
    EXPECT_TRUE(roomNumbers().isEmpty());
    EXPECT_EQ(count(), QStringLiteral("宿舍信息记录数:0"));
    choose(window->CbxRoomClass, QStringLiteral("所有房间"));
    EXPECT_EQ(roomNumbers().size(), 5);
}

TEST_F(NoRooms, EditAndDeleteNeedARow)
{
    EXPECT_TRUE(roomNumbers().isEmpty());
    EXPECT_EQ(count(), QStringLiteral("宿舍信息记录数:0"));
    QTest::mouseClick(window->BtnRoomEdit, Qt::LeftButton);
    QTest::mouseClick(window->BtnRoomDel, Qt::LeftButton);
    // A double click counts as an edit, so it asks for a row as well. Together with the two
    // buttons that makes three equal messages.
    doubleClickRow(window->LstRoom, 0);
    EXPECT_EQ(boxes.texts(), QStringList(3, QStringLiteral("请在右边列表中选择记录!")));
    EXPECT_FALSE(Forms::isLoaded<FrmRoomInfo>());
}

TEST_F(Rooms, DeletingARoomAsksAndTakesItsStudents)
{
    // With this filter the list holds 101 and 102, and the delete acts on the first of them
    // without a click on a row.
    choose(window->CbxRoomClass, QStringLiteral("四人间"));
    boxes.answers = {MsgAnswer::Cancel};
    QTest::mouseClick(window->BtnRoomDel, Qt::LeftButton);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(
        boxes.boxes[0].text,
        QStringLiteral("你确定要删除房间编号为[101]的房间信息吗?\r\n这将会删除房间编号[101]和住"
                       "宿在这个房间的所有学生信息!"));
    EXPECT_EQ(boxes.boxes[0].buttons, MsgButtons::OkCancel);
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("警告 - 删除房间信息"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 房间信息")), QStringLiteral("5"));
    // A cancelled delete leaves the filter alone, while a delete that went through sets it back to
    // all rooms, as checked further down.
    EXPECT_EQ(window->CbxRoomClass->currentText(), QStringLiteral("四人间"));

    boxes.answers = {MsgAnswer::Ok};
    QTest::mouseClick(window->BtnRoomDel, Qt::LeftButton);
    // Students 1 and 2 lived in 101 and go with it; student 3 in 205 stays.
    EXPECT_EQ(db.rows(QStringLiteral("select 学号 from 学生信息")), QStringList{"3"});
    EXPECT_EQ(roomNumbers(), (QStringList{"102", "201", "205", "301"}));
    EXPECT_EQ(window->CbxRoomClass->currentText(), QStringLiteral("所有房间"));
    // One question was cancelled and one accepted. A successful delete raises no box of its own.
    EXPECT_EQ(boxes.boxes.size(), 2);
}

TEST_F(Rooms, ADatabaseHeldElsewhereMakesADeleteWaitOnceThenSaySo)
{
    QProcess holder;
    // The other process holds the file for 12 seconds, longer than the longest wait accepted
    // below, so the lock cannot end during the click and let the delete through.
    ASSERT_TRUE(startLockHolder(holder, db.path(), 12000));
    boxes.answers = {MsgAnswer::Ok};
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(window->BtnRoomDel, Qt::LeftButton);
    const qint64 waited = timer.elapsed();
    // One wait takes at least 4500 ms, so a second full wait would bring the click to 9000 ms or
    // more and break the upper limit of 7500.
    EXPECT_GE(waited, 4500);
    EXPECT_LT(waited, 7500) << "one time-out for the whole click";
    const QString held = QStringLiteral("数据库文件正被另一个程序使用,请稍后再试!");
    // The confirmation is skipped with mid(1). Exactly three equal messages follow, although only
    // one of the steps behind them may wait for the whole time-out.
    EXPECT_EQ(boxes.texts().mid(1), QStringList(3, held));
    ASSERT_GE(boxes.boxes.size(), 2);
    EXPECT_EQ(boxes.boxes[1].details, QStringLiteral("database is locked"));
    // The holder must be gone before the tables are read, or these queries would meet the same
    // lock.
    holder.kill();
    holder.waitForFinished();
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 房间信息")), QStringLiteral("5"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息")), QStringLiteral("3"));
}

// Once type 2 is gone, the types left are 1 and 3, so 单人间 sits at entry 2 with the id 3. Code that
// took the position for the id would hit the wrong type.
TEST_F(Rooms, DeletingATypeInTheMiddleThenActingOnExactlyTheSelectedOne)
{
    choose(window->CbxRoomClass, QStringLiteral("六人间"));
    boxes.answers = {MsgAnswer::Ok};
    QTest::mouseClick(window->BtnClassDel, Qt::LeftButton);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text,
              QStringLiteral("你确定要删除类型[六人间]吗?\r\n这将会删除类型[六人间]和这种类型的所"
                             "有房间和学生住宿信息!"));
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("警告 - 删除类型"));
    EXPECT_EQ(entries(window->CbxRoomClass), (QStringList{"所有房间", "四人间", "单人间"}));
    EXPECT_EQ(window->CbxRoomClass->currentText(), QStringLiteral("所有房间"));
    EXPECT_EQ(roomNumbers(), (QStringList{"101", "102", "301"}));
    // Student 3 lived in 205, a room of the deleted type, and went with it.
    EXPECT_EQ(db.rows(QStringLiteral("select 学号 from 学生信息")), (QStringList{"1", "2"}));

    // The entry after the gap edits and deletes its own type.
    choose(window->CbxRoomClass, QStringLiteral("单人间"));
    inDialog<FrmRoomClass>(window->BtnClassEdit, [](FrmRoomClass *editor) {
        editor->TxtClassName->setText(QStringLiteral("单人套间"));
        QTest::mouseClick(editor->BtnCtrl, Qt::LeftButton);
    });
    // Only row 3 has the new name, which shows that the edit went by the id of the chosen entry.
    EXPECT_EQ(db.rows(QStringLiteral("select * from 房间类型 order by 1")),
              (QStringList{"1|四人间|4", "3|单人套间|1"}));
    // The filter has been refilled after the edit, so the type has to be chosen again, now under
    // its new name.
    choose(window->CbxRoomClass, QStringLiteral("单人套间"));
    boxes.answers = {MsgAnswer::Ok};
    QTest::mouseClick(window->BtnClassDel, Qt::LeftButton);
    EXPECT_EQ(db.rows(QStringLiteral("select * from 房间类型")), QStringList{"1|四人间|4"});
    EXPECT_EQ(roomNumbers(), (QStringList{"101", "102"}));
}

// The question says how much goes before its own words, and the window says what went.
TEST_F(Rooms, DeletingATypeSaysHowMuchGoesAndWhatWent)
{
    // This fourth type has no rooms and serves the last case, where there is nothing worth a
    // backup.
    db.exec(QStringLiteral("insert into 房间类型 values (4, '空类型', 2)"));
    window->UpdateRoomClass();
    // The window shows paths with the separators of the platform, so the expected texts need the
    // same form.
    const QString backups = QDir::toNativeSeparators(Backups::folderOf(db.path()));
    // The cases build on one another in one database. The cancelled case leaves 六人间 for the next
    // one to delete, and backupsAfter is a running total: 0, 1, 2, and still 2 after the empty
    // type.
    const struct
    {
        QString type;
        MsgAnswer answer;
        QString lead, summary;
        int backupsAfter;
    } cases[] = {
        {"六人间", MsgAnswer::Cancel,
         "类型[六人间]有 2 个房间,住着 1 名学生。删除之前会先把数据库备份到 " + backups + "。",
         QString(), 0},
        {"六人间", MsgAnswer::Ok,
         "类型[六人间]有 2 个房间,住着 1 名学生。删除之前会先把数据库备份到 " + backups + "。",
         "已删除类型[六人间]、它的 2 个房间和住在其中的 1 名学生。删除之前的数据库已备份为 ", 1},
        {"单人间", MsgAnswer::Ok,
         "类型[单人间]有 1 个房间,住着 0 名学生。删除之前会先把数据库备份到 " + backups + "。",
         "已删除类型[单人间]、它的 1 个房间和住在其中的 0 名学生。删除之前的数据库已备份为 ", 2},
        // Nothing but the type: no backup is made, and none is promised.
        {"空类型", MsgAnswer::Ok, "类型[空类型]有 0 个房间,住着 0 名学生。",
         "已删除类型[空类型]、它的 0 个房间和住在其中的 0 名学生。", 2},
    };
    for (const auto &c : cases) {
        choose(window->CbxRoomClass, c.type);
        boxes.clear();
        boxes.answers = {c.answer};
        QTest::mouseClick(window->BtnClassDel, Qt::LeftButton);
        // There is one box per case, the question. What was deleted is told in the window itself
        // and not in a second box.
        ASSERT_EQ(boxes.boxes.size(), 1) << c.type.toStdString();
        // Its own words as they were, the numbers above them.
        EXPECT_EQ(boxes.boxes[0].text,
                  QStringLiteral("你确定要删除类型[%1]吗?\r\n这将会删除类型[%1]和这种类型的所有房间"
                                 "和学生住宿信息!")
                      .arg(c.type));
        EXPECT_EQ(boxes.boxes[0].lead, c.lead);
        const QList<Backups::Backup> made = Backups::list(db.path());
        EXPECT_EQ(made.size(), c.backupsAfter) << c.type.toStdString();
        // This holds for the cancelled case because it runs first, before a delete has put a
        // summary on screen.
        if (c.summary.isEmpty()) {
            EXPECT_FALSE(window->LblSummary->isVisible());
        } else {
            EXPECT_TRUE(window->LblSummary->isVisible());
            QString expected = c.summary;
            // The path of the backup is not known in advance, so the expected text ends before it
            // and is completed from the newest backup. For the empty type the text ends otherwise
            // and stays as it is.
            if (c.summary.endsWith(QStringLiteral("备份为 ")))
                expected += QDir::toNativeSeparators(made.first().path) + QStringLiteral("。");
            EXPECT_EQ(window->LblSummary->text(), expected);
        }
    }
    EXPECT_EQ(entries(window->CbxRoomClass), (QStringList{"所有房间", "四人间"}));
}

TEST_F(Rooms, TypeButtonsNeedATypeInTheFilter)
{
    // At this point the filter stands on all rooms, which is an entry but not a type.
    QTest::mouseClick(window->BtnClassEdit, Qt::LeftButton);
    QTest::mouseClick(window->BtnClassDel, Qt::LeftButton);
    // A failed type query leaves no entry selected at all.
    db.exec(QStringLiteral("alter table 房间类型 rename to 旧类型"));
    window->UpdateRoomClass();
    // With no entry at all the buttons must ask in the same way and not act on an index of -1.
    EXPECT_EQ(window->CbxRoomClass->currentIndex(), -1);
    QTest::mouseClick(window->BtnClassEdit, Qt::LeftButton);
    QTest::mouseClick(window->BtnClassDel, Qt::LeftButton);
    const QString pick = QStringLiteral("请在宿舍查询下拉列表中选择要修改的要修改的类型!");
    // The order tells the story: two clicks on all rooms, the query that failed during the refill,
    // then two clicks with nothing selected.
    EXPECT_EQ(boxes.texts(),
              (QStringList{pick, pick, QStringLiteral("查询数据库失败,请检查SQL语句是否正确!"),
                           pick, pick}));
    EXPECT_FALSE(Forms::isLoaded<FrmRoomClass>());
}

TEST_F(Rooms, AddingARoomProposesTheNextNumberAndRetriesAfterADuplicate)
{
    // The values are collected in the dialog and checked after it has closed. The flags start out
    // as the opposite of what is expected, so steps that never ran would fail the test.
    QString proposed, caption, type, sex;
    bool ticked = false, enabledEmpty = true, enabledAgain = false, openAfterDuplicate = false;
    inDialog<FrmRoomInfo>(window->BtnRoomAdd, [&](FrmRoomInfo *editor) {
        proposed = editor->TxtRoomNo->text();
        caption = editor->windowTitle();
        type = editor->CbxRoomClass->currentText();
        sex = editor->CbxSex->currentText();
        ticked = editor->ChkCanUse->isChecked();
        // The save button follows the text: it goes off when the field is emptied and comes back
        // as soon as something is typed.
        editor->TxtRoomNo->clear();
        enabledEmpty = editor->BtnRoomCtrl->isEnabled();
        QTest::keyClicks(editor->TxtRoomNo, QStringLiteral("205"));
        enabledAgain = editor->BtnRoomCtrl->isEnabled();
        choose(editor->CbxRoomClass, QStringLiteral("单人间"));
        QTest::keyClick(editor->TxtRoomNo, Qt::Key_Return); // Enter does not save
        EXPECT_TRUE(boxes.boxes.isEmpty());
        // 205 is taken, so the save is refused. The dialog has to stay open with its entries,
        // since the next try reuses the type chosen above.
        QTest::mouseClick(editor->BtnRoomCtrl, Qt::LeftButton);
        openAfterDuplicate = editor->isVisible();
        // The lowest number that is accepted, and one that must sort before 101 in the list.
        editor->TxtRoomNo->setText(QStringLiteral("-32768"));
        QTest::mouseClick(editor->BtnRoomCtrl, Qt::LeftButton);
    });
    // The highest number in the list is 301, so the proposal is 301 + 1.
    EXPECT_EQ(proposed, QStringLiteral("302"));
    EXPECT_EQ(caption, QStringLiteral("学生宿舍管理 - 添加房间信息"));
    EXPECT_EQ(type, QStringLiteral("四人间"));
    EXPECT_EQ(sex, QStringLiteral("男"));
    EXPECT_TRUE(ticked);
    EXPECT_FALSE(enabledEmpty);
    EXPECT_TRUE(enabledAgain);
    EXPECT_TRUE(openAfterDuplicate);
    EXPECT_EQ(boxes.texts(),
              (QStringList{"编号为[205]的房间已存在!\r\n添加失败!", "房间信息添加成功!"}));
    // Type 3 is the one chosen before the duplicate was refused. Sex and flag are the defaults of
    // the dialog.
    EXPECT_EQ(
        db.scalar(QStringLiteral("select 房间编号, 房间类型, 可否入住, 使用性别 from 房间信息 "
                                 "where 房间编号 = -32768")),
        QStringLiteral("-32768|3|1|男"));
    EXPECT_EQ(roomNumbers().first(), QStringLiteral("-32768")) << "the list shows all rooms";
}

// The dialog has read its types when it opened, so a type can vanish while it still offers it. The
// save must look again, or it would store a room with a type that does not exist.
TEST_F(Rooms, ARoomOfATypeDeletedMeanwhileIsNotAdded)
{
    QStringList types;
    inDialog<FrmRoomInfo>(window->BtnRoomAdd, [&](FrmRoomInfo *editor) {
        choose(editor->CbxRoomClass, QStringLiteral("单人间"));
        db.exec(QStringLiteral("delete from 房间类型 where 类型编号 = 3")); // another program
        QTest::mouseClick(editor->BtnRoomCtrl, Qt::LeftButton);
        // After the refusal the choice has been read again and offers only the two types that are
        // left.
        types = entries(editor->CbxRoomClass);
    });
    EXPECT_EQ(boxes.texts(), QStringList{"房间类型[单人间]已不存在,请重新选择房间类型!"});
    EXPECT_EQ(types, (QStringList{"四人间", "六人间"}));
    // 302 is the number the dialog proposed, so a room saved in spite of the message would be
    // found under it.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 房间信息 where 房间编号 = 302")),
              QStringLiteral("0"));
}

TEST_F(Rooms, RoomNumbersThatCannotBeStoredAreRefused)
{
    // Words, numbers beyond 16 bits, a fraction, spaces on either side, a plus sign and
    // hexadecimal are all refused. The two with spaces matter because a conversion that trims
    // would take them as 12.
    const QString texts[] = {"abc", "40000", "-40000", "1.5", " 12", "12 ", "+5", "0x10"};
    inDialog<FrmRoomInfo>(window->BtnRoomAdd, [&](FrmRoomInfo *editor) {
        for (const QString &text : texts) {
            // Cleared for each text, so that each one has to raise its own message. The dialog is
            // the same throughout, because a refused save keeps it open.
            boxes.clear();
            editor->TxtRoomNo->setText(text);
            QTest::mouseClick(editor->BtnRoomCtrl, Qt::LeftButton);
            EXPECT_EQ(boxes.texts(), QStringList{"房间编号必须是-32768到32767之间的整数!"})
                << text.toStdString();
            EXPECT_TRUE(editor->isVisible());
        }
    });
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 房间信息")), QStringLiteral("5"));
}

TEST_F(Rooms, TheProposalAlwaysFitsSixteenBits)
{
    // The cases run in order on one database. Without rooms the proposal is 100. With 100 and
    // 32767 present the highest plus one would not fit, so the first gap, 101, is proposed. The
    // last case fills 100 to 32767, and the field stays empty.
    const struct
    {
        QString sql;
        QString proposed;
    } cases[] = {
        {QStringLiteral("delete from 房间信息"), QStringLiteral("100")},
        {QStringLiteral("insert into 房间信息 (房间编号, 房间类型, 可否入住, 使用性别) values "
                        "(32767, 1, 1, '男'), (100, 1, 1, '男')"),
         QStringLiteral("101")},
        {QStringLiteral("with recursive n(i) as (select 100 union all select i + 1 from n where i "
                        "< 32767) insert or ignore into 房间信息 (房间编号, 房间类型, 可否入住, "
                        "使用性别) select i, 1, 1, '男' from n"),
         QString()},
    };
    for (const auto &c : cases) {
        db.exec(c.sql);
        // Tells an empty proposal, which the last case expects, from steps that never ran.
        QString proposed = QStringLiteral("unset");
        inDialog<FrmRoomInfo>(window->BtnRoomAdd,
                              [&](FrmRoomInfo *editor) { proposed = editor->TxtRoomNo->text(); });
        EXPECT_EQ(proposed, c.proposed) << c.sql.toStdString();
    }
}

TEST_F(NoTypes, ARoomNeedsATypeFirst)
{
    QString proposed;
    inDialog<FrmRoomInfo>(window->BtnRoomAdd, [&](FrmRoomInfo *editor) {
        proposed = editor->TxtRoomNo->text();
        EXPECT_EQ(editor->CbxRoomClass->count(), 0);
        QTest::mouseClick(editor->BtnRoomCtrl, Qt::LeftButton);
    });
    // The number is proposed even without a type. Only the save is refused, and the message says
    // what to do first.
    EXPECT_EQ(proposed, QStringLiteral("100"));
    EXPECT_EQ(boxes.texts(), QStringList{"请先添加房间类型!"});
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 房间信息")), QStringLiteral("0"));
}

TEST_F(Rooms, EditingARoomPreselectsItsOwnTypeAndSavesTheFlag)
{
    // Types listed before room 205's own are gone.
    db.exec(QStringLiteral("delete from 房间类型 where 类型编号 = 1"));
    // The type was removed by SQL, so the filter and the list are refilled. In the list of types
    // 六人间 now comes first although its id is 2, which would expose a preselection by position.
    window->UpdateRoomClass();
    // The row is looked up by number, because the deleted type may change which rooms are listed
    // above it.
    const int row = roomNumbers().indexOf(QStringLiteral("205"));
    ASSERT_GE(row, 0);
    clickRow(window->LstRoom, row);
    QString number, caption, type, sex;
    bool numberEnabled = true, ticked = false;
    RoomId edited;
    inDialog<FrmRoomInfo>(window->BtnRoomEdit, [&](FrmRoomInfo *editor) {
        edited = editor->room();
        number = editor->TxtRoomNo->text();
        // An existing room keeps its number in this dialog: the field shows it but takes no input.
        numberEnabled = editor->TxtRoomNo->isEnabled();
        caption = editor->windowTitle();
        type = editor->CbxRoomClass->currentText();
        sex = editor->CbxSex->currentText();
        ticked = editor->ChkCanUse->isChecked();
        // The room was usable, so this click takes the tick away, and the list must show False
        // after the save.
        QTest::mouseClick(editor->ChkCanUse, Qt::LeftButton);
        QTest::mouseClick(editor->BtnRoomCtrl, Qt::LeftButton);
    });
    EXPECT_EQ(edited, roomNo(205));
    EXPECT_EQ(number, QStringLiteral("205"));
    EXPECT_FALSE(numberEnabled);
    EXPECT_EQ(caption, QStringLiteral("学生宿舍管理 - 修改房间信息"));
    EXPECT_EQ(type, QStringLiteral("六人间"));
    EXPECT_EQ(sex, QStringLiteral("女"));
    EXPECT_TRUE(ticked);
    EXPECT_EQ(boxes.texts(), QStringList{"房间信息设置成功!"});
    EXPECT_TRUE(listed(window->LstRoom).contains(QStringLiteral("205|六人间|女|False|6")));
}

// A screen reader chooses a row through the accessibility interface, which leaves the
// keyboard's row where it was: the window edits the row chosen.
TEST_F(Rooms, ARowChosenThroughTheAccessibilityInterfaceIsTheOneEdited)
{
    const int row = roomNumbers().indexOf(QStringLiteral("205"));
    // Row 0 is selected when the window opens, so only a row after it can show that the choice was
    // followed.
    ASSERT_GT(row, 0);
    QAccessibleTableInterface *table =
        QAccessible::queryAccessibleInterface(window->LstRoom)->tableInterface();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->selectRow(row));
    QString number;
    inDialog<FrmRoomInfo>(window->BtnRoomEdit,
                          [&](FrmRoomInfo *editor) { number = editor->TxtRoomNo->text(); });
    EXPECT_EQ(number, QStringLiteral("205"));
    // The choice replaced the earlier selection, so one row is selected and there is no doubt
    // which one is edited.
    EXPECT_EQ(window->LstRoom->selectedRows(), QList<int>{row});
}

TEST_F(Rooms, ARoomDeletedElsewhereCannotBeEdited)
{
    // The list is not refilled, so its first row still shows 101, which is no longer stored.
    db.exec(QStringLiteral("delete from 房间信息 where 房间编号 = 101"));
    bool opened = false;
    // Expects nothing to open. If a dialog did appear, it would be noted and closed, so the test
    // would fail and not hang in a modal loop.
    QObject *watcher = onNextModal([&](QWidget *modal) {
        opened = true;
        modal->close();
    });
    doubleClickRow(window->LstRoom, 0);
    // Lets pending events run first, so that a dialog that opens late is still seen by the
    // watcher.
    settle();
    // The watcher refers to a local variable, so it has to go before the test returns.
    delete watcher;
    EXPECT_FALSE(opened);
    EXPECT_EQ(boxes.texts(), QStringList{"该房间已不存在!"});
    EXPECT_FALSE(Forms::isLoaded<FrmRoomInfo>());
    // Four rooms are left after the delete by SQL, so the refused edit did not write 101 back.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 房间信息")), QStringLiteral("4"));
}

TEST_F(Rooms, AddingATypeWithEnter)
{
    QString caption, capacity;
    bool enabledEmpty = true, enabledTyped = false;
    inDialog<FrmRoomClass>(window->BtnClassAdd, [&](FrmRoomClass *editor) {
        caption = editor->windowTitle();
        capacity = editor->CbxFullValue->currentText();
        enabledEmpty = editor->BtnCtrl->isEnabled();
        // The spaces belong to the test: the name is stored and listed exactly as typed, not
        // trimmed.
        QTest::keyClicks(editor->TxtClassName, QStringLiteral(" x "));
        enabledTyped = editor->BtnCtrl->isEnabled();
        choose(editor->CbxFullValue, QStringLiteral("8"));
        // Enter saves in the dialog for types, unlike in the one for rooms.
        QTest::keyClick(editor->TxtClassName, Qt::Key_Return);
    });
    EXPECT_EQ(caption, QStringLiteral("Tarnwick - 添加房间类型"));
    EXPECT_EQ(capacity, QStringLiteral("1"));
    EXPECT_FALSE(enabledEmpty);
    EXPECT_TRUE(enabledTyped);
    EXPECT_EQ(boxes.texts(), QStringList{"类型[ x ]添加成功!"});
    // The ids 1 to 3 are taken, so the new type is found under 4.
    EXPECT_EQ(db.scalar(QStringLiteral("select * from 房间类型 where 类型编号 = 4")),
              QStringLiteral("4| x |8"));
    EXPECT_EQ(entries(window->CbxRoomClass),
              (QStringList{"所有房间", "四人间", "六人间", "单人间", " x "}));
    // After an add the filter is back on all rooms. The new type is listed but not chosen.
    EXPECT_EQ(window->CbxRoomClass->currentIndex(), 0);
}

TEST_F(Rooms, AddingATypeRefusesATakenOrBlankName)
{
    inDialog<FrmRoomClass>(window->BtnClassAdd, [&](FrmRoomClass *editor) {
        editor->TxtClassName->setText(QStringLiteral("六人间"));
        QTest::mouseClick(editor->BtnCtrl, Qt::LeftButton);
        EXPECT_TRUE(editor->isVisible());
        // Spaces alone count as text for the button, which stays enabled, but the save does not
        // accept them as a name.
        editor->TxtClassName->setText(QStringLiteral("   "));
        EXPECT_TRUE(editor->BtnCtrl->isEnabled());
        QTest::mouseClick(editor->BtnCtrl, Qt::LeftButton);
        EXPECT_TRUE(editor->isVisible());
    });
    // Only the taken name raises a message. The blank one is refused without a box, and the dialog
    // stays open.
    EXPECT_EQ(boxes.texts(), QStringList{"此类型[六人间]已存在,请更换名称重新添加!"});
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 房间类型")), QStringLiteral("3"));
}

TEST_F(Rooms, EditingATypeRenamesItOrKeepsItsNameWithANewCapacity)
{
    // Run in order on one database. The first case changes name and capacity, the second takes the
    // name of another type and must fail, and the third keeps its own name, which must not count
    // as taken. An empty box list means success.
    const struct
    {
        QString type, newName, capacity;
        QStringList box;
        QString stored;
    } cases[] = {
        {"四人间", "四人套间", "6", {}, "1|四人套间|6"},
        {"六人间", "单人间", "6", {"类型[六人间]设置失败,请重新设置!"}, "2|六人间|6"},
        {"六人间", "六人间", "8", {}, "2|六人间|8"},
    };
    for (const auto &c : cases) {
        boxes.clear();
        choose(window->CbxRoomClass, c.type);
        QString caption, name, preselected;
        inDialog<FrmRoomClass>(window->BtnClassEdit, [&](FrmRoomClass *editor) {
            caption = editor->windowTitle();
            name = editor->TxtClassName->text();
            preselected = editor->CbxFullValue->currentText();
            EXPECT_TRUE(editor->BtnCtrl->isEnabled());
            editor->TxtClassName->setText(c.newName);
            choose(editor->CbxFullValue, c.capacity);
            QTest::mouseClick(editor->BtnCtrl, Qt::LeftButton);
            // The dialog closes after a save and stays open after a refusal, so its visibility
            // must match whether a message is expected.
            EXPECT_EQ(editor->isVisible(), !c.box.isEmpty());
        });
        EXPECT_EQ(caption, QStringLiteral("Tarnwick - 设置房间类型"));
        EXPECT_EQ(name, c.type);
        EXPECT_EQ(boxes.texts(), c.box);
        // The name to look up is the middle part of the stored row: 1|四人套间|6 gives 四人套间.
        EXPECT_EQ(db.scalar(QStringLiteral("select * from 房间类型 where 类型名称 = '%1'")
                                .arg(c.stored.section('|', 1, 1))),
                  c.stored);
    }
    EXPECT_EQ(window->CbxRoomClass->currentText(), QStringLiteral("所有房间"));
    // The rooms show the new name and capacity of their type, so the list was filled again after
    // the edits.
    EXPECT_TRUE(listed(window->LstRoom).contains(QStringLiteral("101|四人套间|男|True|6")));
    EXPECT_TRUE(listed(window->LstRoom).contains(QStringLiteral("205|六人间|女|True|8")));
}

TEST_F(Rooms, TheTypeEditPreselectsTheTypesOwnCapacity)
{
    // 八人间 has a capacity the dialog offers, while 奇数间 has 3, which it does not.
    db.exec(QStringLiteral("insert into 房间类型 values (4, '八人间', 8), (5, '奇数间', 3)"));
    window->UpdateRoomClass();
    const struct
    {
        QString type, preselected;
    } cases[] = {{"八人间", "8"}, {"四人间", "4"}, {"奇数间", ""}};
    // The list shows all rooms, whose last one is of another type.
    for (const auto &c : cases) {
        choose(window->CbxRoomClass, QStringLiteral("所有房间"));
        // The last room listed is 301, of a type for one person. A preselection taken from the
        // listed rooms and not from the type would give 1 here.
        const int index = window->CbxRoomClass->findText(c.type);
        window->CbxRoomClass->setCurrentIndex(index); // selected without a refill
        QString preselected = QStringLiteral("unset");
        inDialog<FrmRoomClass>(window->BtnClassEdit, [&](FrmRoomClass *editor) {
            preselected = editor->CbxFullValue->currentText();
            // With a capacity that is not offered nothing is preselected, and a save must ask for
            // a choice. Otherwise it would overwrite the stored 3.
            if (editor->CbxFullValue->currentIndex() < 0) {
                QTest::mouseClick(editor->BtnCtrl, Qt::LeftButton);
                EXPECT_TRUE(editor->isVisible());
            }
        });
        EXPECT_EQ(preselected, c.preselected) << c.type.toStdString();
    }
    EXPECT_EQ(boxes.texts(), QStringList{"请选择限住人数!"});
    EXPECT_EQ(db.scalar(QStringLiteral("select 限住人数 from 房间类型 where 类型编号 = 5")),
              QStringLiteral("3"));
}

TEST_F(Rooms, EscClosesEachDialogWithoutSaving)
{
    clickRow(window->LstRoom, 0);
    // Both tables are read before and after. One of them alone would miss a room saved by mistake
    // or a type saved by mistake.
    const QStringList before = db.rows(QStringLiteral("select * from 房间信息")) +
                               db.rows(QStringLiteral("select * from 房间类型"));
    inDialog<FrmRoomInfo>(window->BtnRoomAdd, [](FrmRoomInfo *editor) {
        QTest::keyClick(editor->TxtRoomNo, Qt::Key_Escape);
        EXPECT_FALSE(editor->isVisible());
    });
    inDialog<FrmRoomInfo>(window->BtnRoomEdit, [](FrmRoomInfo *editor) {
        // A change is made before Esc here and in the dialogs for types, so a dialog that saved on
        // closing would be caught.
        QTest::mouseClick(editor->ChkCanUse, Qt::LeftButton);
        // The key goes to a different control than in the first dialog, so Esc is seen to work
        // from a combo box as well as from a text field.
        QTest::keyClick(editor->CbxSex, Qt::Key_Escape);
        EXPECT_FALSE(editor->isVisible());
    });
    inDialog<FrmRoomClass>(window->BtnClassAdd, [](FrmRoomClass *editor) {
        editor->TxtClassName->setText(QStringLiteral("新"));
        QTest::keyClick(editor->TxtClassName, Qt::Key_Escape);
        EXPECT_FALSE(editor->isVisible());
    });
    choose(window->CbxRoomClass, QStringLiteral("四人间"));
    inDialog<FrmRoomClass>(window->BtnClassEdit, [](FrmRoomClass *editor) {
        editor->TxtClassName->setText(QStringLiteral("改名"));
        QTest::keyClick(editor->TxtClassName, Qt::Key_Escape);
        EXPECT_FALSE(editor->isVisible());
    });
    EXPECT_EQ(db.rows(QStringLiteral("select * from 房间信息")) +
                  db.rows(QStringLiteral("select * from 房间类型")),
              before);
    // Esc drops the changes without asking.
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(Rooms, EscClosesTheRoomManagerAsItsCloseButtonDoes)
{
    // The list has the focus, so this also shows that the list does not keep the key to itself.
    window->LstRoom->setFocus();
    pressKey(window, Qt::Key_Escape);
    EXPECT_FALSE(Forms::isLoaded<FrmRoom>());
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(Rooms, TabGoesDownTheLeftColumnThenToTheList)
{
    const QList<QWidget *> order = {window->BtnRoomAdd,   window->BtnRoomEdit,  window->BtnRoomDel,
                                    window->CbxRoomClass, window->CbxBuilding,  window->CbxFloor,
                                    window->BtnClassAdd,  window->BtnClassEdit, window->BtnClassDel,
                                    window->LstRoom,      window->BtnRoomBatch, window->LstBeds};
    // Starts at the first widget and follows Tab for as many widgets as the list has. A missing,
    // extra or misplaced stop therefore shows up as a different sequence.
    EXPECT_EQ(tabbing(order.first(), int(order.size())), order);
    QList<QWidget *> room, reached;
    inDialog<FrmRoomInfo>(window->BtnRoomAdd, [&](FrmRoomInfo *editor) {
        room = {editor->TxtRoomNo,   editor->CbxRoomClass, editor->CbxSex,      editor->ChkCanUse,
                editor->CbxBuilding, editor->TxtFloor,     editor->BtnRoomCtrl, editor->BtnCancel};
        reached = tabbing(room.first(), int(room.size()));
    });
    EXPECT_EQ(reached, room);
    QList<QWidget *> type;
    inDialog<FrmRoomClass>(window->BtnClassAdd, [&](FrmRoomClass *editor) {
        // With an empty name the save button is disabled, and Tab skips disabled widgets, so a
        // name is needed for the button to appear in the order.
        editor->TxtClassName->setText(QStringLiteral("新"));
        type = {editor->TxtClassName, editor->CbxFullValue, editor->BtnCtrl, editor->BtnCancel};
        reached = tabbing(type.first(), int(type.size()));
    });
    EXPECT_EQ(reached, type);
}

TEST_F(Rooms, DeletionsShowTheBusyCursorButNotOverTheirBoxes)
{
    // The cursor at each refill of the list and at each box.
    QList<int> atRefill, atBox;
    // Returns the shape of the cursor set for the whole application, or -1 if there is none and
    // the windows show their own.
    auto shape = [] {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        return cursor ? int(cursor->shape()) : -1;
    };
    // This signal comes just before the list is emptied and filled, so each refill adds one entry
    // with the cursor of that moment.
    QObject::connect(window->LstRoom->model(), &QAbstractItemModel::modelAboutToBeReset,
                     [&] { atRefill.append(shape()); });
    // Takes the place of the usual handler to record the cursor at each box, and answers Ok to all
    // of them. The boxes are still appended to the usual record. The former handler is kept for
    // the end of the test.
    const MsgBoxHandler recorder = setMsgBoxHandler([&](const MsgRequest &box) {
        atBox.append(shape());
        return boxes.boxes.append(box), MsgAnswer::Ok;
    });

    choose(window->CbxRoomClass, QStringLiteral("六人间"));
    EXPECT_EQ(atRefill, QList<int>{-1}) << "a filter choice is quick";
    atRefill.clear();
    QTest::mouseClick(window->BtnClassDel, Qt::LeftButton);
    // A delete fills the list twice, and both times the busy cursor must already be set.
    EXPECT_EQ(atRefill, QList<int>(2, Qt::WaitCursor));
    EXPECT_EQ(atBox, QList<int>{-1}) << "the confirmation comes before the wait";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // A delete that fails: its box has the ordinary arrow.
    db.exec(QStringLiteral("create trigger keep before delete on 房间信息 begin select "
                           "raise(abort, 'kept'); end"));
    atRefill.clear();
    atBox.clear();
    QTest::mouseClick(window->BtnRoomDel, Qt::LeftButton);
    // The question comes before the busy cursor is set. The failure comes while it is set, so an
    // arrow is put over it for as long as the box is shown.
    EXPECT_EQ(atBox, (QList<int>{-1, Qt::ArrowCursor}));
    EXPECT_EQ(atRefill, QList<int>(2, Qt::WaitCursor));
    // The busy cursor must be taken back after a failure too, or the application would look busy
    // from then on.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Rooms 201 and 205 went with their type in the first half; the failed delete took none of the
    // other three.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 房间信息")), QStringLiteral("3"));
    // The handler set above refers to locals of this test, so it must be replaced before they go
    // out of scope.
    setMsgBoxHandler(recorder);
}

TEST_F(Rooms, DeletingATypeBacksTheFileUpFirstAndAFailedBackupDeletesNothing)
{
    const QString folder = db.directory() + QStringLiteral("/backups");
    ASSERT_TRUE(QFile(folder).open(QIODevice::WriteOnly)); // a file in the folder's place
    // Gives each room with its number of students, 101|2 for example, so one comparison covers
    // rooms and students alike.
    const QString everything = QStringLiteral(
        "select 房间编号, (select count(*) from 学生信息 s where s.房间编号 = r.房间编号) from "
        "房间信息 r order by 1");
    const QStringList before = db.rows(everything);
    choose(window->CbxRoomClass, QStringLiteral("四人间"));
    boxes.answers = {MsgAnswer::Ok};
    QTest::mouseClick(window->BtnClassDel, Qt::LeftButton);
    // The question and then the failed backup. The delete was agreed to, but without a backup it
    // must not begin.
    ASSERT_EQ(boxes.boxes.size(), 2);
    EXPECT_EQ(boxes.boxes[1].text, DBCtrl::backupFailedText(folder));
    EXPECT_EQ(boxes.boxes[1].buttons, MsgButtons::Ok);
    EXPECT_EQ(boxes.boxes[1].title, QStringLiteral("Tarnwick"));
    EXPECT_EQ(db.rows(everything), before);
    EXPECT_EQ(entries(window->CbxRoomClass),
              (QStringList{"所有房间", "四人间", "六人间", "单人间"}));
    EXPECT_EQ(roomNumbers(), (QStringList{"101", "102", "201", "205", "301"}));

    // With the obstacle gone, the same delete goes through, so it was the failed backup alone that
    // stopped it.
    QFile::remove(folder);
    boxes.clear();
    choose(window->CbxRoomClass, QStringLiteral("四人间"));
    boxes.answers = {MsgAnswer::Ok};
    QTest::mouseClick(window->BtnClassDel, Qt::LeftButton);
    EXPECT_EQ(boxes.boxes.size(), 1) << "the confirmation only";
    EXPECT_EQ(roomNumbers(), (QStringList{"201", "205", "301"}));
    const QList<Backups::Backup> made = Backups::list(db.path());
    ASSERT_EQ(made.size(), 1);
    // The backup holds the rows from before the delete, which shows that it was taken first.
    EXPECT_EQ(fileRows(made.first().path, everything), before);
}

// Covers the dialog for many rooms: how a typed range becomes a preview, which entries block the
// save, and that the save adds either all rooms or none.
TEST_F(Rooms, ManyRoomsAreAddedFromRangesWithAPreviewOfEveryRoomAndWhatIsWrong)
{
    EXPECT_EQ(window->BtnRoomBatch->text(), QStringLiteral("批量添加房间(&M)…"));
    EXPECT_EQ(tabbing(window->LstRoom, 2),
              (QList<QWidget *>{window->LstRoom, window->BtnRoomBatch}));
    // Joins the first column, the room, with the third, the verdict on it. The column between them
    // repeats the options and is left out.
    const auto preview = [](FrmRoomBatch *dialog) {
        QStringList rows;
        for (int i = 0; i < dialog->LstPreview->topLevelItemCount(); ++i)
            rows.append(dialog->LstPreview->topLevelItem(i)->text(0) + u'|' +
                        dialog->LstPreview->topLevelItem(i)->text(2));
        return rows;
    };
    inDialog<FrmRoomBatch>(window->BtnRoomBatch, [&](FrmRoomBatch *dialog) {
        EXPECT_FALSE(dialog->CbxBuilding->isVisible()) << "an office without buildings";
        EXPECT_EQ(dialog->CbxRoomClass->count(), 3);
        EXPECT_FALSE(dialog->BtnOK->isEnabled()) << "no range yet";
        // The button is enabled only if every room can be added. 100-102 meets the stored 101 and
        // 102; in 401-403, 403 the second 403 is the duplicate; 32768 is one beyond the range; 五楼
        // gives no rows, only a message.
        const struct
        {
            const char *typed;
            QStringList rows;
            QString summary;
            bool ok;
        } cases[] = {
            {"100-102",
             {"100|可以添加", "101|房间编号已存在", "102|房间编号已存在"},
             QStringLiteral("共 3 个房间,其中 2 个有问题:改正后才能添加。"),
             false},
            {"401-403, 403",
             {"401|可以添加", "402|可以添加", "403|可以添加", "403|房间编号重复"},
             QStringLiteral("共 4 个房间,其中 1 个有问题:改正后才能添加。"),
             false},
            {"32767-32768",
             {"32767|可以添加", "32768|房间编号必须是-32768到32767之间的整数"},
             QStringLiteral("共 2 个房间,其中 1 个有问题:改正后才能添加。"),
             false},
            {"五楼", {}, QStringLiteral("[五楼]不是房间编号的范围(例如 101-130)。"), false},
            {"401-403, 501-502",
             {"401|可以添加", "402|可以添加", "403|可以添加", "501|可以添加", "502|可以添加"},
             QStringLiteral("将添加 5 个房间(四人间,男生使用,可以入住)。"),
             true},
        };
        for (const auto &c : cases) {
            // Setting the text is enough to refresh the preview, the summary and the button.
            dialog->TxtRanges->setText(QString::fromUtf8(c.typed));
            EXPECT_EQ(preview(dialog), c.rows) << c.typed;
            EXPECT_EQ(dialog->LblSummary->text(), c.summary) << c.typed;
            EXPECT_EQ(dialog->BtnOK->isEnabled(), c.ok) << c.typed;
        }
        // All three options are moved away from their first values, so the rows read back later
        // show that the choices were used and not the defaults.
        choose(dialog->CbxRoomClass, QStringLiteral("六人间"));
        choose(dialog->CbxSex, QStringLiteral("女"));
        dialog->ChkCanUse->setChecked(false);
        dialog->TxtRanges->setText(QStringLiteral("401-403, 501-502"));
        EXPECT_EQ(dialog->LblSummary->text(),
                  QStringLiteral("将添加 5 个房间(六人间,女生使用,不能入住)。"));
        // Another desk takes one meanwhile: nothing is added.
        db.exec(QStringLiteral("insert into 房间信息 (房间编号, 房间类型, 可否入住, 使用性别) "
                               "values (502, 1, 1, '男')"));
        QTest::mouseClick(dialog->BtnOK, Qt::LeftButton);
        EXPECT_EQ(boxes.texts(),
                  QStringList{QStringLiteral("房间[502]:房间编号已存在,没有添加任何房间。")});
        EXPECT_FALSE(dialog->BtnOK->isEnabled()) << "the preview shows it";
        // The range ends at 501 to leave out 502, which was inserted by the test itself. A count
        // of 0 shows that the four rooms that were free were not added either.
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 房间信息 where 房间编号 between "
                                           "401 and 501")),
                  QStringLiteral("0"));
        boxes.clear();
        // Without 502 the same entry is valid again: three rooms from the range and one by itself
        // make four.
        dialog->TxtRanges->setText(QStringLiteral("401-403, 501"));
        QTest::mouseClick(dialog->BtnOK, Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("已添加 4 个房间。")});
    });
    EXPECT_EQ(db.rows(QStringLiteral("select 房间编号, 房间类型, 使用性别, 可否入住 from 房间信息 "
                                     "where 房间编号 between 401 and 501 order by 房间编号")),
              (QStringList{"401|2|女|0", "402|2|女|0", "403|2|女|0", "501|2|女|0"}));
    EXPECT_TRUE(cells(window->LstRoom, 0).contains(QStringLiteral("501"))) << "refreshed";
    // The record of operations gets one entry for each added room. The refused attempt before it
    // left none, or the count would be higher than 4.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 操作记录 where 操作 = '添加' and 对象 "
                                       "= '房间'")),
              QStringLiteral("4"));
}

TEST_F(Rooms, ManyRoomsAreAddedFromASheetWithTheirColumnsFoundByHeader)
{
    const QString path = QDir(db.directory()).filePath(QStringLiteral("房间.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("四楼房间表\n"
                              "房号,类型,性别,是否可用\n"
                              "401,四人间,男,是\n"
                              "402,六人间,女,否\n"
                              "403,八人间,女,是\n"
                              "101,四人间,男,\n"
                              "四〇五,四人间,男,是\n"
                              "406,四人间,男,也许\n")
                   .toUtf8());
    // Closing writes the buffered text to disk, which has to happen before the dialog reads the
    // file.
    file.close();
    const auto rowsOf = [](FrmRoomBatch *dialog) {
        QStringList rows;
        for (int i = 0; i < dialog->LstPreview->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = dialog->LstPreview->topLevelItem(i);
            rows.append(item->text(0) + u'|' + item->text(1) + u'|' + item->text(2));
        }
        return rows;
    };
    inDialog<FrmRoomBatch>(window->BtnRoomBatch, [&](FrmRoomBatch *dialog) {
        EXPECT_EQ(dialog->BtnSheet->text(), QStringLiteral("从电子表格读入(&F)…"));
        dialog->openSheet(path);
        // Each bad row keeps its place and names its line. A number that cannot be read shows as 0
        // and an unknown type as a question mark. An empty cell for usable, as for 101, counts as
        // yes, while 也许 is reported.
        EXPECT_EQ(rowsOf(dialog),
                  (QStringList{"401|四人间,男生使用,可以入住|可以添加",
                               "402|六人间,女生使用,不能入住|可以添加",
                               "403|?,女生使用,可以入住|第 5 行:没有房间类型[八人间]",
                               "101|四人间,男生使用,可以入住|第 6 行:房间编号已存在",
                               "0|四人间,男生使用,可以入住|第 7 行:房间编号[四〇五]不是整数",
                               "406|四人间,男生使用,可以入住|第 8 行:可否入住[也许]应为是或否"}));
        EXPECT_EQ(dialog->LblSummary->text(),
                  QStringLiteral("共 6 个房间,其中 4 个有问题:改正后才能添加。"));
        EXPECT_FALSE(dialog->BtnOK->isEnabled());
        EXPECT_FALSE(dialog->CbxSex->isEnabled()) << "the sheet says each room's sex";

        // Put right in the sheet, read again, added.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The headers differ from the first sheet, 房间编号 for 房号 and 使用性别 for 性别, and there is no
        // title line. Both forms must be understood.
        file.write(QStringLiteral("房间编号,房间类型,使用性别,可否入住\n401,四人间,男,是\n402,"
                                  "六人间,女,否\n")
                       .toUtf8());
        file.close();
        dialog->openSheet(path);
        // Reading the sheet again replaces the six earlier rows, faults included.
        EXPECT_EQ(dialog->LblSummary->text(), QStringLiteral("将添加表中的 2 个房间。"));
        QTest::mouseClick(dialog->BtnOK, Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("已添加 2 个房间。")});
    });
    EXPECT_EQ(db.rows(QStringLiteral("select 房间编号, 房间类型, 使用性别, 可否入住 from 房间信息 "
                                     "where 房间编号 > 400 order by 房间编号")),
              (QStringList{"401|1|男|1", "402|2|女|0"}));

    // A sheet without the columns of rooms says which are missing.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A sheet of students has none of the needed columns. The message names the required ones and
    // the optional one, and no row reaches the preview.
    file.write(QStringLiteral("学号,姓名\n1,张三\n").toUtf8());
    file.close();
    boxes.clear();
    inDialog<FrmRoomBatch>(window->BtnRoomBatch, [&](FrmRoomBatch *dialog) {
        dialog->openSheet(path);
        EXPECT_EQ(dialog->LstPreview->topLevelItemCount(), 0);
    });
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("表中没有房间编号一列(表头应有房间编号、房间类型、使用"
                                         "性别,可以有可否入住)。")});
}

namespace {

// Rooms in three buildings and one in none (buildingsSeed): 1号楼 101 (张三 in bed 1, 李四 in
// bed 3), 102, 201; 2号楼 101 (王芳); 学苑楼 101; 301 of no building (赵六).
class RoomsInBuildings : public Rooms
{
protected:
    // Six rooms, three of them numbered 101, so a room can only be told by its building and number
    // together.
    RoomsInBuildings() : Rooms(buildingsSeed()) {}
};

} // namespace

TEST_F(RoomsInBuildings, ListsEachRoomWithItsBuildingAndFloorAndFiltersByThem)
{
    // The room without a building comes first, then each building in turn. Other tests click rows
    // by this order: row 1 is 101 in 1号楼 and row 5 is 101 in 学苑楼.
    EXPECT_EQ(listed(window->LstRoom),
              (QStringList{"301|单人间|男|True|1|未分楼栋|3", "101|四人间|男|True|4|1号楼|1",
                           "102|四人间|男|True|4|1号楼|1", "201|六人间|男|True|6|1号楼|2",
                           "101|四人间|女|True|4|2号楼|1", "101|四人间|男|True|4|学苑楼|1"}));
    EXPECT_EQ(entries(window->CbxBuilding),
              (QStringList{"所有楼栋", "1号楼", "2号楼", "学苑楼", "未分楼栋"}));
    EXPECT_EQ(entries(window->CbxFloor), (QStringList{"所有楼层", "1层", "2层", "3层"}));
    choose(window->CbxBuilding, QStringLiteral("1号楼"));
    // The floors offered follow the building chosen: 1号楼 has rooms on two floors, and the third
    // belongs to 301 alone.
    EXPECT_EQ(entries(window->CbxFloor), (QStringList{"所有楼层", "1层", "2层"}));
    EXPECT_EQ(roomNumbers(), (QStringList{"101", "102", "201"}));
    choose(window->CbxFloor, QStringLiteral("2层"));
    EXPECT_EQ(roomNumbers(), QStringList{"201"});
    EXPECT_EQ(count(), QStringLiteral("宿舍信息记录数:1"));
    // With the type filter as well.
    choose(window->CbxFloor, QStringLiteral("所有楼层"));
    // The filters work together: 201 is in this building but is a 六人间, so it drops out.
    choose(window->CbxRoomClass, QStringLiteral("四人间"));
    EXPECT_EQ(roomNumbers(), (QStringList{"101", "102"}));
    choose(window->CbxBuilding, QStringLiteral("未分楼栋"));
    // The type filter has to be opened up again, because 301 is a 单人间.
    choose(window->CbxRoomClass, QStringLiteral("所有房间"));
    EXPECT_EQ(roomNumbers(), QStringList{"301"});
    // A room is named by its building where the window names it.
    choose(window->CbxBuilding, QStringLiteral("2号楼"));
    // Cancel is enough here, since only the wording of the question is of interest.
    boxes.answers = {MsgAnswer::Cancel};
    QTest::mouseClick(window->BtnRoomDel, Qt::LeftButton);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().first().startsWith(
        QStringLiteral("你确定要删除房间编号为[2号楼 101]的房间信息吗?")));
}

TEST_F(RoomsInBuildings, RoomsInBulkGoIntoTheBuildingChosenOrTheSheetsOwn)
{
    // The first column carries the building as well as the number, as in 学苑楼 101. A room without a
    // building shows its number alone.
    const auto preview = [](FrmRoomBatch *dialog) {
        QStringList rows;
        for (int i = 0; i < dialog->LstPreview->topLevelItemCount(); ++i)
            rows.append(dialog->LstPreview->topLevelItem(i)->text(0) + u'|' +
                        dialog->LstPreview->topLevelItem(i)->text(2));
        return rows;
    };
    // Chosen before the dialog opens, because the dialog starts with the building the list is
    // filtered by.
    choose(window->CbxBuilding, QStringLiteral("学苑楼"));
    inDialog<FrmRoomBatch>(window->BtnRoomBatch, [&](FrmRoomBatch *dialog) {
        EXPECT_TRUE(dialog->CbxBuilding->isVisible());
        EXPECT_EQ(entries(dialog->CbxBuilding),
                  (QStringList{"未分楼栋", "1号楼", "2号楼", "学苑楼"}));
        EXPECT_EQ(dialog->CbxBuilding->currentText(), QStringLiteral("学苑楼")) << "the listed one";
        // A number is taken only within its own building: 102 is free in 学苑楼 although 1号楼 has one.
        // 2号楼 is for women, so a room for men is refused there whatever its number.
        const struct
        {
            const char *building;
            const char *sex;
            const char *typed;
            QStringList rows;
        } cases[] = {
            {"学苑楼", "男", "101-102", {"学苑楼 101|房间编号已存在", "学苑楼 102|可以添加"}},
            {"1号楼", "男", "102-103", {"1号楼 102|房间编号已存在", "1号楼 103|可以添加"}},
            {"2号楼", "男", "102", {"2号楼 102|楼栋[2号楼]是女生楼,不能有供男生使用的房间"}},
            {"未分楼栋", "女", "301-302", {"301|房间编号已存在", "302|可以添加"}},
        };
        for (const auto &c : cases) {
            choose(dialog->CbxBuilding, QString::fromUtf8(c.building));
            choose(dialog->CbxSex, QString::fromUtf8(c.sex));
            dialog->TxtRanges->setText(QString::fromUtf8(c.typed));
            EXPECT_EQ(preview(dialog), c.rows) << c.building;
        }
        choose(dialog->CbxBuilding, QStringLiteral("学苑楼"));
        choose(dialog->CbxSex, QStringLiteral("男"));
        // The floor is read from the number: 102 and 103 go to floor 1, and 1201 goes to floor 12.
        dialog->TxtRanges->setText(QStringLiteral("102-103, 1201"));
        QTest::mouseClick(dialog->BtnOK, Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("已添加 3 个房间。")});
    });
    // The seed has the room ids 1 to 6, so everything above 6 was added by this test, in the order
    // of adding.
    const QString added = QStringLiteral("select 楼栋标识 || '|' || 房间编号 || '|' || 楼层 from "
                                         "房间信息 where 房间标识 > 6 order by 房间标识");
    EXPECT_EQ(db.rows(added), (QStringList{"3|102|1", "3|103|1", "3|1201|12"}));

    // A sheet's 楼栋 column; a row naming none goes into the building chosen.
    const QString path = QDir(db.directory()).filePath(QStringLiteral("房间.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One row for each case: a building named, none named, 未分楼栋 said outright, and a building that
    // does not exist. An empty cell takes the building of the dialog, while 未分楼栋 means no building
    // at all.
    file.write(QStringLiteral("楼栋,房间编号,房间类型,使用性别\n"
                              "1号楼,103,四人间,男\n"
                              ",104,四人间,男\n"
                              "未分楼栋,302,单人间,女\n"
                              "9号楼,105,四人间,男\n")
                   .toUtf8());
    file.close();
    boxes.clear();
    inDialog<FrmRoomBatch>(window->BtnRoomBatch, [&](FrmRoomBatch *dialog) {
        choose(dialog->CbxBuilding, QStringLiteral("2号楼"));
        dialog->openSheet(path);
        EXPECT_EQ(preview(dialog),
                  (QStringList{"1号楼 103|可以添加",
                               "2号楼 104|第 3 行:楼栋[2号楼]是女生楼,不能有供男生使用的房间",
                               "302|可以添加", "105|第 5 行:没有楼栋[9号楼]"}));
        EXPECT_TRUE(dialog->CbxBuilding->isEnabled()) << "for the rows naming none";
        choose(dialog->CbxBuilding, QStringLiteral("学苑楼"));
        // Only the row that names no building depends on this choice. It was refused for 2号楼 and
        // is accepted for 学苑楼, without reading the sheet again.
        EXPECT_EQ(preview(dialog).value(1), QStringLiteral("学苑楼 104|可以添加"));
        // The unknown 9号楼 is still there, and one bad row is enough to block the whole sheet.
        EXPECT_FALSE(dialog->BtnOK->isEnabled());
    });
    // The same three rooms as before: previewing a sheet writes nothing.
    EXPECT_EQ(db.rows(added), (QStringList{"3|102|1", "3|103|1", "3|1201|12"}));
}

TEST_F(RoomsInBuildings, TheSelectedRoomsBedsShowWhoIsInWhichAndWhichAreFree)
{
    clickRow(window->LstRoom, 1); // 1号楼 101
    // One line per bed with its label, student number, name and class. Free beds are listed too,
    // so a room for four has four lines, two of them free here.
    EXPECT_EQ(listed(window->LstBeds), (QStringList{"1号床|1|张三|计算机2301班", "2号床||空|",
                                                    "3号床|2|李四|", "4号床||空|"}));
    EXPECT_EQ(window->LblBeds->text(), QStringLiteral("1号楼 101:空床位 2 张"));
    clickRow(window->LstRoom, 5); // 学苑楼 101, empty
    EXPECT_EQ(listed(window->LstBeds),
              (QStringList{"1号床||空|", "2号床||空|", "3号床||空|", "4号床||空|"}));
    // A student moved in elsewhere shows in the pane.
    db.exec(
        QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 房间标识, 床位, 年龄, "
                       "日期) values (9, '新生', '男', 101, 6, 2, 18, 'd')"));
    // The student was inserted by SQL, so the change has to be announced. The pane must then
    // refresh itself for the room still selected, without another click.
    DBCtrl::noteChange({DBCtrl::Table::Students, {}});
    EXPECT_EQ(listed(window->LstBeds).at(1), QStringLiteral("2号床|9|新生|"));
    // One of the four beds is now taken, which leaves three.
    EXPECT_EQ(window->LblBeds->text(), QStringLiteral("学苑楼 101:空床位 3 张"));
}

TEST_F(RoomsInBuildings, ARoomIsAddedToABuildingOnAFloorAndMovedToAnother)
{
    // The filter decides both the building the dialog starts with and the rooms its proposed
    // number is counted from.
    choose(window->CbxBuilding, QStringLiteral("学苑楼"));
    QString proposed, building, floor;
    inDialog<FrmRoomInfo>(window->BtnRoomAdd, [&](FrmRoomInfo *editor) {
        proposed = editor->TxtRoomNo->text();
        building = editor->CbxBuilding->currentText();
        editor->TxtRoomNo->setText(QStringLiteral("512"));
        // Read after the number was set, since the floor follows the number: 512 gives 5.
        floor = editor->TxtFloor->text();
        QTest::mouseClick(editor->BtnRoomCtrl, Qt::LeftButton);
    });
    // The highest number in 学苑楼 is 101. Counting over all buildings would have given 302, because
    // of room 301.
    EXPECT_EQ(proposed, QStringLiteral("102")) << "the next number of the building shown";
    EXPECT_EQ(building, QStringLiteral("学苑楼"));
    EXPECT_EQ(floor, QStringLiteral("5")) << "the floor the number reads as";
    EXPECT_EQ(boxes.texts(), QStringList{"房间信息添加成功!"});
    // The join keeps a room without a building, which would show as a dash, so a lost building
    // would be seen as a wrong value and not as a missing row.
    const QString room = QStringLiteral(
        "select r.房间编号, coalesce(b.楼栋名称, '-'), coalesce(r.楼层, 0) from 房间信息 r left "
        "join 楼栋 b on b.楼栋标识 = r.楼栋标识 where r.房间编号 = 512");
    EXPECT_EQ(db.scalar(room), QStringLiteral("512|学苑楼|5"));
    // The filter still stands on 学苑楼 after the add, which puts 512 in row 1 for the click below.
    EXPECT_EQ(roomNumbers(), (QStringList{"101", "512"}));
    // Into 1号楼 on the 6th floor, through the editor.
    boxes.clear();
    clickRow(window->LstRoom, 1);
    inDialog<FrmRoomInfo>(window->BtnRoomEdit, [&](FrmRoomInfo *editor) {
        EXPECT_EQ(editor->CbxBuilding->currentText(), QStringLiteral("学苑楼"));
        EXPECT_EQ(editor->TxtFloor->text(), QStringLiteral("5"));
        choose(editor->CbxBuilding, QStringLiteral("1号楼"));
        // A floor typed by hand wins over the one the number suggests: 512 is stored on floor 6.
        editor->TxtFloor->setText(QStringLiteral("6"));
        QTest::mouseClick(editor->BtnRoomCtrl, Qt::LeftButton);
    });
    EXPECT_EQ(boxes.texts(), QStringList{"房间信息设置成功!"});
    EXPECT_EQ(db.scalar(room), QStringLiteral("512|1号楼|6"));
}

TEST_F(RoomsInBuildings, BadPlacesAreToldAndNothingIsWritten)
{
    // Reads every room by its id, with building, floor and sex, so a change to any of these or an
    // extra room makes the comparison fail.
    const QString rooms = QStringLiteral("select 房间标识, 房间编号, coalesce(楼栋标识, 0), "
                                         "coalesce(楼层, 0), 使用性别 from 房间信息 order by 1");
    const QStringList before = db.rows(rooms);
    // Each case has one fault and is otherwise valid, so the message can only come from that
    // fault. 100 lies just above the highest floor, 99, and an empty floor is allowed, as in the
    // second case.
    const struct
    {
        const char *what;
        QString number, building, sex, floor;
        QString box;
    } cases[] = {
        {"a number taken in the building", "101", "2号楼", "女", "1",
         "编号为[2号楼 101]的房间已存在!\r\n添加失败!"},
        {"a number outside the range", "40000", "2号楼", "女", "",
         "房间编号必须是-32768到32767之间的整数!"},
        {"a floor that is no number", "105", "2号楼", "女", "一楼",
         "楼层必须是-9到99之间的整数,或者不填!"},
        {"a floor too high", "105", "2号楼", "女", "100", "楼层必须是-9到99之间的整数,或者不填!"},
        {"a room of the other sex", "105", "2号楼", "男", "1",
         "楼栋[2号楼]是女生楼,不能有供男生使用的房间!"},
    };
    for (const auto &c : cases) {
        // Adds the description of the case to any failure below, as the cases share the same
        // checks.
        SCOPED_TRACE(c.what);
        boxes.clear();
        inDialog<FrmRoomInfo>(window->BtnRoomAdd, [&](FrmRoomInfo *editor) {
            choose(editor->CbxBuilding, c.building);
            editor->TxtRoomNo->setText(c.number);
            choose(editor->CbxSex, c.sex);
            // The floor is set last, because setting the number fills in a floor of its own and
            // would overwrite it.
            editor->TxtFloor->setText(c.floor);
            QTest::mouseClick(editor->BtnRoomCtrl, Qt::LeftButton);
            EXPECT_TRUE(editor->isVisible()) << "stays open to be put right";
        });
        EXPECT_EQ(boxes.texts(), QStringList{c.box});
        EXPECT_EQ(db.rows(rooms), before);
    }
    // Moving a room into a building that has its number.
    boxes.clear();
    clickRow(window->LstRoom, 5); // 学苑楼 101
    // 1号楼 has a 101 already. The room is left where it was, and the message ends differently from
    // the one for an add.
    inDialog<FrmRoomInfo>(window->BtnRoomEdit, [&](FrmRoomInfo *editor) {
        choose(editor->CbxBuilding, QStringLiteral("1号楼"));
        QTest::mouseClick(editor->BtnRoomCtrl, Qt::LeftButton);
    });
    EXPECT_EQ(boxes.texts(), QStringList{"编号为[1号楼 101]的房间已存在!\r\n房间信息设置失败!"});
    EXPECT_EQ(db.rows(rooms), before);
}

TEST_F(RoomsInBuildings, DoorCardsOfTheSelectedRoomTheListedOrABuildingGoToAPdf)
{
    QTemporaryDir out;
    // With the filter on 1号楼 the list has three rooms, and row 1 is 102. This gives the option for
    // the selected room and the one for the listed rooms different counts.
    choose(window->CbxBuilding, QStringLiteral("1号楼"));
    clickRow(window->LstRoom, 1); // 1号楼 102
    QStringList counts;
    QString selected, listedRooms;
    const QString path = out.filePath(QStringLiteral("门牌.pdf"));
    inDialog<FrmDoorCards>(window->BtnDoorCards, [&](FrmDoorCards *dialog) {
        selected = dialog->OptSelected->text();
        listedRooms = dialog->OptListed->text();
        EXPECT_TRUE(dialog->OptSelected->isChecked());
        counts.append(dialog->LblCount->text());
        dialog->OptListed->setChecked(true);
        counts.append(dialog->LblCount->text());
        // Choosing a building also switches to the option it belongs to, so the count changes
        // without another click.
        choose(dialog->CbxBuilding, QStringLiteral("2号楼"));
        EXPECT_TRUE(dialog->OptBuilding->isChecked());
        counts.append(dialog->LblCount->text());
        dialog->OptAll->setChecked(true);
        counts.append(dialog->LblCount->text());
        // Goes back to the listed rooms before saving, so the PDF must hold the three rooms of 1号楼
        // and no others.
        dialog->OptListed->setChecked(true);
        ::inDialog<QWidget>([&] { QTest::mouseClick(dialog->BtnPdf, Qt::LeftButton); },
                            [&](QWidget *save) { saveAs(save, path); });
    });
    EXPECT_EQ(selected, QStringLiteral("选中的房间 1号楼 102(&S)"));
    EXPECT_EQ(listedRooms, QStringLiteral("房间列表中的房间(3 个)(&L)"));
    // The counts are 1 selected, 3 listed, 1 in 2号楼 and 6 in all. Six cards fill exactly one page,
    // so the last case must not come out as two pages.
    EXPECT_EQ(counts,
              (QStringList{"共 1 张门牌,每页 6 张,共 1 页。", "共 3 张门牌,每页 6 张,共 1 页。",
                           "共 1 张门牌,每页 6 张,共 1 页。", "共 6 张门牌,每页 6 张,共 1 页。"}));
    QProcess text;
    // Reads the text back out of the PDF; the dash sends it to standard output. The program has to
    // be installed where the test runs, or the wait below returns false and the test stops.
    text.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // The cards carry the building and room, the names of the students, and a word for the free
    // beds.
    for (const QString &expected :
         {QStringLiteral("1号楼 101室"), QStringLiteral("1号楼 102室"),
          QStringLiteral("1号楼 201室"), QStringLiteral("张三"), QStringLiteral("空")})
        EXPECT_TRUE(printed.contains(expected)) << expected.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("王芳"))) << "2号楼 is not listed";
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u' ').toStdString();
}

TEST_F(RoomsInBuildings, ABuildingsBedListShowsEachBedByFloorAndExports)
{
    QTemporaryDir out;
    clickRow(window->LstRoom, 1); // 1号楼 101
    // Copies are taken because the list belongs to the dialog, which is closed by the time they
    // are checked.
    QStringList rows, entriesShown;
    QString count, building;
    const QString path = out.filePath(QStringLiteral("床位表.csv"));
    inDialog<FrmBedList>(window->BtnBedList, [&](FrmBedList *list) {
        building = list->CbxBuilding->currentText();
        entriesShown = entries(list->CbxBuilding);
        rows = listed(list->LstBeds);
        count = list->LblCount->text();
        // Exported while 1号楼 is still shown, before the change of building below replaces the
        // rows.
        EXPECT_TRUE(ListExport::saveList(list->LstBeds, path, QStringLiteral("床位表")));
        choose(list->CbxBuilding, QStringLiteral("未分楼栋"));
        // A bed in a room without a building: floor 3, room 301, bed 1, student 4. The class and
        // the last column are empty.
        EXPECT_EQ(listed(list->LstBeds), QStringList{"3|301|1|4|赵六|男||"});
    });
    EXPECT_EQ(building, QStringLiteral("1号楼")) << "the selected room's building";
    EXPECT_EQ(entriesShown, (QStringList{"1号楼", "2号楼", "学苑楼", "未分楼栋"}));
    // Two rooms for four and one for six make 4 + 4 + 6 = 14 beds.
    ASSERT_EQ(rows.size(), 14);
    EXPECT_EQ(rows.mid(0, 4), (QStringList{"1|101|1|1|张三|男|计算机2301班|", "1|101|2||空|||",
                                           "1|101|3|2|李四|男||", "1|101|4||空|||"}));
    // Rooms 101 and 102 take the rows 0 to 7, so row 8 is the first bed of 201.
    EXPECT_EQ(rows.mid(8, 1), QStringList{"2|201|1||空|||"}) << "the second floor after the first";
    // Only 张三 and 李四 live in this building, which leaves 14 - 2 = 12 beds free.
    EXPECT_EQ(count, QStringLiteral("床位数:14,空床位:12"));
    QFile exported(path);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(exported.readAll());
    // The headers are checked as one piece, so a missing or moved column is noticed.
    EXPECT_TRUE(csv.contains(QStringLiteral("楼层,房间,床位,学号,姓名,性别,班级,学籍号")))
        << csv.toStdString();
    EXPECT_TRUE(csv.contains(QStringLiteral("张三")));
}
