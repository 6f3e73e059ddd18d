/*
 * Runs the room management window: a list of rooms narrowed by type, building and floor, the beds
 * of the selected room beside it, and commands to add, edit, delete and print. formLoad() fills
 * the building and floor filters first, then the types and the rooms; UpdateRoomList() reads the
 * building and floor filters itself and ends by refreshing the beds, which also follow the
 * selected row. Changes saved in the modal dialogs come back through dataChanged(). The two
 * deletions instead hold the change notices, refill this window themselves and then release the
 * notices for the other windows.
 */
#include "FrmRoom.h"

#include "FrmBedList.h"
#include "FrmDoorCards.h"
#include "FrmInspections.h"
#include "FrmRepairs.h"
#include "FrmRoomBatch.h"
#include "FrmRoomClass.h"
#include "FrmRoomInfo.h"
#include "FrmStays.h"
#include "common/BuildingEntries.h"
#include "common/BusyCursor.h"
#include "common/ComboEntries.h"
#include "common/FindDialog.h"
#include "common/ListExport.h"
#include "common/ListPrint.h"
#include "common/MenuCommand.h"
#include "common/MessageBox.h"
#include "common/RecordsetRows.h"
#include "common/ReportView.h"
#include "common/RightControls.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "data/base/Clock.h"
#include "data/base/RoomNames.h"
#include "data/base/Text.h"
#include "data/dormitory/Beds.h"
#include "data/dormitory/Occupancy.h"
#include "data/dormitory/RecordOperations.h"
#include "data/dormitory/RoomTypes.h"
#include "data/dormitory/Rooms.h"
#include "data/dormitory/Students.h"
#include "data/store/DBCtrl.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString allFloorsEntry = QStringLiteral("所有楼层");

// Shared by the beds model set up in the constructor and the rows built in UpdateBeds(), so that
// both use the same names in the same order.
const QString bedColumn = QStringLiteral("床位");
const QString bedStudentNoColumn = QStringLiteral("学号");
const QString bedNameColumn = QStringLiteral("姓名");
const QString bedClassColumn = QStringLiteral("班级");

QString floorText(qint16 floor)
{
    return QStringLiteral("%1层").arg(floor);
}

} // namespace

