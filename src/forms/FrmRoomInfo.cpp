/*
 * Adds a room, or edits the one whose id the constructor was given; an unset m_room means adding.
 * For a new room the fields feed each other: the building chosen proposes a number, and the number
 * gives the floor until the user types one. BtnRoomCtrl_Click() checks number, type and floor in
 * that order, stores the room, and closes the dialog only on success. When the store answers that
 * the type or building is gone, the combo concerned is filled afresh and the dialog stays open.
 */
#include "FrmRoomInfo.h"

#include "common/BuildingEntries.h"
#include "common/LabelledField.h"
#include "common/MessageBox.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "data/base/RoomNames.h"
#include "data/dormitory/RecordOperations.h"
#include "data/dormitory/RoomTypes.h"
#include "data/dormitory/Rooms.h"
#include "data/store/DBCtrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// The floors a room may be on: basements to the highest that a number reads as.
constexpr int lowestFloor = -9;
// Also the base for readFloor()'s mark for unreadable text, which is one above it.
constexpr int highestFloor = 99;

} // namespace

FrmRoomInfo::FrmRoomInfo(RoomId room, BuildingId building) : m_room(room), m_building(building)
{
    setObjectName(QStringLiteral("FrmRoomInfo"));
    setWindowTitle(QStringLiteral("学生宿舍管理 - 添加房间信息"));
    setFixedDialogFrame(this);

    Frame1 = new QGroupBox(QStringLiteral("房间信息"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *grid = new QGridLayout(Frame1);
    TxtRoomNo = new QLineEdit(Frame1);
    CbxRoomClass = new QComboBox(Frame1);
    CbxSex = new QComboBox(Frame1);
    CbxSex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    ChkCanUse = new QCheckBox(QStringLiteral("可否入住"), Frame1);
    ChkCanUse->setObjectName(QStringLiteral("ChkCanUse"));
    Label1 =
        addLabelledField(grid, "Label1", QStringLiteral("房间编号:"), TxtRoomNo, "TxtRoomNo", 0, 0);
    Label2 = addLabelledField(grid, "Label2", QStringLiteral("房间类型:"), CbxRoomClass,
                              "CbxRoomClass", 1, 0);
    Label3 = addLabelledField(grid, "Label3", QStringLiteral("使用性别:"), CbxSex, "CbxSex", 2, 0);
    grid->addWidget(ChkCanUse, 2, 2);
    CbxBuilding = new QComboBox(Frame1);
    TxtFloor = new QLineEdit(Frame1);
    LblBuilding = addLabelledField(grid, "LblBuilding", QStringLiteral("楼栋:"), CbxBuilding,
                                   "CbxBuilding", 3, 0);
    LblFloor =
        addLabelledField(grid, "LblFloor", QStringLiteral("楼层:"), TxtFloor, "TxtFloor", 4, 0);

    // No default button: Enter does not save.
    BtnRoomCtrl = new QPushButton(addCaption, this);
    BtnRoomCtrl->setObjectName(QStringLiteral("BtnRoomCtrl"));
    BtnRoomCtrl->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("取消操作(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnRoomCtrl);
    buttons->addStretch();
    buttons->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);

    // Runs for text set by code too, so a number from proposeNumber() brings its floor along.
    connect(TxtRoomNo, &QLineEdit::textChanged, this, [this](const QString &text) {
        BtnRoomCtrl->setEnabled(!text.isEmpty());
        // A new room's floor is what its number reads as (301: 3) until the user types one.
        if (!m_room && !m_floorTyped) {
            // Text that is no 16-bit number, such as 40000 or 3a, empties the floor, so that the
            // floor of an earlier number does not linger.
            bool ok = false;
            const qint16 number = text.toShort(&ok);
            const std::optional<qint16> floor = ok ? floorOfNumber(number) : std::nullopt;
            TxtFloor->setText(floor ? QString::number(*floor) : QString());
        }
    });
    // textEdited leaves out setText(), so a floor filled in from the number does not count as
    // typed. Clearing the field by hand does count, and the floor then stays empty.
    connect(TxtFloor, &QLineEdit::textEdited, this, [this] { m_floorTyped = true; });
    // activated is emitted for the user's choice only. Filling the combo by code, as
    // buildingGone() does, therefore does not replace a number already typed.
    connect(CbxBuilding, &QComboBox::activated, this, [this] {
        if (!m_room)
            proposeNumber(); // the next number of that building
    });
    connect(BtnRoomCtrl, &QPushButton::clicked, this, [this] { BtnRoomCtrl_Click(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { close(); });

    setFixedSize(clientSizeTwips(4590, 3375).expandedTo(sizeHint()));
}

void FrmRoomInfo::formLoad()
{
    // The types must be listed before the room's own type can be looked up among them below.
    UpdateRoomClass();
    CbxSex->setCurrentIndex(0);
    if (!m_room) {
        // Comes before proposeNumber(), which asks for a number in the building the combo shows.
        UpdateBuildings(m_building);
        setWindowTitle(QStringLiteral("学生宿舍管理 - 添加房间信息"));
        BtnRoomCtrl->setText(addCaption);
        ChkCanUse->setChecked(true);
        proposeNumber();
        return;
    }
    setWindowTitle(QStringLiteral("学生宿舍管理 - 修改房间信息"));
    BtnRoomCtrl->setText(editCaption);
    // Read afresh by id, so the fields show the room as it is stored now and not as it was listed.
    const Fallible<std::optional<Rooms::Room>> found = Rooms::withId(m_room);
    if (!found)
        return;
    if (!*found) {
        // Deleted elsewhere since it was listed: there is nothing to edit.
        msgBox(QStringLiteral("该房间已不存在!"));
        close();
        return;
    }
    const Rooms::Room &room = **found;
    TxtRoomNo->setText(QString::number(room.number));
    // The number of an existing room is fixed: EditRoomInfo() is not given one, and the field only
    // serves the messages.
    TxtRoomNo->setEnabled(false);
    UpdateBuildings(room.building);
    TxtFloor->setText(room.floor ? QString::number(*room.floor) : QString());
    // A type or sex that its combo does not hold leaves the first entry selected.
    const int type = CbxRoomClass->findData(int(room.type));
    if (type >= 0)
        CbxRoomClass->setCurrentIndex(type);
    const int sex = CbxSex->findText(room.sex);
    if (sex >= 0)
        CbxSex->setCurrentIndex(sex);
    ChkCanUse->setChecked(room.canUse);
}

void FrmRoomInfo::proposeNumber()
{
    const Fallible<std::optional<qint16>> number = Rooms::proposedNumber(buildingChosen());
    // A failed query leaves the field alone, whereas a query that finds no number to propose
    // empties it, which disables the save button through textChanged.
    if (!number)
        return;
    TxtRoomNo->setText(*number ? QString::number(**number) : QString());
}

void FrmRoomInfo::UpdateRoomClass()
{
    CbxRoomClass->clear();
    const Fallible<QList<RoomTypes::RoomType>> types = RoomTypes::list();
    if (!types)
        return;
    for (const RoomTypes::RoomType &type : *types)
        CbxRoomClass->addItem(type.name, int(type.id));
    // With no types the index is -1, which BtnRoomCtrl_Click() looks for before saving.
    CbxRoomClass->setCurrentIndex(CbxRoomClass->count() > 0 ? 0 : -1);
}

void FrmRoomInfo::UpdateBuildings(BuildingId chosen)
{
    BuildingEntries::fill(CbxBuilding, BuildingEntries::Kind::Place, chosen);
}

BuildingId FrmRoomInfo::buildingChosen() const
{
    return BuildingEntries::chosen(CbxBuilding);
}

// Gives true with no floor for a blank field, true with the floor for a whole number from -9 to
// 99, and false after telling the user otherwise.
bool FrmRoomInfo::readFloor(std::optional<qint16> *floor)
{
    const QString text = TxtFloor->text().trimmed();
    *floor = std::nullopt;
    if (text.isEmpty())
        return true;
    static const QRegularExpression wholeNumber(QStringLiteral("^-?[0-9]{1,3}$"));
    // Three digits at most, so toInt() cannot overflow. Other text, such as 3a, is given the value
    // 100 and so fails the range check below with the same box as a real 100.
    const int value = wholeNumber.match(text).hasMatch() ? text.toInt() : highestFloor + 1;
    if (value < lowestFloor || value > highestFloor) {
        msgBox(QStringLiteral("楼层必须是%1到%2之间的整数,或者不填!")
                   .arg(lowestFloor)
                   .arg(highestFloor));
        return false;
    }
    *floor = qint16(value);
    return true;
}

void FrmRoomInfo::buildingGone()
{
    // The box names the building from the combo, so it has to come before the combo is filled
    // anew.
    msgBox(QStringLiteral("楼栋[%1]已不存在,请重新选择楼栋!").arg(CbxBuilding->currentText()));
    UpdateBuildings(BuildingId());
}

void FrmRoomInfo::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOnScreen(this);
}

void FrmRoomInfo::reject()
{
    close();
}

void FrmRoomInfo::BtnRoomCtrl_Click()
{
    // The pattern keeps out what toShort() alone would accept, such as blanks around the number or
    // a plus sign. toShort() then checks the range: 32767 passes, while 32768 matches the pattern
    // but clears ok.
    static const QRegularExpression wholeNumber(QStringLiteral("^-?[0-9]+$"));
    bool ok = wholeNumber.match(TxtRoomNo->text()).hasMatch();
    const qint16 roomNo = ok ? TxtRoomNo->text().toShort(&ok) : 0;
    if (!ok) {
        msgBox(QStringLiteral("房间编号必须是-32768到32767之间的整数!"));
        return;
    }
    if (CbxRoomClass->currentIndex() < 0) {
        msgBox(QStringLiteral("请先添加房间类型!"));
        return;
    }
    const qint16 typeId = qint16(CbxRoomClass->currentData().toInt());
    const QString sex = CbxSex->currentText();
    const bool canUse = ChkCanUse->isChecked();
    DBCtrl::RoomPlace place{buildingChosen(), std::nullopt};
    // readFloor() has told the user why, so no further box is needed.
    if (!readFloor(&place.floor))
        return;
    // What the data store says Gone of: the type, or else the building.
    const auto gone = [&] {
        // The outcome does not say which of the two records is missing, so the type is looked up
        // to find out.
        const Fallible<std::optional<RoomTypes::RoomType>> type = RoomTypes::withId(typeId);
        if (type && !*type)
            typeGone();
        else
            buildingGone();
    };

    using Kind = Outcome::Kind;
    // The room manager lists the rooms afresh after the success box.
    DBCtrl::HeldChanges held;
    if (!m_room) {
        const Outcome added = DBCtrl::AddRoomInfo(roomNo, typeId, sex, canUse, place);
        // A failed statement has told its box; only a taken number is told as one.
        if (added.kind == Kind::Taken)
            msgBox(QStringLiteral("编号为[") +
                   (place.building ? roomName(CbxBuilding->currentText(), roomNo)
                                   : TxtRoomNo->text()) +
                   QStringLiteral("]的房间已存在!\r\n添加失败!"));
        else if (added.kind == Kind::Gone)
            gone();
        else if (added.kind == Kind::Refused && !added.told)
            msgBox(added.text);
        // After any failure the dialog stays open with its input, to be corrected and saved again.
        if (!added)
            return;
        msgBox(QStringLiteral("房间信息添加成功!"));
    } else {
        // Taken can come up although the number is fixed, because the building is not: room 512
        // may be moved to a building that has a 512 already. Failures other than Gone and Taken
        // show the store's own text if it has not been told yet, and the general box otherwise.
        const Outcome edited = DBCtrl::EditRoomInfo(m_room, typeId, sex, canUse, place);
        if (edited.kind == Kind::Gone)
            gone();
        else if (edited.kind == Kind::Taken)
            msgBox(QStringLiteral("编号为[%1]的房间已存在!\r\n房间信息设置失败!")
                       .arg(roomName(place.building ? CbxBuilding->currentText() : QString(),
                                     roomNo)));
        else if (!edited && !edited.told && !edited.text.isEmpty())
            msgBox(edited.text);
        else if (!edited)
            msgBox(QStringLiteral("房间信息设置失败,请检查输入!"));
        if (!edited)
            return;
        msgBox(QStringLiteral("房间信息设置成功!"));
    }
    // Reached only on success and after its box is closed; the notices go out before the dialog is
    // accepted.
    held.release();
    accept();
}

void FrmRoomInfo::typeGone()
{
    // Names the type before UpdateRoomClass() clears the combo the name is read from. The refilled
    // combo selects its first type, or none if no types are left.
    msgBox(QStringLiteral("房间类型[%1]已不存在,请重新选择房间类型!")
               .arg(CbxRoomClass->currentText()));
    UpdateRoomClass();
}
