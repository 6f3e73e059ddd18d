/*
 * Shows students in a list narrowed by building and by either a room or a room type, and offers
 * the way to their stays, fees, visitors and late returns. A user's choice goes through
 * chosenFilter() into UpdateStudentList(), which reads the rows, hides the optional columns that
 * are empty and selects the first row. Changes in the data arrive at dataChanged(), which
 * refreshes the choices first and then refills with the selected student kept. The window's object
 * name is part of its settings keys, so it must be set before formLoad() runs.
 */
#include "StudentListWindow.h"

#include "FrmFees.h"
#include "FrmLateReturns.h"
#include "FrmStays.h"
#include "FrmStuInfo.h"
#include "FrmVisits.h"
#include "common/BuildingEntries.h"
#include "common/ComboEntries.h"
#include "common/FeeLists.h"
#include "common/FindDialog.h"
#include "common/ListExport.h"
#include "common/ListPrint.h"
#include "common/MessageBox.h"
#include "common/ReportView.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "data/base/Text.h"
#include "data/dormitory/Beds.h"
#include "data/dormitory/RoomTypes.h"
#include "data/dormitory/Rooms.h"
#include "data/store/DBCtrl.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
// Positions in the column list that the constructor gives the model. The find dialog, the
// remembered layout and the hiding of columns use them, so moving or inserting a column there
// means changing them here.
constexpr int registrarColumn = 7;
constexpr int balanceColumn = 8;
// Shown where a listed student has one.
constexpr int buildingColumn = 9;
constexpr int bedColumn = 10;
} // namespace

