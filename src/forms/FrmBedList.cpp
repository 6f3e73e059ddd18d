/*
 * Builds a dialog that lists the beds of one chosen building and counts the free ones. The
 * constructor lays out and connects the controls, formLoad fills the building box and runs the
 * first query, and UpdateBedList refills the list from then on: when the user picks another
 * building, or when a change in the store touches the tables the list draws on. The building given
 * at construction is just the first choice offered; each query reads the box itself.
 */
#include "FrmBedList.h"

#include "common/BuildingEntries.h"
#include "common/FindDialog.h"
#include "common/ListExport.h"
#include "common/ListPrint.h"
#include "common/PrintButtons.h"
#include "common/RecordsetRows.h"
#include "common/ReportView.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "data/dormitory/DoorCards.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The columns of DoorCards::bedList, in its order.
const QStringList columns = {QStringLiteral("楼层"), QStringLiteral("房间"),
                             QStringLiteral("床位"), QStringLiteral("学号"),
                             QStringLiteral("姓名"), QStringLiteral("性别"),
                             QStringLiteral("班级"), QStringLiteral("学籍号")};

} // namespace

FrmBedList::FrmBedList(BuildingId building)
    : m_building(building), m_changes([this](const DBCtrl::Change &change) {
          using DBCtrl::Table;
          if (change.tables & (Table::Students | Table::Rooms | Table::Types | Table::Buildings))
              UpdateBedList();
      })
{
    setObjectName(QStringLiteral("FrmBedList"));
    setWindowTitle(QStringLiteral("Tarnwick - 床位表"));
    setNoMaximizeFrame(this);

    LblBuilding = new QLabel(QStringLiteral("楼栋(&B):"), this);
    LblBuilding->setObjectName(QStringLiteral("LblBuilding"));
    CbxBuilding = new QComboBox(this);
    CbxBuilding->setObjectName(QStringLiteral("CbxBuilding"));
    CbxBuilding->setAccessibleName(QStringLiteral("楼栋"));
    CbxBuilding->setMinimumWidth(twips(2000));
    LblBuilding->setBuddy(CbxBuilding);
    auto *top = new QHBoxLayout;
    top->addWidget(LblBuilding);
    top->addWidget(CbxBuilding);
    top->addStretch();

    QList<RecordsetModel::Column> shown;
    // The size is read before the append, so it is the index of the column being added: 学号 is
    // index 3 and centred, 姓名 is index 4 and the first one aligned left.
    for (const QString &column : columns)
        shown.append({column, column, shown.size() >= 4 ? Qt::AlignLeft : Qt::AlignHCenter});
    LstBeds = new ReportView(new RecordsetModel(shown, this),
                             {600, 900, 600, 900, 1200, 600, 1600, 1800}, this);
    LstBeds->setObjectName(QStringLiteral("LstBeds"));
    LstBeds->setAccessibleName(QStringLiteral("床位表"));
    LstBeds->setMinimumSize(twips(8400), twips(4500));
    ListExport::attach(LstBeds, QStringLiteral("床位表"));
    ListPrint::attach(LstBeds, [this] {
        return ListPrint::Heading{QStringLiteral("床位表"),
                                  QStringLiteral("%1,按楼层").arg(CbxBuilding->currentText())};
    });
    LblCount = new QLabel(this);
    LblCount->setObjectName(QStringLiteral("LblCount"));
    BtnClose = plainButton(this, "BtnClose", QStringLiteral("关闭(&X)"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(LblCount, 1);
    bottom->addWidget(BtnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(LstBeds, 1);
    layout->addLayout(bottom);

    // activated comes from the user's choice and not from code filling the box, so formLoad has to
    // ask for the first list itself.
    connect(CbxBuilding, &QComboBox::activated, this, [this] { UpdateBedList(); });
    connect(BtnClose, &QPushButton::clicked, this, [this] { close(); });
    m_find = new FindDialog(LstBeds, {1, 3, 4, 6, 7}, this); // 房间, 学号, 姓名, 班级, 学籍号
    setTabChain({CbxBuilding, LstBeds, BtnClose});
    resize(sizeHint());
}

void FrmBedList::formLoad()
{
    LstBeds->rememberIn(QStringLiteral("lists/FrmBedList/LstBeds"));
    BuildingEntries::fill(CbxBuilding, BuildingEntries::Kind::Choice, m_building);
    UpdateBedList();
}

void FrmBedList::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOver(this, QApplication::activeWindow());
}

void FrmBedList::UpdateBedList()
{
    // An empty box has index -1: there is no building to ask for, and the list stays as it is.
    if (CbxBuilding->currentIndex() < 0)
        return;
    // When the query fails, the method leaves before touching the list, so the earlier rows and
    // their count stay together on screen.
    const Fallible<TextTable> beds = DoorCards::bedList(BuildingEntries::chosen(CbxBuilding));
    if (!beds)
        return;
    LstBeds->rows()->setRows(recordsetOf(*beds));
    LstBeds->selectFirstRow();
    qsizetype free = 0;
    // A bed counts as free when the name column holds the free text and the student number is
    // empty. The second test keeps out a student whose name happens to equal that text.
    for (const QStringList &row : beds->rows)
        free += row.value(4) == DoorCards::freeText && row.value(3).isEmpty() ? 1 : 0;
    LblCount->setText(QStringLiteral("床位数:%1,空床位:%2").arg(beds->rows.size()).arg(free));
}
