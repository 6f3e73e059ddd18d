#include "StudentListWindow.h"

#include "FrmLateReturns.h"
#include "FrmStays.h"
#include "FrmStuInfo.h"
#include "FrmVisits.h"
#include "common/ComboEntries.h"
#include "common/FindDialog.h"
#include "common/ListExport.h"
#include "common/ListPrint.h"
#include "common/MessageBox.h"
#include "common/ReportView.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "data/base/Text.h"
#include "data/dormitory/RoomTypes.h"
#include "data/dormitory/Rooms.h"
#include "data/store/DBCtrl.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr int registrarColumn = 7;
} // namespace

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
    CbxList->setAccessibleName(Label1->text().chopped(1));
    Label1->setBuddy(CbxList);
    auto *query = new QHBoxLayout(Frame3);
    query->addWidget(Label1);
    query->addWidget(OptNo);
    query->addWidget(OptClass);
    query->addWidget(CbxList);

    Frame2 = new QGroupBox(QStringLiteral("学生信息"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    const Qt::Alignment centre = Qt::AlignHCenter;
    auto *model = new RecordsetModel(
        {{QStringLiteral("学号"), QStringLiteral("学号"), Qt::AlignLeft},
         {QStringLiteral("姓名"), QStringLiteral("姓名"), centre},
         {QStringLiteral("房间"), QStringLiteral("房间编号"), centre},
         {QStringLiteral("性别"), QStringLiteral("性别"), centre},
         {QStringLiteral("班级"), QStringLiteral("班级"), centre},
         {QStringLiteral("电话"), QStringLiteral("电话"), centre},
         {QStringLiteral("入住时间"), QStringLiteral("日期"), centre, nullptr, true},
         {QStringLiteral("学籍号"), QStringLiteral("学籍号"), centre}});
    LstStuInfo = new ReportView(model, {1000, 1440, 1440, 1000, 1440, 1440, 1440, 1800}, Frame2);
    LstStuInfo->setObjectName(QStringLiteral("LstStuInfo"));
    LstStuInfo->setAccessibleName(Frame2->title());
    LstStuInfo->setMinimumSize(twips(9615), twips(5415));
    ListExport::attach(LstStuInfo, QStringLiteral("学生名单"));
    ListPrint::attach(LstStuInfo, [this] { return printHeading(); });
    FrmStays::addMenuItem(
        LstStuInfo, FrmStays::Of::Student, [this] { return selectedStudentNo(); },
        QStringLiteral("列表中没有记录!"));
    // The student's visitors and late returns, in their registers' windows.
    const auto ofStudent = [this](void (*show)(qint16)) {
        const QString number = selectedStudentNo();
        if (number.isEmpty())
            msgBox(QStringLiteral("列表中没有记录!"));
        else
            show(number.toShort());
    };
    LstStuInfo->addMenuAction(QStringLiteral("查看访客记录(&V)..."), "showVisits", QKeySequence(),
                              [=] { ofStudent(&FrmVisits::showStudent); });
    LstStuInfo->addMenuAction(QStringLiteral("查看晚归记录(&W)..."), "showLateReturns",
                              QKeySequence(), [=] { ofStudent(&FrmLateReturns::showStudent); });
    LblResultSum = new QLabel(QStringLiteral("结果记录数:0"), Frame2);
    LblResultSum->setObjectName(QStringLiteral("LblResultSum"));
    auto *list = new QVBoxLayout(Frame2);
    list->addWidget(LstStuInfo, 1);
    list->addWidget(LblResultSum);

    connect(OptNo, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            UpdateListRoom();
    });
    connect(OptClass, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            UpdateListRoomClass();
    });
    connect(CbxList, &QComboBox::activated, this, [this] { CbxList_Click(); });
    LstStuInfo->onOpen = [this] {
        if (LstStuInfo->selectedRow() < 0) {
            msgBox(QStringLiteral("列表中没有记录!"));
            return;
        }
        openSelected();
    };
    // 学号, 姓名, 房间, 班级, 电话, 学籍号
    m_find = new FindDialog(LstStuInfo, {0, 1, 2, 4, 5, registrarColumn}, this);
}