// Creates the widgets and connects them, but reads no students; formLoad() does that. Initial
// states such as the checked OptNo are set before their signals are connected, so they start no
// query.
StudentListWindow::StudentListWindow()
    : m_changes([this](const DBCtrl::Change &change) { dataChanged(change); })
{
    setNoMaximizeFrame(this);

    Frame3 = new QGroupBox(QStringLiteral("学生查询"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Label1 = new QLabel(QStringLiteral("请选择查询类型:"), Frame3);
    Label1->setObjectName(QStringLiteral("Label1"));
    OptNo = new QRadioButton(QStringLiteral("按宿舍编号查询"), Frame3);
    OptNo->setObjectName(QStringLiteral("OptNo"));
    OptNo->setChecked(true);
    OptClass = new QRadioButton(QStringLiteral("按宿舍类型查询"), Frame3);
    OptClass->setObjectName(QStringLiteral("OptClass"));
    CbxList = new QComboBox(Frame3);
    CbxList->setObjectName(QStringLiteral("CbxList"));
    // The label's text without its colon, for screen readers.
    CbxList->setAccessibleName(Label1->text().chopped(1));
    Label1->setBuddy(CbxList);
    LblBuilding = new QLabel(QStringLiteral("楼栋:"), Frame3);
    LblBuilding->setObjectName(QStringLiteral("LblBuilding"));
    CbxBuilding = new QComboBox(Frame3);
    CbxBuilding->setObjectName(QStringLiteral("CbxBuilding"));
    CbxBuilding->setAccessibleName(QStringLiteral("楼栋"));
    LblBuilding->setBuddy(CbxBuilding);
    LblBuilding->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred); // beside its list
    auto *query = new QHBoxLayout(Frame3);
    query->addWidget(Label1);
    query->addWidget(OptNo);
    query->addWidget(OptClass);
    query->addWidget(CbxList);
    query->addSpacing(twips(240));
    query->addWidget(LblBuilding);
    query->addWidget(CbxBuilding);

    Frame2 = new QGroupBox(QStringLiteral("学生信息"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    const Qt::Alignment centre = Qt::AlignHCenter;
    // 学号 has to stay first: selectedStudentNo() reads column 0. The widths further down go by
    // position, one for each column here.
    auto *model = new RecordsetModel(
        {{QStringLiteral("学号"), QStringLiteral("学号"), Qt::AlignLeft},
         {QStringLiteral("姓名"), QStringLiteral("姓名"), centre},
         {QStringLiteral("房间"), QStringLiteral("房间编号"), centre},
         {QStringLiteral("性别"), QStringLiteral("性别"), centre},
         {QStringLiteral("班级"), QStringLiteral("班级"), centre},
         {QStringLiteral("电话"), QStringLiteral("电话"), centre},
         {QStringLiteral("入住时间"), QStringLiteral("日期"), centre, nullptr, true},
         {QStringLiteral("学籍号"), QStringLiteral("学籍号"), centre},
         moneyColumn(QStringLiteral("余额"), Students::balanceColumn),
         BuildingEntries::column(Students::buildingColumn),
         {Students::bedColumn, Students::bedColumn, centre, [](const Value &bed) {
              // A student without a bed has a null here, which would otherwise be converted to 0
              // and shown as a bed.
              return bed.isNull() ? QString() : Beds::bedText(qint16(bed.toInt()));
          }}});
    LstStuInfo = new ReportView(
        model, {1000, 1440, 1440, 1000, 1440, 1440, 1440, 1800, 1300, 1200, 800}, Frame2);
    LstStuInfo->setObjectName(QStringLiteral("LstStuInfo"));
    LstStuInfo->setAccessibleName(Frame2->title());
    LstStuInfo->setMinimumSize(twips(9615), twips(5415));
    ListExport::attach(LstStuInfo, QStringLiteral("学生名单"));
    ListPrint::attach(LstStuInfo, [this] { return printHeading(); });
    FrmStays::addMenuItem(
        LstStuInfo, FrmStays::Of::Student, [this] { return selectedStudentNo(); },
        QStringLiteral("列表中没有记录!"));
    // The student's fees, visitors and late returns.
    const auto ofStudent = [this](void (*show)(qint16)) {
        // Runs the given window for the selected student, or says that there is none. The number
        // is looked up when the menu entry is used, so it is the selection of that moment.
        const QString number = selectedStudentNo();
        if (number.isEmpty())
            msgBox(QStringLiteral("列表中没有记录!"));
        else
            show(number.toShort());
    };
    // The inner lambda captures nothing, so it converts to the plain function pointer that
    // ofStudent takes; a capture there would not compile.
    LstStuInfo->addMenuAction(
        QStringLiteral("收费/查看费用(&F)..."), "showFees", QKeySequence(Qt::CTRL | Qt::Key_J),
        [=] { ofStudent([](qint16 number) { Forms::showModal<FrmFees>(number); }); });
    LstStuInfo->addMenuAction(QStringLiteral("查看访客记录(&V)..."), "showVisits", QKeySequence(),
                              [=] { ofStudent(&FrmVisits::showStudent); });
    LstStuInfo->addMenuAction(QStringLiteral("查看晚归记录(&W)..."), "showLateReturns",
                              QKeySequence(), [=] { ofStudent(&FrmLateReturns::showStudent); });
    // What each student owes, a column the user may hide (kept on this computer): on the
    // column headers' context menu, where a user looks to choose columns.
    ShowBalance = new QAction(QStringLiteral("显示余额列(&B)"), LstStuInfo->header());
    ShowBalance->setObjectName(QStringLiteral("showBalance"));
    LstStuInfo->header()->setContextMenuPolicy(Qt::ActionsContextMenu);
    LstStuInfo->header()->addAction(ShowBalance);
    ShowBalance->setCheckable(true);
    // Set before the connection below, so building the window does not overwrite the user's stored
    // choice.
    ShowBalance->setChecked(true);
    // A refill is needed, not just a shown column: while the column is off, the students are read
    // without balances.
    connect(ShowBalance, &QAction::toggled, this, [this](bool shown) {
        QSettings().setValue(balanceSetting(), shown);
        refillKeepingSelection();
    });
    LblResultSum = new QLabel(QStringLiteral("结果记录数:0"), Frame2);
    LblResultSum->setObjectName(QStringLiteral("LblResultSum"));
    auto *list = new QVBoxLayout(Frame2);
    list->addWidget(LstStuInfo, 1);
    list->addWidget(LblResultSum);

    // Switching between the two types makes both buttons emit toggled, one off and one on; the
    // test lets only the one switched on fill the list.
    connect(OptNo, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            UpdateListRoom();
    });
    connect(OptClass, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            UpdateListRoomClass();
    });
    // Emitted for a user's choice, even of the same entry again, but not for setCurrentIndex();
    // code that moves the selection calls CbxList_Click() itself.
    connect(CbxList, &QComboBox::activated, this, [this] { CbxList_Click(); });
    // A building chosen: its rooms to choose from, and its students.
    connect(CbxBuilding, &QComboBox::activated, this, [this] { showQueryList(); });
    LstStuInfo->onOpen = [this] {
        if (LstStuInfo->selectedRow() < 0) {
            msgBox(QStringLiteral("列表中没有记录!"));
            return;
        }
        openSelected();
    };
    // 学号, 姓名, 房间, 班级, 电话, 学籍号, 楼栋
    m_find = new FindDialog(LstStuInfo, {0, 1, 2, 4, 5, registrarColumn, buildingColumn}, this);
}

void StudentListWindow::showEvent(QShowEvent *event)
{
    Form<QWidget>::showEvent(event);
    centreOnScreen(this);
}

// The balance choice is restored before the first query, which depends on it, and the buildings
// are filled before the rooms, which are read for the building chosen.
void StudentListWindow::formLoad()
{
    // Each window's list keeps its own widths and sort.
    // (Before the registrar's numbers the list had seven columns.)
    // (Before the balances it had eight.)
    LstStuInfo->rememberIn(QStringLiteral("lists/") + objectName() + QStringLiteral("/LstStuInfo"),
                           {registrarColumn, balanceColumn, buildingColumn});
    {
        // Without the blocker a stored false would fire toggled, writing the setting back and
        // reading the students before the filters are filled.
        const QSignalBlocker asKept(ShowBalance);
        ShowBalance->setChecked(QSettings().value(balanceSetting(), true).toBool());
    }
    fillBuildings();
    // Lists students before the room choices are read, so the window has its rows even if that
    // read fails.
    UpdateStudentList();
    UpdateListRoom();
}

// One key for each window by its object name, so two windows with this list can differ in showing
// the balance.
QString StudentListWindow::balanceSetting() const
{
    return QStringLiteral("lists/") + objectName() + QStringLiteral("/showBalance");
}

// On a failed read it returns with the rows, the columns and the count as they were. Otherwise it
// decides anew which optional columns to show, since other students may have values where the last
// ones had none.
void StudentListWindow::UpdateStudentList(const Students::Filter &asked)
{
    Students::Filter filter = asked;
    // Set here and not in chosenFilter(), so that it holds whichever filter the caller passes.
    filter.withBalances = ShowBalance->isChecked();
    const Fallible<Rows<Students::Student>> students = Students::living(filter);
    if (!students)
        return;
    const Recordset &rows = students->snapshot();
    LstStuInfo->rows()->setRows(rows);
    // The column shows only when a listed student has a registrar's number.
    LstStuInfo->setColumnHidden(registrarColumn,
                                !rows.anyValueIn(rows.fieldIndex(Students::registrarColumn)));
    // The balances show when asked for and a listed student has an account.
    const int balances = rows.fieldIndex(Students::balanceColumn);
    // A negative index means that the rows carry no balance field; it is tested first so that
    // anyValueIn() is not asked about a missing column.
    LstStuInfo->setColumnHidden(balanceColumn, balances < 0 || !rows.anyValueIn(balances));
    LstStuInfo->setColumnHidden(buildingColumn,
                                !rows.anyValueIn(rows.fieldIndex(Students::buildingColumn)));
    LstStuInfo->setColumnHidden(bedColumn, !rows.anyValueIn(rows.fieldIndex(Students::bedColumn)));
    // The selection to start from; refillKeepingSelection() moves it back to the earlier student
    // afterwards.
    LstStuInfo->selectFirstRow();
    LblResultSum->setText(QStringLiteral("结果记录数:") + QString::number(rows.recordCount()));
}

// Fills the choices for the type of query that is checked: rooms of the building chosen, or room
// types. On false the box holds nothing but 所有房间, and the caller has to settle the selection.
bool StudentListWindow::fillQueryList()
{
    CbxList->clear();
    CbxList->addItem(allRoomsEntry);
    if (OptNo->isChecked()) {
        const Fallible<Rows<Rooms::Room>> rooms = Rooms::list({.buildings = buildingsChosen()});
        if (!rooms)
            return false;
        // The id goes along as the entry's data, which chosenFilter() reads back, so a room is
        // found by its id and not by the name shown.
        for (const Rooms::Room &room : rooms->toList())
            CbxList->addItem(room.name(), QVariant::fromValue(room.id.value()));
    } else {
        const Fallible<QList<RoomTypes::RoomType>> types = RoomTypes::list();
        if (!types)
            return false;
        for (const RoomTypes::RoomType &type : *types)
            CbxList->addItem(type.name, int(type.id));
    }
    return true;
}

void StudentListWindow::UpdateListRoom()
{
    showQueryList();
}

void StudentListWindow::UpdateListRoomClass()
{
    showQueryList();
}

// Starts a query over: new choices, the first one selected, its students listed. If the choices
// cannot be read, the box is left with no selection and the students listed stay.
void StudentListWindow::showQueryList()
{
    if (!fillQueryList()) {
        CbxList->setCurrentIndex(-1);
        return;
    }
    // Selecting "所有房间" lists all students, as a click on it would.
    CbxList->setCurrentIndex(0);
    // Called directly because setCurrentIndex() does not emit activated.
    CbxList_Click();
}

// Reads the choices again after a change. True means that the entry chosen is still there and the
// students have yet to be refilled by the caller. False means there is nothing left to do: either
// the read failed, or the entry is gone and the list has already been filled for 所有房间.
bool StudentListWindow::refreshQueryList()
{
    // Remembered as text before the box is cleared; a room or type that was renamed therefore
    // counts as gone.
    const QString chosen = CbxList->currentText();
    if (!fillQueryList()) {
        CbxList->setCurrentIndex(-1);
        return false;
    }
    const int at = CbxList->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0) {
        CbxList->setCurrentIndex(at);
        return true;
    }
    CbxList->setCurrentIndex(0);
    CbxList_Click();
    return false;
}

