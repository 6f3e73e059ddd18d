// Every drop-down list of the program, as a screen reader reads it through the accessibility
// interface: announced by its label, with its current entry as its value, and its entries as a
// combo box gives them (one child, the list, whose rows are the entries, the current one
// selected).

#include "support/FormTest.h"

#include "forms/Form1.h"
#include "forms/FrmBedList.h"
#include "forms/FrmBuildings.h"
#include "forms/FrmChargeTerm.h"
#include "forms/FrmDoorCards.h"
#include "forms/FrmFeeTerms.h"
#include "forms/FrmFees.h"
#include "forms/FrmInspections.h"
#include "forms/FrmIntake.h"
#include "forms/FrmLateReturns.h"
#include "forms/FrmLog.h"
#include "forms/FrmMain.h"
#include "forms/FrmMain1.h"
#include "forms/FrmMoveOut.h"
#include "forms/FrmOccupancy.h"
#include "forms/FrmOfficeSettings.h"
#include "forms/FrmOwing.h"
#include "forms/FrmRepair.h"
#include "forms/FrmRepairs.h"
#include "forms/FrmRoom.h"
#include "forms/FrmRoomBatch.h"
#include "forms/FrmRoomClass.h"
#include "forms/FrmRoomInfo.h"
#include "forms/FrmStays.h"
#include "forms/FrmStuInfo.h"
#include "forms/FrmUsers.h"
#include "forms/FrmVisits.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

namespace {

// One row of the table that the first test walks. The window's name only labels failures; the
// names in the list are compared with the combo boxes really found in the window, so a row must
// give all of them, in any order.
struct Lists
{
    const char *window;
    // Gets the test's database so that a row can put in what its window needs before opening it. A
    // null result ends the test.
    std::function<QWidget *(TestDatabase &)> open;
    QStringList lists; // every drop-down list of the window, by name
};

// Names come in child order, so comparing them with the combo box's entries checks the order as
// well as the text.
QStringList childNames(QAccessibleInterface *list)
{
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i)
        names.append(list->child(i)->text(QAccessible::Name));
    return names;
}

// Gathers every selected row instead of stopping at the first, so a selection left behind on an
// old entry shows up as a second number.
QList<int> selectedChildren(QAccessibleInterface *list)
{
    QList<int> selected;
    for (int i = 0; i < list->childCount(); ++i) {
        if (list->child(i)->state().selected)
            selected.append(i);
    }
    return selected;
}

// What its label says, as the user reads it beside the list.
QString labelOf(QComboBox *combo)
{
    // An accessible name set on the combo box itself wins over the label beside it.
    if (!combo->accessibleName().isEmpty())
        return combo->accessibleName();
    // The buddy link runs from the label to the combo box, so the labels of the whole window have
    // to be searched for the one that points here.
    for (QLabel *label : combo->window()->findChildren<QLabel *>()) {
        if (label->buddy() == combo) {
            // The ampersand marks the shortcut letter and is not read out. Closing colons go too,
            // the plain one and the full-width one (0xFF1A): "&Sex:" gives "Sex".
            QString text = label->text().remove(QLatin1Char('&'));
            while (text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0xFF1A)))
                text.chop(1);
            return text;
        }
    }
    // No name and no label gives an empty string, which expectReadAsShown reports as a failure.
    return QString();
}

// Compares the accessibility interface with the combo box's state at the moment of the call, so it
// can be called again after each change. A failed ASSERT leaves only this function; the calling
// test goes on with its next step.
void expectReadAsShown(QComboBox *combo)
{
    // Qt owns the interface, so it is not deleted here.
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(combo);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->role(), QAccessible::ComboBox);
    // Checked apart from the next line: with no label at all, an empty spoken name would equal the
    // empty expected one and pass.
    EXPECT_FALSE(labelOf(combo).isEmpty());
    EXPECT_EQ(spoken->text(QAccessible::Name), labelOf(combo));
    EXPECT_EQ(spoken->text(QAccessible::Value), combo->currentText());
    ASSERT_EQ(spoken->childCount(), 1);
    QAccessibleInterface *list = spoken->child(0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    // The way back from child to index has to agree with child(0) above.
    EXPECT_EQ(spoken->indexOfChild(list), 0);
    EXPECT_EQ(childNames(list), entries(combo));
    // Without a current entry the index is -1, and the expected selection is then an empty list,
    // not a list holding -1. With the second entry current it is {1}.
    const QList<int> current =
        combo->currentIndex() >= 0 ? QList<int>{combo->currentIndex()} : QList<int>{};
    EXPECT_EQ(selectedChildren(list), current);
    for (int i = 0; i < list->childCount(); ++i)
        EXPECT_EQ(list->child(i)->role(), QAccessible::ListItem);
}

class ComboAccessibility : public FormTest
{
};

} // namespace