void StudentListWindow::showEvent(QShowEvent *event)
{
    Form<QWidget>::showEvent(event);
    centreOnScreen(this);
}

void StudentListWindow::formLoad()
{
    // Each window's list keeps its own widths and sort.
    // (Before the registrar's numbers the list had seven columns.)
    LstStuInfo->rememberIn(QStringLiteral("lists/") + objectName() + QStringLiteral("/LstStuInfo"),
                           {registrarColumn});
    UpdateStudentList();
    UpdateListRoom();
}

void StudentListWindow::UpdateStudentList(const Students::Filter &filter)
{
    const Fallible<Rows<Students::Student>> students = Students::living(filter);
    if (!students)
        return;
    const Recordset &rows = students->snapshot();
    LstStuInfo->rows()->setRows(rows);
    // The column shows only when a listed student has a registrar's number.
    LstStuInfo->setColumnHidden(registrarColumn,
                                !rows.anyValueIn(rows.fieldIndex(Students::registrarColumn)));
    LstStuInfo->selectFirstRow();
    LblResultSum->setText(QStringLiteral("结果记录数:") + QString::number(rows.recordCount()));
}

bool StudentListWindow::fillQueryList()
{
    CbxList->clear();
    CbxList->addItem(allRoomsEntry);
    if (OptNo->isChecked()) {
        const Fallible<Rows<Rooms::Room>> rooms = Rooms::list();
        if (!rooms)
            return false;
        for (const Rooms::Room &room : rooms->toList())
            CbxList->addItem(QString::number(room.number), QVariant::fromValue(room.id.value()));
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

void StudentListWindow::showQueryList()
{
    if (!fillQueryList()) {
        CbxList->setCurrentIndex(-1);
        return;
    }
    // Selecting "所有房间" lists all students, as a click on it would.
    CbxList->setCurrentIndex(0);
    CbxList_Click();
}

bool StudentListWindow::refreshQueryList()
{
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

void StudentListWindow::dataChanged(const DBCtrl::Change &change)
{
    using DBCtrl::Table;
    const bool roomsOrTypes = change.tables & (Table::Rooms | Table::Types);
    if (roomsOrTypes && !refreshQueryList())
        return;
    if (change.tables & Table::Students)
        studentsChanged(change);
    else if (roomsOrTypes) // a type's rooms, or a room's students, may be others now
        refillKeepingSelection();
}

void StudentListWindow::studentsChanged(const DBCtrl::Change &)
{
    refillKeepingSelection();
}

void StudentListWindow::refillKeepingSelection()
{
    const QString kept = selectedStudentNo();
    UpdateStudentList(chosenFilter());
    selectStudent(kept);
}

void StudentListWindow::selectStudent(const QString &studentNo)
{
    const int row = LstStuInfo->rows()->findKey(studentNo);
    if (row >= 0)
        LstStuInfo->selectRow(row);
}

Students::Filter StudentListWindow::chosenFilter() const
{
    Students::Filter filter;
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

ListPrint::Heading StudentListWindow::printHeading() const
{
    const QString entry = CbxList->currentText();
    if (CbxList->currentIndex() < 0 || entry == allRoomsEntry)
        return {QStringLiteral("学生名单"), QStringLiteral("所有学生")};
    return {QStringLiteral("学生名单"), OptNo->isChecked()
                                            ? QStringLiteral("房间 %1 的学生").arg(entry)
                                            : QStringLiteral("房间类型“%1”的学生").arg(entry)};
}

QString StudentListWindow::selectedStudentNo() const
{
    const int row = LstStuInfo->selectedRow();
    return row < 0 ? QString() : LstStuInfo->rows()->text(row, 0);
}

void StudentListWindow::openStudent(bool viewOnly)
{
    const QString studentNo = selectedStudentNo();
    using Mode = FrmStuInfo::Mode;
    FrmStuInfo::open({viewOnly ? Mode::View : Mode::Edit, studentNo.toShort()});
}
