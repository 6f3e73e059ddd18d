#include "FrmRoom.h"

#include "FrmInspections.h"
#include "FrmRepairs.h"
#include "FrmRoomClass.h"
#include "FrmRoomInfo.h"
#include "FrmStays.h"
#include "common/BusyCursor.h"
#include "common/ComboEntries.h"
#include "common/FindDialog.h"
#include "common/ListExport.h"
#include "common/ListPrint.h"
#include "common/MenuCommand.h"
#include "common/MessageBox.h"
#include "common/ReportView.h"
#include "common/RightControls.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "data/base/Clock.h"
#include "data/base/Text.h"
#include "data/dormitory/Occupancy.h"
#include "data/dormitory/RecordOperations.h"
#include "data/dormitory/RoomTypes.h"
#include "data/dormitory/Rooms.h"
#include "data/dormitory/Students.h"
#include "data/store/DBCtrl.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FrmRoom::FrmRoom() : m_changes([this](const DBCtrl::Change &change) { dataChanged(change); })
{
    setObjectName(QStringLiteral("FrmRoom"));
    setWindowTitle(QStringLiteral("Tarnwick - 宿舍管理"));
    setFixedDialogFrame(this);

    QList<QPushButton *> buttons;
    auto frame = [&](const char *name, const QString &title) {
        auto *f = new QGroupBox(title, this);
        f->setObjectName(QLatin1String(name));
        new QVBoxLayout(f);
        return f;
    };
    auto button = [&](QGroupBox *f, const char *name, const QString &text) {
        auto *b = new QPushButton(text, f);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        f->layout()->addWidget(b);
        buttons.append(b);
        return b;
    };
    Frame2 = frame("Frame2", QStringLiteral("宿舍管理"));
    BtnRoomAdd = button(Frame2, "BtnRoomAdd", QStringLiteral("添加宿舍信息(&A)"));
    BtnRoomEdit = button(Frame2, "BtnRoomEdit", QStringLiteral("修改宿舍信息(&E)"));
    BtnRoomDel = button(Frame2, "BtnRoomDel", QStringLiteral("删除宿舍信息(&D)"));
    Frame3 = frame("Frame3", QStringLiteral("宿舍查询"));
    CbxRoomClass = new QComboBox(Frame3);
    CbxRoomClass->setObjectName(QStringLiteral("CbxRoomClass"));
    CbxRoomClass->setAccessibleName(Frame3->title());
    Frame3->layout()->addWidget(CbxRoomClass);
    Frame4 = frame("Frame4", QStringLiteral("类型管理"));
    BtnClassAdd = button(Frame4, "BtnClassAdd", QStringLiteral("添加宿舍类型(&C)"));
    BtnClassEdit = button(Frame4, "BtnClassEdit", QStringLiteral("设置当前类型(&S)"));
    BtnClassDel = button(Frame4, "BtnClassDel", QStringLiteral("删除当前类型(&R)"));
    // The six buttons have one size.
    QSize common;
    for (QPushButton *b : std::as_const(buttons))
        common = common.expandedTo(b->sizeHint());
    for (QPushButton *b : std::as_const(buttons))
        b->setFixedSize(common);

    Frame1 = frame("Frame1", QStringLiteral("宿舍信息"));
    const Qt::Alignment centre = Qt::AlignHCenter;
    auto *model =
        new RecordsetModel({{QStringLiteral("房间编号"), QStringLiteral("房间编号"), Qt::AlignLeft},
                            {QStringLiteral("房间类型"), QStringLiteral("类型名称"), centre},
                            {QStringLiteral("使用性别"), QStringLiteral("使用性别"), centre},
                            {QStringLiteral("是否可用"), QStringLiteral("可否入住"), centre},
                            {QStringLiteral("限住人数"), QStringLiteral("限住人数"), centre}});
    LstRoom = new ReportView(model, {900, 900, 900, 900, 900}, Frame1);
    LstRoom->setObjectName(QStringLiteral("LstRoom"));
    LstRoom->setAccessibleName(Frame1->title());
    ListExport::attach(LstRoom, QStringLiteral("房间名单"));
    ListPrint::attach(LstRoom, [this]() -> ListPrint::Heading {
        const QString entry = CbxRoomClass->currentText();
        return {QStringLiteral("房间名单"), CbxRoomClass->currentIndex() <= 0
                                                ? QStringLiteral("所有房间")
                                                : QStringLiteral("房间类型“%1”的房间").arg(entry)};
    });
    auto *rosterAction = new QAction(QStringLiteral("打印本房间的学生名单(&L)..."), LstRoom);
    rosterAction->setObjectName(QStringLiteral("printRoster"));
    LstRoom->addAction(rosterAction);
    onMenuCommand(rosterAction, this, [this] { printRoster(); });
    // This window is modal: the stays open over it, modally too.
    FrmStays::addMenuItem(
        LstRoom, FrmStays::Of::Room, [this] { return selectedRoomNo(); },
        QStringLiteral("请在右边列表中选择记录!"), true);
    // The room's repairs and inspections, over this window.
    const auto ofRoom = [this](void (*show)(const QString &, bool)) {
        const QString room = selectedRoomNo();
        if (room.isEmpty())
            msgBox(QStringLiteral("请在右边列表中选择记录!"));
        else
            show(room, true);
    };
    LstRoom->addMenuAction(QStringLiteral("查看报修记录(&R)..."), "showRepairs", QKeySequence(),
                           [=] { ofRoom(&FrmRepairs::showRoom); });
    LstRoom->addMenuAction(QStringLiteral("查看卫生检查(&I)..."), "showInspections", QKeySequence(),
                           [=] { ofRoom(&FrmInspections::showRoom); });
    LblLstCount = new QLabel(QStringLiteral("宿舍信息记录数:0"), Frame1);
    LblLstCount->setObjectName(QStringLiteral("LblLstCount"));
    Frame1->layout()->addWidget(LstRoom);
    Frame1->layout()->addWidget(LblLstCount);
    LstRoom->setMinimumWidth(twips(4500) + 4);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Frame2, 0, 0);
    grid->addWidget(Frame3, 1, 0);
    grid->addWidget(Frame4, 2, 0);
    grid->addWidget(Frame1, 0, 1, 3, 1);
    grid->setColumnStretch(1, 1);

    connect(CbxRoomClass, &QComboBox::activated, this, [this] { CbxRoomClass_Click(); });
    connect(BtnRoomAdd, &QPushButton::clicked, this, [] { Forms::showModal<FrmRoomInfo>(); });
    connect(BtnRoomEdit, &QPushButton::clicked, this, [this] { editRoom(); });
    LstRoom->onOpen = [this] { editRoom(); };
    connect(BtnRoomDel, &QPushButton::clicked, this, [this] { deleteRoom(); });
    connect(BtnClassAdd, &QPushButton::clicked, this, [] { Forms::showModal<FrmRoomClass>(); });
    connect(BtnClassEdit, &QPushButton::clicked, this, [this] { editRoomClass(); });
    connect(BtnClassDel, &QPushButton::clicked, this, [this] { deleteRoomClass(); });
    m_find = new FindDialog(LstRoom, {0}, this); // 房间编号
    offerOnlyWith(BtnRoomDel, Rights::Right::DeleteRooms);
    offerOnlyWith(BtnClassEdit, Rights::Right::EditTypes);
    offerOnlyWith(BtnClassDel, Rights::Right::DeleteTypes);

    setFixedSize(clientSizeTwips(8340, 6780).expandedTo(sizeHint()));
}