TEST_F(ComboAccessibility, EveryDropDownListGivesItsLabelItsEntryAndItsEntries)
{
    // The argument, and with it the opening of the window, is evaluated before the body runs, so
    // settle() works on a window that is already there. The cast gives every row the same return
    // type.
    const auto opened = [](auto *window) {
        settle();
        return static_cast<QWidget *>(window);
    };
    // Building the table opens nothing: each lambda runs only when the loop below reaches its row.
    // All rows are handed the same database, so what one row adds is there for the rows after it
    // unless something removes it.
    const Lists windows[] = {
        {"FrmMain",
         [&](TestDatabase &) { return opened(Forms::show<FrmMain>()); },
         {"CbxList", "CbxBuilding"}},
        {"FrmMain1",
         [&](TestDatabase &) { return opened(Forms::show<FrmMain1>()); },
         {"CbxList", "CbxBuilding"}},
        {"FrmStuInfo",
         [&](TestDatabase &) { return opened(Forms::get<FrmStuInfo>()); },
         {"CbxRoomClass", "CbxRoom", "CbxSex", "CbxBuilding", "CbxBed"}},
        {"FrmRoom",
         [&](TestDatabase &) { return opened(Forms::get<FrmRoom>()); },
         {"CbxRoomClass", "CbxBuilding", "CbxFloor"}},
        {"FrmRoomInfo",
         [&](TestDatabase &) { return opened(Forms::get<FrmRoomInfo>()); },
         {"CbxRoomClass", "CbxSex", "CbxBuilding"}},
        {"FrmRoomBatch",
         [&](TestDatabase &) { return opened(Forms::get<FrmRoomBatch>()); },
         {"CbxBuilding", "CbxRoomClass", "CbxSex"}},
        {"FrmRoomClass",
         [&](TestDatabase &) { return opened(Forms::get<FrmRoomClass>()); },
         {"CbxFullValue"}},
        {"FrmUsers", [&](TestDatabase &) { return opened(Forms::show<FrmUsers>()); }, {"CbxRole"}},
        {"FrmStays",
         [&](TestDatabase &) { return opened(Forms::show<FrmStays>()); },
         {"CbxBuilding"}},
        {"FrmDoorCards",
         [&](TestDatabase &) { return opened(Forms::get<FrmDoorCards>()); },
         {"CbxBuilding"}},
        {"FrmBedList",
         [&](TestDatabase &) { return opened(Forms::get<FrmBedList>()); },
         {"CbxBuilding"}},
        {"FrmBuildings",
         [&](TestDatabase &) { return opened(Forms::show<FrmBuildings>()); },
         {"CbxSex"}},
        {"FrmLog",
         [&](TestDatabase &) { return opened(Forms::show<FrmLog>()); },
         {"CbxUser", "CbxRecord"}},
        {"FrmFees",
         [&](TestDatabase &) { return opened(Forms::get<FrmFees>(qint16(1))); },
         {"CbxHow"}},
        {"FrmChargeTerm",
         [&](TestDatabase &) {
             // The terms go in before the window is made. Two of them matter because the loop
             // tries another entry only in a list with at least two.
             Fees::addTerm(QStringLiteral("第一学期"), QDate(2026, 9, 1), QDate(2027, 1, 31));
             Fees::addTerm(QStringLiteral("第二学期"), QDate(2027, 2, 20), QDate(2027, 7, 10));
             return opened(Forms::get<FrmChargeTerm>());
         },
         {"CbxTerm"}},
        {"FrmFeeTerms",
         [&](TestDatabase &) { return opened(Forms::get<FrmFeeTerms>()); },
         {"CbxType", "CbxFromTerm"}},
        {"FrmOwing",
         [&](TestDatabase &) { return opened(Forms::show<FrmOwing>()); },
         {"CbxBuilding", "CbxClass"}},
        {"FrmOccupancy",
         [&](TestDatabase &) { return opened(Forms::show<FrmOccupancy>()); },
         {"CbxFeeTerm"}},
        {"FrmMoveOut",
         [&](TestDatabase &) { return opened(Forms::show<FrmMoveOut>()); },
         {"CbxClass"}},
        {"FrmOfficeSettings",
         [&](TestDatabase &) { return opened(Forms::get<FrmOfficeSettings>()); },
         {"CbxScoring"}},
        {"FrmRepairs",
         [&](TestDatabase &) { return opened(Forms::show<FrmRepairs>()); },
         {"CbxBuilding", "CbxState"}},
        {"FrmRepair", [&](TestDatabase &) { return opened(Forms::get<FrmRepair>()); }, {"CbxKind"}},
        {"FrmInspections",
         [&](TestDatabase &) { return opened(Forms::show<FrmInspections>()); },
         {"CbxBuilding", "CbxState"}},
        {"FrmVisits",
         [&](TestDatabase &) { return opened(Forms::show<FrmVisits>()); },
         {"CbxBuilding", "CbxState"}},
        {"FrmLateReturns",
         [&](TestDatabase &) { return opened(Forms::show<FrmLateReturns>()); },
         {"CbxBuilding"}},
        {"FrmIntake",
         [&](TestDatabase &database) {
             const QString path = QDir(database.directory()).filePath(QStringLiteral("新生.csv"));
             QFile file(path);
             // An EXPECT, since ASSERT returns without a value and cannot stand in a lambda that
             // returns a window.
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("学号,姓名,性别,班级,房间\n30001,新生甲,男,计算机2501班,\n");
             // Closing writes out what QFile still buffers; the form is given the path and must
             // find the whole file.
             file.close();
             Forms::show<FrmIntake>(path);
             settle();
             // The window is looked up after settling. If there is none, the null pointer passes
             // through the cast and fails the loop's check.
             return static_cast<QWidget *>(Forms::find<FrmIntake>());
         },
         {"CbxSheet", "CbxStudentNo", "CbxRegistrarNo", "CbxName", "CbxSex", "CbxAge",
          "CbxBirthDate", "CbxIdNumber", "CbxPhone", "CbxClass", "CbxRoom", "CbxInDate",
          "CbxRoomType"}},
    };
    for (const Lists &w : windows) {
        SCOPED_TRACE(w.window);
        QWidget *window = w.open(db);
        ASSERT_NE(window, nullptr);
        QStringList found;
        for (QComboBox *combo : window->findChildren<QComboBox *>())
            found.append(combo->objectName());
        // Both lists are sorted because findChildren gives the window's own order, not the
        // table's. A combo box added to a window but not to its row fails the comparison below.
        found.sort();
        QStringList listed = w.lists;
        listed.sort();
        EXPECT_EQ(found, listed) << "every drop-down list of the window is in the table";
        for (const QString &name : w.lists) {
            SCOPED_TRACE(name.toStdString());
            auto *combo = window->findChild<QComboBox *>(name);
            // A missing list ends the whole test here, so the windows further down the table are
            // not checked in that run.
            ASSERT_NE(combo, nullptr);
            expectReadAsShown(combo);
            // Another entry chosen: the value and the selected entry follow.
            if (combo->count() >= 2) {
                // Always a valid entry other than the current one: from -1, 0 or 5 it goes to 1,
                // and from 1 to 0.
                combo->setCurrentIndex(combo->currentIndex() == 1 ? 0 : 1);
                expectReadAsShown(combo);
            }
            // Entries replaced, as a refill does: the children are the new ones.
            if (!combo->isEditable() && name == QLatin1String("CbxSex")) {
                // With no current entry a list that cannot be edited has empty text, so an empty
                // value and no selected row are expected.
                combo->setCurrentIndex(-1);
                expectReadAsShown(combo);
            }
        }
        // The window goes before the next row opens its own; neither it nor its combo boxes may be
        // used after this.
        Forms::unload(window);
        settle();
    }
}