// The change callback reaches widgets that are created only in the body below and filled in
// formLoad(). The constructor itself reads no data.
FrmRoom::FrmRoom() : m_changes([this](const DBCtrl::Change &change) { dataChanged(change); })
{
    setObjectName(QStringLiteral("FrmRoom"));
    setWindowTitle(QStringLiteral("Tarnwick - 宿舍管理"));
    setFixedDialogFrame(this);

    QList<QPushButton *> buttons;
    // Makes a titled group box with a vertical layout. The casts to QVBoxLayout further down,
    // where rows of buttons are added to Frame1 and FrameBeds, rely on that layout type.
    auto frame = [&](const char *name, const QString &title) {
        auto *f = new QGroupBox(title, this);
        f->setObjectName(QLatin1String(name));
        new QVBoxLayout(f);
        return f;
    };
    // Adds a button to a frame and to `buttons`, whose members are later given one common size.
    // Auto-default is off so that a focused button does not become the dialog's default and react
    // to Enter.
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
    // The building and floor filters, each under its label.
    auto filter = [&](const char *labelName, const QString &text, const char *name) {
        auto *label = new QLabel(text, Frame3);
        label->setObjectName(QLatin1String(labelName));
        auto *list = new QComboBox(Frame3);
        list->setObjectName(QLatin1String(name));
        // The accessible name is the label without its last character, the colon: 楼栋: becomes 楼栋.
        list->setAccessibleName(text.chopped(1));
        label->setBuddy(list);
        Frame3->layout()->addWidget(label);
        Frame3->layout()->addWidget(list);
        return std::pair{label, list};
    };
    std::tie(LblBuilding, CbxBuilding) =
        filter("LblBuilding", QStringLiteral("楼栋:"), "CbxBuilding");
    std::tie(LblFloor, CbxFloor) = filter("LblFloor", QStringLiteral("楼层:"), "CbxFloor");
    Frame4 = frame("Frame4", QStringLiteral("类型管理"));
    BtnClassAdd = button(Frame4, "BtnClassAdd", QStringLiteral("添加宿舍类型(&C)"));
    BtnClassEdit = button(Frame4, "BtnClassEdit", QStringLiteral("设置当前类型(&S)"));
    BtnClassDel = button(Frame4, "BtnClassDel", QStringLiteral("删除当前类型(&R)"));
    // The buttons have one size.
    QSize common;
    // expandedTo() takes the larger width and the larger height separately, so after the loop
    // `common` fits the widest and the tallest hint even when they belong to different buttons.
    // For hints of 120x24 and 100x28 it is 120x28.
    for (QPushButton *b : std::as_const(buttons))
        common = common.expandedTo(b->sizeHint());
    for (QPushButton *b : std::as_const(buttons))
        b->setFixedSize(common);

    Frame1 = frame("Frame1", QStringLiteral("宿舍信息"));
    const Qt::Alignment centre = Qt::AlignHCenter;
    // The order of these columns is used by number elsewhere: 0 is the room number for the search
    // and selectedRoomNo(), 1, 2 and 4 go into the printed roster, and 5 and 6 are the building
    // and floor columns that UpdateBuildings() hides. Inserting or moving a column means changing
    // those places too.
    auto *model =
        new RecordsetModel({{QStringLiteral("房间编号"), QStringLiteral("房间编号"), Qt::AlignLeft},
                            {QStringLiteral("房间类型"), QStringLiteral("类型名称"), centre},
                            {QStringLiteral("使用性别"), QStringLiteral("使用性别"), centre},
                            {QStringLiteral("是否可用"), QStringLiteral("可否入住"), centre},
                            {QStringLiteral("限住人数"), QStringLiteral("限住人数"), centre},
                            BuildingEntries::column(Rooms::buildingColumn),
                            {Rooms::floorColumn, Rooms::floorColumn, centre}});
    // The seven widths add up to 6000 (six of 900 and one of 600), the figure the list's minimum
    // width is worked out from below; change them together.
    LstRoom = new ReportView(model, {900, 900, 900, 900, 900, 900, 600}, Frame1);
    LstRoom->setObjectName(QStringLiteral("LstRoom"));
    LstRoom->setAccessibleName(Frame1->title());
    ListExport::attach(LstRoom, QStringLiteral("房间名单"));
    ListPrint::attach(LstRoom, [this]() -> ListPrint::Heading {
        const QString entry = CbxRoomClass->currentText();
        // An index of 0 is the entry for all rooms, and -1 is left when the types could not be
        // read; both give the general heading. With type 四人间, building 1号楼 and floor 3 chosen, the
        // text becomes 房间类型“四人间”的房间,1号楼,3层.
        QString about = CbxRoomClass->currentIndex() <= 0
                            ? QStringLiteral("所有房间")
                            : QStringLiteral("房间类型“%1”的房间").arg(entry);
        // The building and floor chosen, where one is.
        if (CbxBuilding->currentIndex() > 0)
            about += QStringLiteral(",") + CbxBuilding->currentText();
        if (CbxFloor->currentIndex() > 0)
            about += QStringLiteral(",") + CbxFloor->currentText();
        return {QStringLiteral("房间名单"), about};
    });
    auto *rosterAction = new QAction(QStringLiteral("打印本房间的学生名单(&L)..."), LstRoom);
    rosterAction->setObjectName(QStringLiteral("printRoster"));
    LstRoom->addAction(rosterAction);
    onMenuCommand(rosterAction, this, [this] { printRoster(); });
    // This window is modal: the stays open over it, modally too.
    FrmStays::addMenuItem(
        LstRoom, FrmStays::Of::Room, [this] { return selectedRoomNo(); },
        QStringLiteral("请在右边列表中选择记录!"), true,
        [this] {
            // The stays keep the building of then; a room of none is in 未分楼栋.
            const int row = LstRoom->selectedRow();
            // With no row selected, or with the building column hidden because there are no
            // buildings, the answer is an empty string and no building is named.
            const Value building = LstRoom->rows()->value(row, Rooms::buildingColumn);
            return row < 0 || LstRoom->isColumnHidden(5) ? QString()
                   : building.isNull()                   ? noBuildingText
                                                         : building.toString();
        });
    // The room's repairs and inspections, over this window.
    const auto ofRoom = [this](void (*show)(const QString &, bool)) {
        const QString room = selectedRoomNo();
        if (room.isEmpty())
            msgBox(QStringLiteral("请在右边列表中选择记录!"));
        else
            show(room, true);
    };
    // The lambda captures by value, since `ofRoom` is a local of this constructor and the menu
    // action is used long after it has returned.
    LstRoom->addMenuAction(QStringLiteral("查看报修记录(&R)..."), "showRepairs", QKeySequence(),
                           [=] { ofRoom(&FrmRepairs::showRoom); });
    LstRoom->addMenuAction(QStringLiteral("查看卫生检查(&I)..."), "showInspections", QKeySequence(),
                           [=] { ofRoom(&FrmInspections::showRoom); });
    LblLstCount = new QLabel(QStringLiteral("宿舍信息记录数:0"), Frame1);
    LblLstCount->setObjectName(QStringLiteral("LblLstCount"));
    // What the last deletion of a type took, for as long as the window shows its result.
    LblSummary = new QLabel(Frame1);
    LblSummary->setObjectName(QStringLiteral("LblSummary"));
    LblSummary->setWordWrap(true);
    LblSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LblSummary->hide();
    // Many rooms at once, at the list's foot: after the list, as the keyboard goes.
    BtnRoomBatch = new QPushButton(QStringLiteral("批量添加房间(&M)…"), Frame1);
    BtnRoomBatch->setObjectName(QStringLiteral("BtnRoomBatch"));
    BtnRoomBatch->setAutoDefault(false);
    auto *foot = new QHBoxLayout;
    foot->addWidget(LblLstCount, 1);
    foot->addWidget(BtnRoomBatch);
    Frame1->layout()->addWidget(LstRoom);
    static_cast<QVBoxLayout *>(Frame1->layout())->addLayout(foot);
    Frame1->layout()->addWidget(LblSummary);
    // Room for the building and floor beside the five columns.
    LstRoom->setMinimumWidth(twips(6000) + 4);

    // Who is in which bed of the selected room, and which are free.
    FrameBeds = frame("FrameBeds", QStringLiteral("床位"));
    auto *beds = new RecordsetModel({{bedColumn, bedColumn, Qt::AlignLeft},
                                     {bedStudentNoColumn, bedStudentNoColumn, centre},
                                     {bedNameColumn, bedNameColumn, Qt::AlignLeft},
                                     {bedClassColumn, bedClassColumn, Qt::AlignLeft}},
                                    this);
    // Wide enough for a class such as 临床医学2602班 beside a name of four characters.
    LstBeds = new ReportView(beds, {700, 600, 800, 1500}, FrameBeds);
    LstBeds->setObjectName(QStringLiteral("LstBeds"));
    LstBeds->setAccessibleName(FrameBeds->title());
    // Follows the four widths above: 700 + 600 + 800 + 1500 makes 3600.
    LstBeds->setMinimumWidth(twips(3600) + 4);
    LblBeds = new QLabel(FrameBeds);
    LblBeds->setObjectName(QStringLiteral("LblBeds"));
    LblBeds->setWordWrap(true);
    FrameBeds->layout()->addWidget(LstBeds);
    FrameBeds->layout()->addWidget(LblBeds);
    BtnDoorCards = new QPushButton(QStringLiteral("打印门牌(&T)…"), FrameBeds);
    BtnDoorCards->setObjectName(QStringLiteral("BtnDoorCards"));
    BtnDoorCards->setAutoDefault(false);
    BtnBedList = new QPushButton(QStringLiteral("床位表(&B)…"), FrameBeds);
    BtnBedList->setObjectName(QStringLiteral("BtnBedList"));
    BtnBedList->setAutoDefault(false);
    auto *printing = new QHBoxLayout;
    printing->addWidget(BtnDoorCards);
    printing->addWidget(BtnBedList);
    static_cast<QVBoxLayout *>(FrameBeds->layout())->addLayout(printing);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Frame2, 0, 0);
    grid->addWidget(Frame3, 1, 0);
    grid->addWidget(Frame4, 2, 0);
    // The room list and the beds each span the three rows taken by the command frames on the left;
    // spare width goes to the room list in column 1.
    grid->addWidget(Frame1, 0, 1, 3, 1);
    grid->addWidget(FrameBeds, 0, 2, 3, 1);
    grid->setColumnStretch(1, 1);

    // activated() is sent only for a choice made by the user, not when the code refills a filter,
    // so the Update methods can clear and fill the boxes without setting off queries. The floor
    // box shares the type box's handler because that one lists the rooms again with all three
    // filters.
    connect(CbxRoomClass, &QComboBox::activated, this, [this] { CbxRoomClass_Click(); });
    connect(CbxBuilding, &QComboBox::activated, this, [this] { CbxBuilding_Click(); });
    connect(CbxFloor, &QComboBox::activated, this, [this] { CbxRoomClass_Click(); });
    connect(LstRoom->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { UpdateBeds(); });
    // A new room goes into the building the list shows, where it shows one.
    connect(BtnRoomAdd, &QPushButton::clicked, this, [this] {
        const QList<BuildingId> shown = buildingsChosen();
        Forms::showModal<FrmRoomInfo>(RoomId(), shown.size() == 1 ? shown.first() : BuildingId());
    });
    // Rooms in bulk go into the building the list shows, where it shows one.
    connect(BtnRoomBatch, &QPushButton::clicked, this, [this] {
        const QList<BuildingId> shown = buildingsChosen();
        Forms::showModal<FrmRoomBatch>(shown.size() == 1 ? shown.first() : BuildingId());
    });
    connect(BtnRoomEdit, &QPushButton::clicked, this, [this] { editRoom(); });
    LstRoom->onOpen = [this] { editRoom(); };
    connect(BtnRoomDel, &QPushButton::clicked, this, [this] { deleteRoom(); });
    connect(BtnClassAdd, &QPushButton::clicked, this, [] { Forms::showModal<FrmRoomClass>(); });
    connect(BtnDoorCards, &QPushButton::clicked, this, [this] {
        // The selected room, or those listed (of a type, a building, a floor), or a building.
        QList<RoomId> listed;
        // Collected at the click, so the dialog gets the rooms in the list at that moment, in the
        // order shown.
        for (int row = 0; row < LstRoom->rows()->rowCount(); ++row)
            listed.append(RoomId(LstRoom->rows()->value(row, Rooms::idColumn).toInt()));
        Forms::showModal<FrmDoorCards>(
            FrmDoorCards::Opening{selectedRoom(), selectedRoomName(), listed, shownBuilding()});
    });
    connect(BtnBedList, &QPushButton::clicked, this,
            [this] { Forms::showModal<FrmBedList>(shownBuilding()); });
    connect(BtnClassEdit, &QPushButton::clicked, this, [this] { editRoomClass(); });
    connect(BtnClassDel, &QPushButton::clicked, this, [this] { deleteRoomClass(); });
    m_find = new FindDialog(LstRoom, {0}, this); // 房间编号
    offerOnlyWith(BtnRoomDel, Rights::Right::DeleteRooms);
    offerOnlyWith(BtnClassEdit, Rights::Right::EditTypes);
    offerOnlyWith(BtnClassDel, Rights::Right::DeleteTypes);

    // Comes last, because sizeHint() has to take in all the widgets laid out above. The window is
    // never smaller than its contents need, even where these exceed the 8340 by 6780 twips.
    setFixedSize(clientSizeTwips(8340, 6780).expandedTo(sizeHint()));
}