// Refreshes the filters from the outside in, buildings before rooms, and then refills the students
// at most once. A change of both rooms and students, for example, goes through refreshQueryList()
// and then studentsChanged(), without reaching the later branches.
void StudentListWindow::dataChanged(const DBCtrl::Change &change)
{
    using DBCtrl::Table;
    if (change.tables & Table::Buildings)
        fillBuildings();
    const bool roomsOrTypes = change.tables & (Table::Rooms | Table::Types | Table::Buildings);
    // On false the students are already listed anew or the choices could not be read, so a second
    // refill is skipped.
    if (roomsOrTypes && !refreshQueryList())
        return;
    if (change.tables & Table::Students)
        studentsChanged(change);
    else if (roomsOrTypes) // a type's rooms, or a room's students, may be others now
        refillKeepingSelection();
    else if ((change.tables & Table::Fees) && ShowBalance->isChecked()) // the balances
        refillKeepingSelection();
}

void StudentListWindow::studentsChanged(const DBCtrl::Change &)
{
    refillKeepingSelection();
}

// Keeps the student's number and not the row, since a refill can shift the rows. If the student is
// no longer listed, the first row stays selected.
void StudentListWindow::refillKeepingSelection()
{
    const QString kept = selectedStudentNo();
    UpdateStudentList(chosenFilter());
    selectStudent(kept);
}