void FrmRoom::formLoad()
{
    LstRoom->rememberIn(QStringLiteral("lists/FrmRoom/LstRoom"));
    UpdateRoomClass();
    UpdateRoomList();
}

void FrmRoom::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOnScreen(this);
}

void FrmRoom::UpdateRoomClass()
{
    CbxRoomClass->clear();
    CbxRoomClass->addItem(allRoomsEntry);
    const Fallible<QList<RoomTypes::RoomType>> types = RoomTypes::list();
    if (!types) {
        CbxRoomClass->setCurrentIndex(-1);
        return;
    }
    for (const RoomTypes::RoomType &type : *types)
        CbxRoomClass->addItem(type.name, int(type.id));
    CbxRoomClass->setCurrentIndex(0);
    CbxRoomClass_Click();
}

void FrmRoom::UpdateRoomList(const QString &ClassName)
{
    // Only the rooms whose type is there.
    Rooms::Filter filter{.ofKnownTypes = true};
    if (!isBlank(ClassName))
        filter.typeName = ClassName;
    const Fallible<Rows<Rooms::Room>> rooms = Rooms::list(filter);
    if (!rooms)
        return;
    LstRoom->rows()->setRows(rooms->snapshot());
    LstRoom->selectFirstRow();
    LblLstCount->setText(QStringLiteral("宿舍信息记录数:") + QString::number(rooms->size()));
}

void FrmRoom::CbxRoomClass_Click()
{
    if (CbxRoomClass->currentText() == allRoomsEntry)
        UpdateRoomList();
    else
        UpdateRoomList(CbxRoomClass->currentText());
}

RoomId FrmRoom::selectedRoom() const
{
    return RoomId(LstRoom->rows()->value(LstRoom->selectedRow(), Rooms::idColumn).toInt());
}

QString FrmRoom::selectedRoomNo() const
{
    const int row = LstRoom->selectedRow();
    return row < 0 ? QString() : LstRoom->rows()->text(row, 0);
}