void FrmRoom::formLoad()
{
    LstRoom->rememberIn(QStringLiteral("lists/FrmRoom/LstRoom"), {5});
    LstBeds->rememberIn(QStringLiteral("lists/FrmRoom/LstBeds"));
    // The buildings come first: listing the rooms reads the building and floor boxes, so these
    // must be filled by then. UpdateRoomClass() already lists the rooms when it succeeds, but
    // returns early when the types cannot be read; the last call fills the list in that case too.
    UpdateBuildings();
    UpdateRoomClass();
    UpdateRoomList();
}

void FrmRoom::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOnScreen(this);
}

// Rebuilds the type filter, which drops the user's choice and goes back to the entry for all
// rooms. Each type's id is kept as its entry's data, where the type commands read it.
void FrmRoom::UpdateRoomClass()
{
    CbxRoomClass->clear();
    CbxRoomClass->addItem(allRoomsEntry);
    const Fallible<QList<RoomTypes::RoomType>> types = RoomTypes::list();
    if (!types) {
        // No entry is current after a failed query, not even the one for all rooms; typeSelected()
        // and the print heading allow for this index of -1.
        CbxRoomClass->setCurrentIndex(-1);
        return;
    }
    for (const RoomTypes::RoomType &type : *types)
        CbxRoomClass->addItem(type.name, int(type.id));
    CbxRoomClass->setCurrentIndex(0);
    // Setting the index in code does not send activated(), so the rooms are listed by a direct
    // call.
    CbxRoomClass_Click();
}