// A number that is not in the list changes nothing.
void StudentListWindow::selectStudent(const QString &studentNo)
{
    const int row = LstStuInfo->rows()->findKey(studentNo);
    if (row >= 0)
        LstStuInfo->selectRow(row);
}

void StudentListWindow::fillBuildings()
{
    BuildingEntries::refill(CbxBuilding, BuildingEntries::Kind::Filter);
}

QList<BuildingId> StudentListWindow::buildingsChosen() const
{
    return BuildingEntries::picked(CbxBuilding);
}

// Turns the boxes into a filter. The building holds in each case; no entry chosen, or 所有房间, adds
// nothing more. A room is given by the id stored with its entry, a type by the name shown.
Students::Filter StudentListWindow::chosenFilter() const
{
    Students::Filter filter;
    filter.buildings = buildingsChosen();
    if (CbxList->currentIndex() < 0 || CbxList->currentText() == allRoomsEntry)
        return filter;
    if (OptNo->isChecked())
        filter.room = RoomId(CbxList->currentData().toLongLong());
    else
        filter.typeName = CbxList->currentText();
    return filter;
}

void StudentListWindow::CbxList_Click()
{
    UpdateStudentList(chosenFilter());
}

// Words the filter for the heading of the printed list. With 3号楼 chosen it reads 3号楼的学生 for its
// rooms together, and with a type the building goes in front of that; without a building it is
// 所有学生.
ListPrint::Heading StudentListWindow::printHeading() const
{
    const QString entry = CbxList->currentText();
    // The building chosen, where one is and the rooms chosen do not name it already.
    const QString building = CbxBuilding->currentIndex() > 0
                                 ? QStringLiteral("%1的").arg(CbxBuilding->currentText())
                                 : QString();
    if (CbxList->currentIndex() < 0 || entry == allRoomsEntry)
        return {QStringLiteral("学生名单"), building.isEmpty() ? QStringLiteral("所有学生")
                                                               : building + QStringLiteral("学生")};
    // For a single room the building is left out, as the room's entry names it already where
    // needed.
    return {QStringLiteral("学生名单"),
            OptNo->isChecked() ? QStringLiteral("房间 %1 的学生").arg(entry)
                               : building + QStringLiteral("房间类型“%1”的学生").arg(entry)};
}

// Returned as text so that empty can mean no selection; as a number, 0 could not, because it lies
// within the range of student numbers.
QString StudentListWindow::selectedStudentNo() const
{
    const int row = LstStuInfo->selectedRow();
    return row < 0 ? QString() : LstStuInfo->rows()->text(row, 0);
}

// Needs a selected row, which onOpen checks before it calls openSelected(); from an empty number
// toShort() would make 0.
void StudentListWindow::openStudent(bool viewOnly)
{
    const QString studentNo = selectedStudentNo();
    using Mode = FrmStuInfo::Mode;
    FrmStuInfo::open({viewOnly ? Mode::View : Mode::Edit, studentNo.toShort()});
}
