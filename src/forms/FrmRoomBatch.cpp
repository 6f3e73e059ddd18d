#include "FrmRoomBatch.h"

#include "common/DialogButtons.h"
#include "common/LabelledField.h"
#include "common/MessageBox.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "data/dormitory/RoomTypes.h"
#include "data/store/DBCtrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

FrmRoomBatch::FrmRoomBatch()
{
    setObjectName(QStringLiteral("FrmRoomBatch"));
    setWindowTitle(QStringLiteral("Tarnwick - 批量添加房间"));
    setFixedDialogFrame(this);

    auto *grid = new QGridLayout;
    TxtRanges = new QLineEdit(this);
    TxtRanges->setPlaceholderText(QStringLiteral("例如 101-130, 201-230"));
    CbxRoomClass = new QComboBox(this);
    CbxSex = new QComboBox(this);
    CbxSex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    ChkCanUse = new QCheckBox(QStringLiteral("可否入住(&U)"), this);
    ChkCanUse->setObjectName(QStringLiteral("ChkCanUse"));
    ChkCanUse->setChecked(true);
    addLabelledField(grid, "Label1", QStringLiteral("房间编号(&N):"), TxtRanges, "TxtRanges", 0, 0);
    addLabelledField(grid, "Label2", QStringLiteral("房间类型(&T):"), CbxRoomClass, "CbxRoomClass",
                     1, 0);
    addLabelledField(grid, "Label3", QStringLiteral("使用性别(&X):"), CbxSex, "CbxSex", 2, 0);
    grid->addWidget(ChkCanUse, 2, 2);
    // The accessible names without the access keys.
    TxtRanges->setAccessibleName(QStringLiteral("房间编号"));
    CbxRoomClass->setAccessibleName(QStringLiteral("房间类型"));
    CbxSex->setAccessibleName(QStringLiteral("使用性别"));

    LstPreview = new QTreeWidget(this);
    LstPreview->setObjectName(QStringLiteral("LstPreview"));
    LstPreview->setAccessibleName(QStringLiteral("要添加的房间"));
    LstPreview->setHeaderLabels({QStringLiteral("房间编号"), QStringLiteral("问题")});
    LstPreview->setRootIsDecorated(false);
    LstPreview->setUniformRowHeights(true);
    LstPreview->header()->resizeSection(0, twips(1200));
    LstPreview->setMinimumSize(twips(5200), twips(3600));
    LblSummary = new QLabel(this);
    LblSummary->setObjectName(QStringLiteral("LblSummary"));
    LblSummary->setWordWrap(true);

    QHBoxLayout *buttons = okCancelRow(this, QStringLiteral("添加(&O)"), QStringLiteral("取消(&C)"),
                                       &BtnOK, &BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(LstPreview, 1);
    layout->addWidget(LblSummary);
    layout->addLayout(buttons);

    connect(TxtRanges, &QLineEdit::textChanged, this, [this] { UpdatePreview(); });
    connect(CbxRoomClass, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
    connect(CbxSex, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
    connect(ChkCanUse, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOK_Click(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { close(); });
}

void FrmRoomBatch::formLoad()
{
    const Fallible<QList<RoomTypes::RoomType>> types = RoomTypes::list();
    if (types) {
        for (const RoomTypes::RoomType &type : *types)
            CbxRoomClass->addItem(type.name, type.id);
    }
    UpdatePreview();
}

void FrmRoomBatch::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOver(this, QApplication::activeWindow());
}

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
                ChkCanUse->isChecked()};
    return true;
}

void FrmRoomBatch::UpdatePreview()
{
    LstPreview->clear();
    BtnOK->setEnabled(false);
    RoomBatch::Request wanted;
    QString why;
    if (!request(&wanted, &why)) {
        LblSummary->setText(TxtRanges->text().trimmed().isEmpty()
                                ? QStringLiteral("输入每层的房间编号范围,例如 101-130, 201-230。")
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
    QList<QTreeWidgetItem *> items;
    items.reserve(plan->rooms.size());
    for (const RoomBatch::Entry &entry : plan->rooms)
        items.append(new QTreeWidgetItem(
            {QString::number(entry.number),
             entry.problem.isEmpty() ? QStringLiteral("可以添加") : entry.problem}));
    LstPreview->addTopLevelItems(items);
    if (plan->problems > 0) {
        LblSummary->setText(QStringLiteral("共 %1 个房间,其中 %2 个有问题:改正范围后才能添加。")
                                .arg(plan->rooms.size())
                                .arg(plan->problems));
        return;
    }
    LblSummary->setText(
        QStringLiteral("将添加 %1 个房间(%2,%3生使用,%4)。")
            .arg(plan->rooms.size())
            .arg(CbxRoomClass->currentText(), CbxSex->currentText(),
                 ChkCanUse->isChecked() ? QStringLiteral("可以入住") : QStringLiteral("不能入住")));
    BtnOK->setEnabled(true);
}

void FrmRoomBatch::BtnOK_Click()
{
    RoomBatch::Request wanted;
    QString why;
    if (!request(&wanted, &why)) {
        msgBox(why);
        return;
    }
    DBCtrl::HeldChanges held;
    const Fallible<int> added = RoomBatch::add(wanted);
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
