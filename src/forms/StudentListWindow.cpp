#include "StudentListWindow.h"

#include "FrmStays.h"
#include "FrmStuInfo.h"
#include "common/ComboEntries.h"
#include "common/FindDialog.h"
#include "common/ListExport.h"
#include "common/ListPrint.h"
#include "common/MessageBox.h"
#include "common/ReportView.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "data/base/Text.h"
#include "data/dormitory/RegistrarNumbers.h"
#include "data/store/DBCtrl.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using DBCtrl::Rs;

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

void StudentListWindow::formUnload()
{
    DBCtrl::CloseConn();
}

void StudentListWindow::UpdateStudentList(const QString &bUseRoom)
{
    // Listed by student number, as a file keeps them: a server keeps its rows in no order.
    // Each with the registrar's number, where the student has one; while none has, without.
    bool any = false;
    if (!RegistrarNumbers::anyKept(&any))
        return;
    const QString registrar = any ? QStringLiteral(", 学籍号 from 学生信息 left join 学生学籍号 on "
                                                   "学生学籍号.学号=学生信息.学号")
                                  : QStringLiteral(" from 学生信息");
    bool ok;
    if (isBlank(bUseRoom)) {
        ok = DBCtrl::ExecuteSQL(QStringLiteral("select 学生信息.*") + registrar +
                                QStringLiteral(" order by 学生信息.学号"));
    } else if (bUseRoom == QLatin1String("True")) {
        ok = DBCtrl::ExecuteSQL(QStringLiteral("select 学生信息.*") + registrar +
                                QStringLiteral(" where 房间编号=") +
                                QString::number(CbxList->currentText().toShort()) +
                                QStringLiteral(" order by 学生信息.学号"));
    } else if (bUseRoom == QLatin1String("False")) {
        ok = DBCtrl::ExecuteSQL(
            QStringLiteral("select 学生信息.学号,姓名,性别,年龄,班级,电话,学生信息.房间编号,日期") +
                registrar +
                QStringLiteral(",房间信息,房间类型 where 学生信息.房间编号=房间信息.房间编号 "
                               "and 房间信息.房间类型=房间类型.类型编号 and 类型名称=? order by "
                               "学生信息.学号"),
            {CbxList->currentText()});
    } else {
        return;
    }
    if (!ok)
        return;
    LstStuInfo->rows()->setRows(Rs);
    // The column shows only when a listed student has a registrar's number.
    LstStuInfo->setColumnHidden(registrarColumn,
                                !Rs.anyValueIn(Rs.fieldIndex(QStringLiteral("学籍号"))));
    LstStuInfo->selectFirstRow();
    LblResultSum->setText(QStringLiteral("结果记录数:") + QString::number(Rs.recordCount()));
}

void StudentListWindow::fillQueryList(const QString &sql, const QString &column)
{
    CbxList->clear();
    CbxList->addItem(allRoomsEntry);
    if (!DBCtrl::ExecuteSQL(sql)) {
        CbxList->setCurrentIndex(-1);
        return;
    }
    CbxList->addItems(Rs.columnTexts(column));
    // Selecting "所有房间" lists all students, as a click on it would.
    CbxList->setCurrentIndex(0);
    CbxList_Click();
}

namespace {

const QString roomsSql = QStringLiteral("select * from 房间信息 order by 房间编号");
const QString typesSql = QStringLiteral("select * from 房间类型 order by 类型编号");

QString entryColumn(bool byRoom)
{
    return byRoom ? QStringLiteral("房间编号") : QStringLiteral("类型名称");
}

} // namespace

void StudentListWindow::UpdateListRoom()
{
    fillQueryList(roomsSql, entryColumn(true));
}

void StudentListWindow::UpdateListRoomClass()
{
    fillQueryList(typesSql, entryColumn(false));
}

QString StudentListWindow::queryListSql() const
{
    return OptNo->isChecked() ? roomsSql : typesSql;
}

bool StudentListWindow::refreshQueryList()
{
    const QString chosen = CbxList->currentText();
    CbxList->clear();
    CbxList->addItem(allRoomsEntry);
    if (!DBCtrl::ExecuteSQL(queryListSql())) {
        CbxList->setCurrentIndex(-1);
        return false;
    }
    CbxList->addItems(Rs.columnTexts(entryColumn(OptNo->isChecked())));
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
    if (CbxList->currentIndex() < 0)
        UpdateStudentList();
    else
        CbxList_Click();
    selectStudent(kept);
}

void StudentListWindow::selectStudent(const QString &studentNo)
{
    const int row = LstStuInfo->rows()->findKey(studentNo);
    if (row >= 0)
        LstStuInfo->selectRow(row);
}

void StudentListWindow::CbxList_Click()
{
    if (CbxList->currentText() == allRoomsEntry)
        UpdateStudentList();
    else
        UpdateStudentList(OptNo->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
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
    FrmStuInfo::mViewOnly = viewOnly;
    FrmStuInfo *editor = Forms::get<FrmStuInfo>();
    editor->UpdateRoomClass();
    editor->UpdateRoomList(editor->CbxRoomClass->currentText());

    if (!DBCtrl::ExecuteSQL(QStringLiteral("select * from 学生信息 where 学号=") +
                            QString::number(studentNo.toShort()))) {
        msgBox(QStringLiteral("数据库操作失败!"));
        Forms::unload<FrmStuInfo>();
        return;
    }
    if (Rs.recordCount() == 0) {
        Forms::unload<FrmStuInfo>();
        return;
    }
    editor->setStudent(Rs);
    Forms::showModal<FrmStuInfo>();
}