// Lists the rooms of one type, or of all types when the name is blank. The building and floor
// filters apply either way, because they are read from their boxes here and not passed in.
void FrmRoom::UpdateRoomList(const QString &ClassName)
{
    // Only the rooms whose type is there.
    Rooms::Filter filter{.ofKnownTypes = true};
    if (!isBlank(ClassName))
        filter.typeName = ClassName;
    filter.buildings = buildingsChosen();
    if (CbxFloor->currentIndex() > 0)
        filter.floor = qint16(CbxFloor->currentData().toInt());
    const Fallible<Rows<Rooms::Room>> rooms = Rooms::list(filter);
    // After a failed query the previous rows, beds and count stay as they were, still matching
    // each other.
    if (!rooms)
        return;
    LstRoom->rows()->setRows(rooms->snapshot());
    LstRoom->selectFirstRow();
    // Called directly so that the beds are brought up to date, or emptied, even when the new list
    // has no row to select.
    UpdateBeds();
    LblLstCount->setText(QStringLiteral("宿舍信息记录数:") + QString::number(rooms->size()));
}

void FrmRoom::CbxRoomClass_Click()
{
    // With no current entry the text is empty, which UpdateRoomList() takes as no type filter, so
    // the box left at -1 still lists the rooms.
    if (CbxRoomClass->currentText() == allRoomsEntry)
        UpdateRoomList();
    else
        UpdateRoomList(CbxRoomClass->currentText());
}

