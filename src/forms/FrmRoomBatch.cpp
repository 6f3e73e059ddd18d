/*
 * Turns either typed number ranges or the rows of a sheet into a plan of rooms, lists it room by
 * room, and adds the rooms when the user confirms. A change to the ranges, building, type, sex or
 * state runs UpdatePreview(), which empties the list, disables the OK button and asks RoomBatch
 * for a plan; showPlan() enables the button again when the plan has no problem. m_sheetRooms
 * decides the source: while it is set the sheet's rows count, otherwise the ranges with the type,
 * sex and state chosen. BtnOK_Click() builds its rooms from the same state again and does not
 * reuse the plan shown.
 */
#include "FrmRoomBatch.h"

#include "common/BuildingEntries.h"
#include "common/BusyCursor.h"
#include "common/DialogButtons.h"
#include "common/LabelledField.h"
#include "common/MessageBox.h"
#include "common/SaveFileDialog.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "data/base/RoomNames.h"
#include "data/dormitory/RoomTypes.h"
#include "data/store/DBCtrl.h"
#include "sheets/RoomSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

FrmRoomBatch::FrmRoomBatch(BuildingId building) : m_building(building)
{
    setObjectName(QStringLiteral("FrmRoomBatch"));
    setWindowTitle(QStringLiteral("Tarnwick - 批量添加房间"));
    setFixedDialogFrame(this);

    auto *grid = new QGridLayout;
    CbxBuilding = new QComboBox(this);
    LblBuilding = addLabelledField(grid, "LblBuilding", QStringLiteral("楼栋(&B):"), CbxBuilding,
                                   "CbxBuilding", 0, 0);
    CbxBuilding->setAccessibleName(QStringLiteral("楼栋"));
    TxtRanges = new QLineEdit(this);
    TxtRanges->setPlaceholderText(QStringLiteral("例如 101-130, 201-230"));
    CbxRoomClass = new QComboBox(this);
    CbxSex = new QComboBox(this);
    CbxSex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    ChkCanUse = new QCheckBox(QStringLiteral("可否入住(&U)"), this);
    ChkCanUse->setObjectName(QStringLiteral("ChkCanUse"));
    ChkCanUse->setChecked(true);
    addLabelledField(grid, "Label1", QStringLiteral("房间编号(&N):"), TxtRanges, "TxtRanges", 1, 0);
    addLabelledField(grid, "Label2", QStringLiteral("房间类型(&T):"), CbxRoomClass, "CbxRoomClass",
                     2, 0);
    addLabelledField(grid, "Label3", QStringLiteral("使用性别(&X):"), CbxSex, "CbxSex", 3, 0);
    grid->addWidget(ChkCanUse, 3, 2);
    // The accessible names without the access keys.
    TxtRanges->setAccessibleName(QStringLiteral("房间编号"));
    CbxRoomClass->setAccessibleName(QStringLiteral("房间类型"));
    CbxSex->setAccessibleName(QStringLiteral("使用性别"));

    LstPreview = new QTreeWidget(this);
    LstPreview->setObjectName(QStringLiteral("LstPreview"));
    LstPreview->setAccessibleName(QStringLiteral("要添加的房间"));
    LstPreview->setHeaderLabels(
        {QStringLiteral("房间编号"), QStringLiteral("房间"), QStringLiteral("问题")});
    LstPreview->setRootIsDecorated(false);
    LstPreview->setUniformRowHeights(true);
    LstPreview->header()->resizeSection(0, twips(1200));
    LstPreview->header()->resizeSection(1, twips(2600));
    LstPreview->setMinimumSize(twips(7600), twips(3600));
    LblSummary = new QLabel(this);
    LblSummary->setObjectName(QStringLiteral("LblSummary"));
    LblSummary->setWordWrap(true);

    QHBoxLayout *buttons = okCancelRow(this, QStringLiteral("添加(&O)"), QStringLiteral("取消(&C)"),
                                       &BtnOK, &BtnCancel);
    BtnSheet = new QPushButton(QStringLiteral("从电子表格读入(&F)…"), this);
    BtnSheet->setObjectName(QStringLiteral("BtnSheet"));
    // Push buttons in a QDialog are auto-default, so Enter would press this one while it has the
    // focus and open the file picker.
    BtnSheet->setAutoDefault(false);
    buttons->insertWidget(0, BtnSheet);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(LstPreview, 1);
    layout->addWidget(LblSummary);
    layout->addLayout(buttons);

    // textEdited comes from the user's typing alone, not from setText() or clear(), so text set by
    // code leaves a sheet in place.
    connect(TxtRanges, &QLineEdit::textEdited, this, [this] {
        // Ranges typed take the place of a sheet read.
        m_sheetRooms.reset();
        UpdatePreview();
    });
    connect(TxtRanges, &QLineEdit::textChanged, this, [this] { UpdatePreview(); });
    connect(BtnSheet, &QPushButton::clicked, this, [this] {
        const QString file = SaveFileDialog::askForExisting(
            this, QStringLiteral("选择房间表"), "OpenRoomSheet",
            {QStringLiteral("电子表格 (*.xlsx *.xls *.csv)"), QStringLiteral("所有文件 (*)")},
            QDir::homePath());
        // An empty name leaves the rooms and the preview as they are.
        if (!file.isEmpty())
            openSheet(file);
    });
    connect(CbxBuilding, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
    connect(CbxRoomClass, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
    connect(CbxSex, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
    connect(ChkCanUse, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOK_Click(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { close(); });
}

void FrmRoomBatch::formLoad()
{
    // An office without buildings adds rooms of none, as before it had any.
    BuildingEntries::fill(CbxBuilding, BuildingEntries::Kind::Place, m_building);
    // With a single entry there is nothing to choose, so the combo and its label go together.
    // Hidden or not, the combo is still what request() and sheetRooms() read the building from.
    const bool buildings = CbxBuilding->count() > 1;
    CbxBuilding->setVisible(buildings);
    LblBuilding->setVisible(buildings);
    const Fallible<QList<RoomTypes::RoomType>> types = RoomTypes::list();
    // If the types cannot be read the combo stays empty, and request() then refuses for want of a
    // type.
    if (types) {
        for (const RoomTypes::RoomType &type : *types) {
            CbxRoomClass->addItem(type.name, type.id);
            // A room carries its type's id only, and a sheet's rooms may be of other types than
            // the one selected, so describe() needs the names by id.
            m_typeNames.insert(type.id, type.name);
        }
    }
    // Adding the first type has already set off a preview through currentIndexChanged. This one
    // runs when all names are known, and also when there were no types to add.
    UpdatePreview();
}

void FrmRoomBatch::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOver(this, QApplication::activeWindow());
}

// Checks the type first, then the ranges, and writes *request only when both hold. The preview and
// the adding both read the controls through here, so they judge the input by the same rules.
bool FrmRoomBatch::request(RoomBatch::Request *request, QString *why) const
{
    if (CbxRoomClass->currentIndex() < 0) {
        *why = QStringLiteral("还没有房间类型:请先添加宿舍类型。");
        return false;
    }
    const Fallible<QList<RoomBatch::Range>> ranges = RoomBatch::readRanges(TxtRanges->text());
    if (!ranges) {
        *why = ranges.outcome.text + QStringLiteral("。");
        return false;
    }
    *request = {*ranges, qint16(CbxRoomClass->currentData().toInt()), CbxSex->currentText(),
                ChkCanUse->isChecked(), BuildingEntries::chosen(CbxBuilding)};
    return true;
}

void FrmRoomBatch::openSheet(const QString &path)
{
    Fallible<RoomSheet::Sheet> sheet;
    {
        // Lives for the read alone, so it is gone before a message box can open.
        const BusyCursor busy;
        sheet = RoomSheet::read(path);
    }
    if (!sheet) {
        msgBox(sheet.outcome.text);
        return;
    }
    // Replaced only after a successful read: a sheet that fails leaves the earlier rooms standing.
    // The two members belong together, as m_sheetUnnamed holds indexes into this list.
    m_sheetRooms = sheet->rooms;
    m_sheetUnnamed = sheet->unnamed;
    {
        // Unblocked, clear() would emit textChanged and build a preview that the call below builds
        // anyway.
        const QSignalBlocker quiet(TxtRanges);
        TxtRanges->clear();
    }
    UpdatePreview();
}

QList<RoomBatch::Room> FrmRoomBatch::sheetRooms() const
{
    // Works on a copy, so the rows without a building stay so in m_sheetRooms and follow the combo
    // each time it changes. Call this only while m_sheetRooms is set: typing ranges drops the
    // rooms but not the indexes, which would point past the end of an empty list.
    QList<RoomBatch::Room> rooms = m_sheetRooms.value_or(QList<RoomBatch::Room>());
    for (const qsizetype i : m_sheetUnnamed)
        rooms[i].building = BuildingEntries::chosen(CbxBuilding);
    return rooms;
}

QString FrmRoomBatch::describe(const RoomBatch::Room &room) const
{
    // For an open room for 男 of a type named 四人间 this gives "四人间,男生使用,可以入住". A type id that
    // formLoad() did not list shows as "?".
    return QStringLiteral("%1,%2生使用,%3")
        .arg(m_typeNames.value(room.type, QStringLiteral("?")), room.sex,
             room.open ? QStringLiteral("可以入住") : QStringLiteral("不能入住"));
}

void FrmRoomBatch::showPlan(const RoomBatch::Plan &plan, const QString &fine)
{
    // A room in a building by its building and number, as the room manager names it.
    const auto placeOf = [this](const RoomBatch::Entry &entry) {
        // findData() gives -1 for a building that is not in the combo; the room then shows its
        // bare number. So does a number that does not fit 16 bits, as roomName() is handed a
        // qint16: 40000 would turn into -25536, which the comparison catches.
        const int index = CbxBuilding->findData(int(entry.room.building.value()));
        return entry.room.building && index >= 0 && entry.number == qint16(entry.number)
                   ? roomName(CbxBuilding->itemText(index), qint16(entry.number))
                   : QString::number(entry.number);
    };
    QList<QTreeWidgetItem *> items;
    items.reserve(plan.rooms.size());
    for (const RoomBatch::Entry &entry : plan.rooms) {
        // The row is put before a problem only, to help the user find it in the sheet; a room with
        // no sheet row gets no prefix.
        const QString where = entry.room.sheetRow > 0
                                  ? QStringLiteral("第 %1 行:").arg(entry.room.sheetRow)
                                  : QString();
        items.append(new QTreeWidgetItem(
            {placeOf(entry), describe(entry.room),
             entry.problem.isEmpty() ? QStringLiteral("可以添加") : where + entry.problem}));
    }
    // One insertion for the whole list. The tree owns the items from here on, and the clear() in
    // UpdatePreview() deletes them.
    LstPreview->addTopLevelItems(items);
    // One bad room holds back the whole batch: with 30 rooms and 2 problems the button stays
    // disabled, as UpdatePreview() left it, and none of the other 28 can be added alone.
    if (plan.problems > 0) {
        LblSummary->setText(QStringLiteral("共 %1 个房间,其中 %2 个有问题:改正后才能添加。")
                                .arg(plan.rooms.size())
                                .arg(plan.problems));
        return;
    }
    LblSummary->setText(fine);
    BtnOK->setEnabled(true);
}

void FrmRoomBatch::UpdatePreview()
{
    // Emptied and disabled before anything is worked out, so that each early return below leaves
    // nothing to confirm.
    LstPreview->clear();
    BtnOK->setEnabled(false);
    // A sheet's rows say each room's type, sex and state.
    for (QWidget *control : {static_cast<QWidget *>(CbxRoomClass), static_cast<QWidget *>(CbxSex),
                             static_cast<QWidget *>(ChkCanUse)})
        control->setEnabled(!m_sheetRooms);
    if (m_sheetRooms) {
        const Fallible<RoomBatch::Plan> plan = RoomBatch::preview(sheetRooms());
        if (!plan)
            return;
        // A problem of the request as a whole goes to the label, without a list; problems of
        // single rooms are shown in their rows by showPlan().
        if (!plan->requestProblem.isEmpty()) {
            LblSummary->setText(plan->requestProblem + QStringLiteral("。"));
            return;
        }
        showPlan(*plan, QStringLiteral("将添加表中的 %1 个房间。").arg(plan->rooms.size()));
        return;
    }
    RoomBatch::Request wanted;
    QString why;
    // While the range field is blank the user gets a hint on what to enter, whatever the reason
    // for the refusal was.
    if (!request(&wanted, &why)) {
        LblSummary->setText(TxtRanges->text().trimmed().isEmpty()
                                ? QStringLiteral("输入每层的房间编号范围,例如 101-130, 201-230;"
                                                 "或从电子表格读入。")
                                : why);
        return;
    }
    const Fallible<RoomBatch::Plan> plan = RoomBatch::preview(wanted);
    if (!plan)
        return;
    if (!plan->requestProblem.isEmpty()) {
        LblSummary->setText(plan->requestProblem + QStringLiteral("。"));
        return;
    }
    // The room passed to describe() is made up to word the type, sex and state; its number 0 is
    // not shown.
    showPlan(*plan, QStringLiteral("将添加 %1 个房间(%2)。")
                        .arg(plan->rooms.size())
                        .arg(describe({0, wanted.type, wanted.sex, wanted.open})));
}

void FrmRoomBatch::BtnOK_Click()
{
    // Keeps the change notices back until release(), so that windows listing rooms do not refresh
    // before the success box is closed.
    DBCtrl::HeldChanges held;
    Fallible<int> added;
    // The data may have changed since the preview was drawn, so a plan without problems can still
    // be refused here.
    if (m_sheetRooms) {
        added = RoomBatch::add(sheetRooms());
    } else {
        RoomBatch::Request wanted;
        QString why;
        if (!request(&wanted, &why)) {
            msgBox(why);
            return;
        }
        added = RoomBatch::add(wanted);
    }
    // A refusal brings its own reason, and a failure already told gets no second box. The dialog
    // stays open with its input, and the new preview marks the rooms as they stand now.
    if (!added) {
        if (added.outcome.is(Outcome::Kind::Refused))
            msgBox(added.outcome.text + QStringLiteral(",没有添加任何房间。"));
        else if (!added.outcome.told)
            msgBox(QStringLiteral("批量添加房间失败,没有添加任何房间。"));
        UpdatePreview();
        return;
    }
    msgBox(QStringLiteral("已添加 %1 个房间。").arg(*added));
    held.release();
    accept();
}
