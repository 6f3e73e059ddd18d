/*
 * Shows the buildings in a list beside the fields of the selected one, and adds, edits or deletes
 * a building from those fields. Selecting a row copies it into the fields; a button reads them
 * back, passes them to DBCtrl, tells the outcome and then lists afresh through UpdateBuildingList.
 * That method also serves the first load and changes reported by the subscription. The building's
 * identity travels in a record field that has no column on screen, so rows are matched by it and
 * not by name.
 */
#include "FrmBuildings.h"

#include "common/FindDialog.h"
#include "common/LabelledField.h"
#include "common/ListExport.h"
#include "common/ListPrint.h"
#include "common/MessageBox.h"
#include "common/PrintButtons.h"
#include "common/RecordsetRows.h"
#include "common/ReportView.h"
#include "common/RightControls.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "data/dormitory/Buildings.h"
#include "data/dormitory/RecordOperations.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {

// These texts are both the headings and the keys by which values are looked up in a row, so the
// model, the builder and the look-ups must share them. idColumn is put in the records but not
// among the model's shown columns.
const QString nameColumn = QStringLiteral("楼栋名称");
const QString sexColumn = QStringLiteral("使用性别");
const QString roomsColumn = QStringLiteral("房间数");
const QString noteColumn = QStringLiteral("备注");
const QString idColumn = QStringLiteral("楼栋标识");
// A building of either sex.
const QString eitherSex = QStringLiteral("不限");

// What a record operation came to, when it did not: its box, unless the data store showed one.
void tellFailure(const Outcome &outcome)
{
    // A failure already told gets no second box. Of the rest, Gone has its own wording here, and
    // an outcome without text passes silently.
    if (outcome.told)
        return;
    if (outcome.is(Outcome::Kind::Gone))
        msgBox(QStringLiteral("该楼栋已不存在!"));
    else if (!outcome.text.isEmpty())
        msgBox(outcome.text);
}

} // namespace