void FrmRoom::editRoom()
{
    const QString roomNo = selectedRoomNo();
    if (roomNo.isEmpty()) {
        msgBox(QStringLiteral("请在右边列表中选择记录!"));
        return;
    }
    Forms::showModal<FrmRoomInfo>(selectedRoom());
}

void FrmRoom::deleteRoom()
{
    const QString n = selectedRoomNo();
    if (n.isEmpty()) {
        msgBox(QStringLiteral("请在右边列表中选择记录!"));
        return;
    }
    if (!confirmed(
            QStringLiteral("你确定要删除房间编号为[%1]的房间信息吗?\r\n这将会删除房间编号[%1]"
                           "和住宿在这个房间的所有学生信息!")
                .arg(n),
            QStringLiteral("警告 - 删除房间信息")))
        return;
    const BusyCursor busy; // a room of many students, and a refill of every room
    DBCtrl::HeldChanges held;
    DBCtrl::DelRoomInfo(selectedRoom());
    UpdateRoomClass();
    UpdateRoomList();
    held.release(m_changes.id()); // the other windows; this one is listed afresh
}

std::optional<ReportDocument> FrmRoom::roster()
{
    const int row = LstRoom->selectedRow();
    if (row < 0) {
        msgBox(QStringLiteral("请在右边列表中选择记录!"));
        return std::nullopt;
    }
    RecordsetModel *rooms = LstRoom->rows();
    const QString roomNo = rooms->text(row, 0);
    const Fallible<Rows<Students::Student>> living = Students::living({.room = selectedRoom()});
    if (!living)
        return std::nullopt;
    const Fallible<qint64> occupants = Occupancy::of(selectedRoom());
    if (!occupants)
        return std::nullopt;
    TextTable students;
    students.headers = {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("性别"),
                        QStringLiteral("班级"), QStringLiteral("电话"), QStringLiteral("入住时间")};
    students.numberColumns = {true};
    for (const Students::Student &s : living->toList())
        students.rows.append(
            {QString::number(s.number), s.name, s.sex, s.className, s.phone, s.inDate});
    ReportDocument printout(QStringLiteral("房间 %1 的学生名单").arg(roomNo), Clock::now(),
                            QStringLiteral("打印时间"));
    printout.addText(QStringLiteral("房间类型:%1,使用性别:%2,限住人数:%3,住有 %4 人")
                         .arg(rooms->text(row, 1), rooms->text(row, 2), rooms->text(row, 4))
                         .arg(*occupants));
    printout.addTable(students);
    return printout;
}

void FrmRoom::printRoster()
{
    if (const std::optional<ReportDocument> printout = roster())
        printout->preview(this);
}

bool FrmRoom::typeSelected()
{
    // Also when the filter has no entry selected at all, after its query failed.
    if (CbxRoomClass->currentIndex() < 0 || CbxRoomClass->currentText() == allRoomsEntry) {
        msgBox(QStringLiteral("请在宿舍查询下拉列表中选择要修改的要修改的类型!"));
        return false;
    }
    return true;
}

void FrmRoom::editRoomClass()
{
    if (!typeSelected())
        return;
    const qint16 typeId = qint16(CbxRoomClass->currentData().toInt());
    // The type's own stored capacity: the list may show the rooms of another type, or none.
    const Fallible<std::optional<RoomTypes::RoomType>> stored = RoomTypes::withId(typeId);
    if (!stored)
        return;
    // A type gone meanwhile opens with no capacity chosen.
    const RoomTypes::RoomType type{typeId, CbxRoomClass->currentText(),
                                   *stored ? (*stored)->capacity : qint16(0)};
    Forms::showModal<FrmRoomClass>(type);
}

void FrmRoom::deleteRoomClass()
{
    if (!typeSelected())
        return;
    const QString t = CbxRoomClass->currentText();
    if (!confirmed(
            QStringLiteral("你确定要删除类型[%1]吗?\r\n这将会删除类型[%1]和这种类型的所有房间"
                           "和学生住宿信息!")
                .arg(t),
            QStringLiteral("警告 - 删除类型")))
        return;
    const BusyCursor busy; // all its rooms and their students, then every room listed again
    DBCtrl::HeldChanges held;
    DBCtrl::DelRoomClass(qint16(CbxRoomClass->currentData().toInt()));
    UpdateRoomClass();
    UpdateRoomList();
    held.release(m_changes.id());
}

void FrmRoom::dataChanged(const DBCtrl::Change &change)
{
    // As after a save in its own dialogs: a type's change rebuilds the filter, which lists all
    // rooms; a room's lists all rooms, the filter kept.
    if (change.tables & DBCtrl::Table::Types)
        UpdateRoomClass();
    else if (change.tables & DBCtrl::Table::Rooms)
        UpdateRoomList();
}