void FrmRoom::UpdateBuildings()
{
    BuildingEntries::refill(CbxBuilding, BuildingEntries::Kind::Filter);
    // An office without buildings sees its rooms as before: no building or floor column.
    const bool any = CbxBuilding->count() > 1;
    // Positions 5 and 6 are the building and floor columns. A count of 1 means the filter has just
    // its first entry and no building to choose.
    for (int c : {5, 6})
        LstRoom->setColumnHidden(c, !any);
    UpdateFloors();
}

// Offers the floors of the chosen buildings and keeps the user's floor where it still exists. With
// floor 3 chosen and floors 1 to 3 found, findData() gives index 3 and the choice stays; with only
// floors 1 and 2 it gives -1, which qMax() turns into 0, the entry for all floors. If the query
// fails, that entry is the only one.
void FrmRoom::UpdateFloors()
{
    const QVariant chosen = CbxFloor->currentData();
    CbxFloor->clear();
    CbxFloor->addItem(allFloorsEntry, QVariant());
    if (const Fallible<QList<qint16>> floors = Rooms::floors(buildingsChosen())) {
        for (const qint16 floor : *floors)
            CbxFloor->addItem(floorText(floor), int(floor));
    }
    CbxFloor->setCurrentIndex(chosen.isValid() ? qMax(0, CbxFloor->findData(chosen)) : 0);
}

QList<BuildingId> FrmRoom::buildingsChosen() const
{
    return BuildingEntries::picked(CbxBuilding);
}

// The building a printing dialog should start with: the filter's, when it stands for exactly one
// building, otherwise that of the selected room. With neither, an empty id is returned.
BuildingId FrmRoom::shownBuilding() const
{
    const QList<BuildingId> shown = buildingsChosen();
    if (shown.size() == 1)
        return shown.first();
    const int row = LstRoom->selectedRow();
    return row >= 0 ? BuildingId(LstRoom->rows()->value(row, Rooms::buildingIdColumn).toInt())
                    : BuildingId();
}