// The student editor's room list is refilled for each type chosen: a screen reader reads the
// new rooms, and the room chosen among them.
TEST_F(ComboAccessibility, TheRoomListReadsTheRoomsOfTheTypeChosen)
{
    db.exec(QStringLiteral("insert into 房间类型 values (90, '六人间', 6)"));
    // Two rooms of the new type, so that choosing 9002 can be told from merely having the first
    // entry current.
    db.exec(QStringLiteral(
        "insert into 房间信息 (房间编号, 房间类型, 可否入住, 使用性别) values (9001, 90, true, "
        "'男'), (9002, 90, true, '男')"));
    FrmMain *main = Forms::show<FrmMain>();
    settle();
    inDialog<FrmStuInfo>(
        [&] { main->BtnStuAdd->click(); },
        [&](FrmStuInfo *editor) {
            // The type is chosen before the list's interface is fetched, as this choice refills
            // the rooms.
            choose(editor->CbxRoomClass, QStringLiteral("六人间"));
            QComboBox *rooms = editor->CbxRoom;
            QAccessibleInterface *list = QAccessible::queryAccessibleInterface(rooms)->child(0);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(childNames(list), entries(rooms));
            // Keeps the comparison above from passing on two empty lists.
            EXPECT_TRUE(entries(rooms).contains(QStringLiteral("9001")));
            choose(rooms, QStringLiteral("9002"));
            EXPECT_EQ(QAccessible::queryAccessibleInterface(rooms)->text(QAccessible::Value),
                      QStringLiteral("9002"));
            // The interface fetched before the room was chosen is read again, so it has to follow
            // the new choice. Were 9002 not among the entries, indexOf would give -1, which no
            // selected row can match.
            EXPECT_EQ(selectedChildren(list),
                      QList<int>{int(entries(rooms).indexOf(QStringLiteral("9002")))});
        });
}

// A screen reader moves the focus to a drop-down list by the list's own action, as to any
// control.
TEST_F(ComboAccessibility, ScreenReaderCanMoveTheFocusToADropDownList)
{
    FrmMain *main = Forms::show<FrmMain>();
    settle();
    // QApplication::focusWidget() below reports the focus of the active window, so this window has
    // to be the active one.
    main->activateWindow();
    // The focus starts on another control, so finding it on the list afterwards is the action's
    // doing.
    main->BtnStuAdd->setFocus();
    QAccessibleActionInterface *actions =
        QAccessible::queryAccessibleInterface(main->CbxList)->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::setFocusAction()));
    // Opening the list is offered as an action of its own, which is why the focus action must
    // leave it closed.
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    actions->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_EQ(QApplication::focusWidget(), main->CbxList);
    EXPECT_FALSE(main->CbxList->view()->isVisible()) << "taking the focus opens no list";
}