FrmBuildings::FrmBuildings()
    : m_changes([this](const DBCtrl::Change &change) { dataChanged(change); })
{
    setObjectName(QStringLiteral("FrmBuildings"));
    setWindowTitle(QStringLiteral("Tarnwick - 楼栋管理"));
    setNoMaximizeFrame(this);

    Frame1 = new QGroupBox(QStringLiteral("楼栋"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *model = new RecordsetModel({{nameColumn, nameColumn, Qt::AlignLeft},
                                      {sexColumn, sexColumn, Qt::AlignHCenter},
                                      {roomsColumn, roomsColumn, Qt::AlignRight},
                                      {noteColumn, noteColumn, Qt::AlignLeft}},
                                     this);
    LstBuildings = new ReportView(model, {1400, 900, 800, 1800}, Frame1);
    LstBuildings->setObjectName(QStringLiteral("LstBuildings"));
    LstBuildings->setAccessibleName(Frame1->title());
    LstBuildings->setMinimumSize(twips(4800), twips(3000));
    ListExport::attach(LstBuildings, QStringLiteral("楼栋名单"));
    ListPrint::attach(LstBuildings, [] {
        return ListPrint::Heading{QStringLiteral("楼栋名单"), QStringLiteral("所有楼栋")};
    });
    LblLstCount = new QLabel(QStringLiteral("楼栋记录数:0"), Frame1);
    LblLstCount->setObjectName(QStringLiteral("LblLstCount"));
    auto *list = new QVBoxLayout(Frame1);
    list->addWidget(LstBuildings);
    list->addWidget(LblLstCount);

    Frame2 = new QGroupBox(QStringLiteral("楼栋信息"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto *fields = new QGridLayout(Frame2);
    TxtName = new QLineEdit(Frame2);
    // Longer names are told as too long, not cut off as they are typed.
    TxtName->setMaxLength(std::numeric_limits<int>::max());
    CbxSex = new QComboBox(Frame2);
    // The entry for either sex must stay first: LstBuildings_Click falls back on index 0 when no
    // row is selected or a row's text isn't in the box.
    CbxSex->addItems({eitherSex, QStringLiteral("男"), QStringLiteral("女")});
    TxtNote = new QLineEdit(Frame2);
    TxtNote->setMaxLength(std::numeric_limits<int>::max());
    Label1 =
        addLabelledField(fields, "Label1", QStringLiteral("楼栋名称:"), TxtName, "TxtName", 0, 0);
    Label2 =
        addLabelledField(fields, "Label2", QStringLiteral("使用性别:"), CbxSex, "CbxSex", 1, 0);
    Label3 = addLabelledField(fields, "Label3", QStringLiteral("备注:"), TxtNote, "TxtNote", 2, 0);
    fields->setRowStretch(3, 1);
    TxtName->setMinimumWidth(twips(2000));

    BtnAdd = plainButton(this, "BtnAdd", QStringLiteral("添加楼栋(&A)"));
    BtnEdit = plainButton(this, "BtnEdit", QStringLiteral("修改楼栋(&E)"));
    BtnDel = plainButton(this, "BtnDel", QStringLiteral("删除楼栋(&D)"));
    BtnReturn = plainButton(this, "BtnReturn", QStringLiteral("返回主菜单(&X)"));
    offerOnlyWith(BtnDel, Rights::Right::DeleteBuildings);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {BtnAdd, BtnEdit, BtnDel})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BtnReturn);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Frame1, 0, 0);
    grid->addWidget(Frame2, 0, 1);
    grid->addLayout(buttons, 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);

    connect(LstBuildings->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { LstBuildings_Click(); });
    connect(BtnAdd, &QPushButton::clicked, this, [this] { BtnAdd_Click(); });
    connect(BtnEdit, &QPushButton::clicked, this, [this] { BtnEdit_Click(); });
    connect(BtnDel, &QPushButton::clicked, this, [this] { BtnDel_Click(); });
    connect(BtnReturn, &QPushButton::clicked, this, [this] { Forms::unload(this); });
    m_find = new FindDialog(LstBuildings, {0, 3}, this); // 楼栋名称, 备注
    setTabChain({LstBuildings, TxtName, CbxSex, TxtNote, BtnAdd, BtnEdit, BtnDel, BtnReturn});
    resize(sizeHint());
}

void FrmBuildings::formLoad()
{
    Forms::leadsBackToMenu(this);
    LstBuildings->rememberIn(QStringLiteral("lists/FrmBuildings/LstBuildings"));
    UpdateBuildingList();
}

void FrmBuildings::showEvent(QShowEvent *event)
{
    Form<QWidget>::showEvent(event);
    centreOnScreen(this);
}

void FrmBuildings::UpdateBuildingList(BuildingId selected)
{
    const Fallible<QList<Buildings::Building>> buildings = Buildings::list();
    // On a failed query the list, the count and the fields keep what they showed before.
    if (!buildings)
        return;
    RecordsetBuilder rows({nameColumn, sexColumn, roomsColumn, noteColumn, idColumn});
    for (const Buildings::Building &b : *buildings) {
        addText(rows, b.name);
        // The store's empty sex is shown as 不限; sexChosen turns 不限 back into an empty text before
        // a building is saved. The two must stay each other's reverse.
        addText(rows, b.sex.isEmpty() ? eitherSex : b.sex);
        rows.addInteger(b.rooms);
        addText(rows, b.note);
        rows.addInteger(b.id.value());
        rows.endRow();
    }
    LstBuildings->rows()->setRows(rows.finish());
    LstBuildings->selectFirstRow();
    // The list may be sorted: the building's row as shown.
    RecordsetModel *shown = LstBuildings->rows();
    // The first row is already selected, so this loop just moves the selection. With no building
    // given it doesn't run, and with one no longer listed it finds nothing; both leave the first
    // row selected.
    for (int row = 0; selected && row < shown->rowCount(); ++row) {
        if (shown->value(row, idColumn).toInt() == selected.value())
            LstBuildings->selectRow(row);
    }
    LblLstCount->setText(QStringLiteral("楼栋记录数:") + QString::number(buildings->size()));
    // Called directly as well as by the selection signal, so that the fields are right even when
    // the refill brings no change of row to signal, as when an empty list stays empty.
    LstBuildings_Click();
}

void FrmBuildings::LstBuildings_Click()
{
    const int row = LstBuildings->selectedRow();
    if (row < 0) {
        TxtName->clear();
        CbxSex->setCurrentIndex(0);
        TxtNote->clear();
        return;
    }
    RecordsetModel *rows = LstBuildings->rows();
    TxtName->setText(rows->value(row, nameColumn).toString());
    // findText gives -1 for a text that isn't in the box; qMax turns that into 0, which is 不限,
    // instead of leaving the box blank.
    CbxSex->setCurrentIndex(qMax(0, CbxSex->findText(rows->value(row, sexColumn).toString())));
    TxtNote->setText(rows->value(row, noteColumn).toString());
}

BuildingId FrmBuildings::selectedBuilding()
{
    const int row = LstBuildings->selectedRow();
    // The user is told here, so callers just test the returned building and leave without a box of
    // their own.
    if (row < 0) {
        msgBox(QStringLiteral("请在左边列表中选择楼栋!"));
        return BuildingId();
    }
    return BuildingId(LstBuildings->rows()->value(row, idColumn).toInt());
}

QString FrmBuildings::sexChosen() const
{
    return CbxSex->currentText() == eitherSex ? QString() : CbxSex->currentText();
}

void FrmBuildings::BtnAdd_Click()
{
    // The trimmed name is kept because it is used three times: to add the building, to tell the
    // success and to find the new record again below.
    const QString name = TxtName->text().trimmed();
    DBCtrl::HeldChanges held;
    const Outcome added = DBCtrl::AddBuilding(name, sexChosen(), TxtNote->text());
    if (!added) {
        tellFailure(added);
        return;
    }
    msgBox(QStringLiteral("楼栋[%1]添加成功!").arg(name));
    // The outcome of adding isn't used for the new building's identity, so it is looked up by
    // name. Both layers are tested, the query's success and whether a record was found; if either
    // is missing, the list selects its first row.
    const Fallible<std::optional<Buildings::Building>> made = Buildings::named(name);
    UpdateBuildingList(made && *made ? (*made)->id : BuildingId());
    held.release(m_changes.id());
}

void FrmBuildings::BtnEdit_Click()
{
    const BuildingId building = selectedBuilding();
    if (!building)
        return;
    // Held from before the store is written until this window has listed afresh. The release then
    // passes the window's own subscription.
    DBCtrl::HeldChanges held;
    const Outcome edited =
        DBCtrl::EditBuilding(building, TxtName->text(), sexChosen(), TxtNote->text());
    if (!edited) {
        tellFailure(edited);
        // The list is refreshed just for a building that is gone. After other failures it is left
        // alone, because a refresh would overwrite what the user typed with the stored values, and
        // the entry could not be corrected and tried again.
        if (edited.is(Outcome::Kind::Gone))
            UpdateBuildingList();
        return;
    }
    msgBox(QStringLiteral("楼栋信息设置成功!"));
    UpdateBuildingList(building);
    held.release(m_changes.id());
}

void FrmBuildings::BtnDel_Click()
{
    const BuildingId building = selectedBuilding();
    if (!building)
        return;
    // Taken from the list and not from TxtName, which may hold an edited text: the question has to
    // name the building that will really be deleted.
    const QString name =
        LstBuildings->rows()->value(LstBuildings->selectedRow(), nameColumn).toString();
    if (!confirmed(QStringLiteral("你确定要删除楼栋[%1]吗?").arg(name),
                   QStringLiteral("警告 - 删除楼栋")))
        return;
    DBCtrl::HeldChanges held;
    const Outcome deleted = DBCtrl::DelBuilding(building);
    if (!deleted)
        tellFailure(deleted);
    // Reached after a failure too, so a building already gone leaves the list. No building is
    // passed, so the first row ends up selected.
    UpdateBuildingList();
    held.release(m_changes.id());
}

void FrmBuildings::dataChanged(const DBCtrl::Change &change)
{
    // Another desk's or window's building or room: the names and the rooms counted afresh.
    if (change.tables & (DBCtrl::Tables(DBCtrl::Table::Buildings) | DBCtrl::Table::Rooms)) {
        // The identity is read before the refill replaces the rows. The row number wouldn't do: if
        // a building is added above row 2, row 2 becomes another building.
        const int row = LstBuildings->selectedRow();
        UpdateBuildingList(row < 0
                               ? BuildingId()
                               : BuildingId(LstBuildings->rows()->value(row, idColumn).toInt()));
    }
}