void FrmRoom::CbxBuilding_Click()
{
    // The floors must be renewed before the rooms are listed, because a floor that the new
    // building lacks would otherwise still narrow the list.
    UpdateFloors();
    CbxRoomClass_Click();
}

// Shows the selected room's beds and then its occupants without a bed. `rows` and `about` start
// out empty and are written to the widgets at the end in any case, so with no room selected, a
// failed query or a room that is gone, the previous room's beds disappear.
void FrmRoom::UpdateBeds()
{
    RecordsetBuilder rows({bedColumn, bedStudentNoColumn, bedNameColumn, bedClassColumn});
    const RoomId room = selectedRoom();
    QString about;
    if (room) {
        const Fallible<std::optional<Beds::RoomBeds>> beds = Beds::of(room);
        if (beds && *beds) {
            // Adds one row, its values in the order of the builder's four columns. A free bed gets
            // a null number, 空 as its name and an empty class.
            const auto add = [&](const QString &bed, const std::optional<Beds::Occupant> &who) {
                addText(rows, bed);
                if (who)
                    rows.addInteger(who->number);
                else
                    rows.addNull();
                addText(rows, who ? who->name : QStringLiteral("空"));
                addText(rows, who ? who->className : QString());
                rows.endRow();
            };
            for (const Beds::Bed &bed : (*beds)->beds)
                add(Beds::bedText(bed.number), bed.occupant);
            // These come after the numbered beds: a room with 4 beds, 2 of them taken, and one
            // student without a bed gives 5 rows.
            for (const Beds::Occupant &who : (*beds)->withoutBed)
                add(QStringLiteral("(无床位)"), who);
            about = QStringLiteral("%1:空床位 %2 张")
                        .arg((*beds)->room.name())
                        .arg((*beds)->free().size());
        }
    }
    LstBeds->rows()->setRows(rows.finish());
    LstBeds->selectFirstRow();
    LblBeds->setText(about);
}

// Names the room by building and number for messages and printouts. An empty result means that no
// row is selected, which is how deleteRoom() tests for it.
QString FrmRoom::selectedRoomName() const
{
    const int row = LstRoom->selectedRow();
    if (row < 0)
        return QString();
    const Value building = LstRoom->rows()->value(row, Rooms::buildingColumn);
    return roomName(building.isNull() ? QString() : building.toString(),
                    qint16(LstRoom->rows()->value(row, Rooms::numberColumn).toInt()));
}

// The id is what the queries, the deletion and the dialogs take. editRoom(), deleteRoom() and
// roster() make sure that a row is selected before they ask for it; UpdateBeds() tests the id
// itself.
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
    const QString n = selectedRoomName();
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
    // Holds back the change notices while this window is refilled. Without it dataChanged() would
    // answer the deletion with a refill of its own, besides the two calls below.
    DBCtrl::HeldChanges held;
    DBCtrl::DelRoomInfo(selectedRoom());
    UpdateRoomClass();
    UpdateRoomList();
    held.release(m_changes.id()); // the other windows; this one is listed afresh
}

// Builds the printout of the selected room's students. The result is empty when no row is
// selected, which is reported here, or when either query fails, in which case printRoster() opens
// no preview.
std::optional<ReportDocument> FrmRoom::roster()
{
    const int row = LstRoom->selectedRow();
    if (row < 0) {
        msgBox(QStringLiteral("请在右边列表中选择记录!"));
        return std::nullopt;
    }
    RecordsetModel *rooms = LstRoom->rows();
    const QString roomNo = selectedRoomName();
    const Fallible<Rows<Students::Student>> living = Students::living({.room = selectedRoom()});
    if (!living)
        return std::nullopt;
    // The number of occupants printed above the table comes from its own query, not from the
    // length of the list of students.
    const Fallible<qint64> occupants = Occupancy::of(selectedRoom());
    if (!occupants)
        return std::nullopt;
    TextTable students;
    students.headers = {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("性别"),
                        QStringLiteral("班级"), QStringLiteral("电话"), QStringLiteral("入住时间")};
    // Marks the first column, the student number, as numeric.
    students.numberColumns = {true};
    for (const Students::Student &s : living->toList())
        students.rows.append(
            {QString::number(s.number), s.name, s.sex, s.className, s.phone, s.inDate});
    ReportDocument printout(QStringLiteral("房间 %1 的学生名单").arg(roomNo), Clock::now(),
                            QStringLiteral("打印时间"));
    // Columns 1, 2 and 4 of the list fill the type, sex and capacity; column 3, whether the room
    // is open to new students, is passed over. The second arg() then puts the count into the
    // remaining %4.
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

// The guard of editRoomClass() and deleteRoomClass(). Both read the type's id from the current
// entry's data, and the entry for all rooms carries none.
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
    // A failed query ends the command, whereas a query that succeeds without finding the type goes
    // on with a capacity of 0.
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
    // Name and id are taken now, because UpdateRoomClass() empties the box after the deletion
    // while the summary still needs the name.
    const QString t = CbxRoomClass->currentText();
    const qint16 typeId = qint16(CbxRoomClass->currentData().toInt());
    // How much goes, said before the question: its rooms, their students, and the backup.
    const Fallible<Occupancy::OfType> holds = Occupancy::ofType(typeId);
    // The counts have to be read before the deletion, and they serve both the question and the
    // summary. Without them there is nothing reliable to ask, so the command ends.
    if (!holds)
        return;
    const QString folder = DBCtrl::backupFolderBeforeDeleting();
    QString lead = QStringLiteral("类型[%1]有 %2 个房间,住着 %3 名学生。")
                       .arg(t)
                       .arg(holds->rooms)
                       .arg(holds->students);
    // A deletion of more than one row backs the file up first.
    if (!folder.isEmpty() && holds->rooms + holds->students > 0)
        lead +=
            QStringLiteral("删除之前会先把数据库备份到 %1。").arg(QDir::toNativeSeparators(folder));
    // The summary of an earlier deletion goes before the new question is asked, and stays hidden
    // if the answer is no.
    LblSummary->hide();
    if (!confirmed(
            QStringLiteral("你确定要删除类型[%1]吗?\r\n这将会删除类型[%1]和这种类型的所有房间"
                           "和学生住宿信息!")
                .arg(t),
            QStringLiteral("警告 - 删除类型"), lead))
        return;
    const BusyCursor busy; // all its rooms and their students, then every room listed again
    DBCtrl::HeldChanges held;
    const Outcome deleted = DBCtrl::DelRoomClass(typeId);
    UpdateRoomClass();
    UpdateRoomList();
    // Released whether or not the deletion succeeded, after this window's lists have been filled
    // again; the outcome is looked at only then.
    held.release(m_changes.id());
    if (!deleted)
        return; // its box said why
    QString summary = QStringLiteral("已删除类型[%1]、它的 %2 个房间和住在其中的 %3 名学生。")
                          .arg(t)
                          .arg(holds->rooms)
                          .arg(holds->students);
    // The backup is mentioned only when a path is reported, so the summary names the file itself,
    // where the question could name just the folder.
    if (const QString backup = DBCtrl::lastBackupBeforeDeleting(); !backup.isEmpty())
        summary +=
            QStringLiteral("删除之前的数据库已备份为 %1。").arg(QDir::toNativeSeparators(backup));
    LblSummary->setText(summary);
    LblSummary->show();
}

// One change can touch several tables, so the flags are tested from the widest effect to the
// narrowest. Buildings are tested twice: first to renew the building filter and the columns, then
// to list the rooms if neither the type nor the room branch has done so. A change of students
// alone renews just the beds; together with rooms it needs no step of its own, as UpdateRoomList()
// ends with UpdateBeds().
void FrmRoom::dataChanged(const DBCtrl::Change &change)
{
    // As after a save in its own dialogs: a type's change rebuilds the filter, which lists all
    // rooms; a room's lists all rooms, the filter kept.
    if (change.tables & DBCtrl::Table::Buildings)
        UpdateBuildings();
    if (change.tables & DBCtrl::Table::Types)
        UpdateRoomClass();
    else if (change.tables & DBCtrl::Table::Rooms) {
        UpdateFloors(); // a room on a new floor
        UpdateRoomList();
    } else if (change.tables & DBCtrl::Table::Buildings)
        UpdateRoomList();
    else if (change.tables & DBCtrl::Table::Students)
        UpdateBeds();
}
