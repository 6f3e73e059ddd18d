/*
 * Lets the user choose which rooms get a door card and sends the cards to the preview, the printer
 * or a PDF. The four options lead to cards(), the one place that turns the choice into rooms;
 * countCards uses it for the page count and for enabling the buttons, and the print actions get it
 * as a function. The Opening handed to the constructor is fixed from then on, and formLoad derives
 * the first choice from it.
 */
#include "FrmDoorCards.h"

#include "common/BuildingEntries.h"
#include "common/DoorCardPages.h"
#include "common/PrintButtons.h"
#include "common/ReportPrinting.h"
#include "common/WindowStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

FrmDoorCards::FrmDoorCards(Opening opening) : m_opening(std::move(opening))
{
    setObjectName(QStringLiteral("FrmDoorCards"));
    setWindowTitle(QStringLiteral("Tarnwick - 打印门牌"));
    setFixedDialogFrame(this);

    Frame1 = new QGroupBox(QStringLiteral("打印哪些房间的门牌"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    OptSelected =
        new QRadioButton(QStringLiteral("选中的房间 %1(&S)").arg(m_opening.selectedName), Frame1);
    OptSelected->setObjectName(QStringLiteral("OptSelected"));
    OptListed = new QRadioButton(
        QStringLiteral("房间列表中的房间(%1 个)(&L)").arg(m_opening.listed.size()), Frame1);
    OptListed->setObjectName(QStringLiteral("OptListed"));
    OptBuilding = new QRadioButton(QStringLiteral("整栋楼(&B):"), Frame1);
    OptBuilding->setObjectName(QStringLiteral("OptBuilding"));
    CbxBuilding = new QComboBox(Frame1);
    CbxBuilding->setObjectName(QStringLiteral("CbxBuilding"));
    CbxBuilding->setAccessibleName(QStringLiteral("整栋楼"));
    OptAll = new QRadioButton(QStringLiteral("所有房间(&A)"), Frame1);
    OptAll->setObjectName(QStringLiteral("OptAll"));
    auto *choice = new QGridLayout(Frame1);
    choice->addWidget(OptSelected, 0, 0, 1, 2);
    choice->addWidget(OptListed, 1, 0, 1, 2);
    choice->addWidget(OptBuilding, 2, 0);
    choice->addWidget(CbxBuilding, 2, 1);
    choice->addWidget(OptAll, 3, 0, 1, 2);
    LblCount = new QLabel(this);
    LblCount->setObjectName(QStringLiteral("LblCount"));

    const PrintButtons printing = addPrintButtonsWithClose(this);
    BtnPreview = printing.preview;
    BtnPrint = printing.print;
    BtnPdf = printing.pdf;
    BtnClose = printing.back;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(LblCount);
    layout->addLayout(printing.row);

    // A change of option fires toggled twice, for the one going off and the one going on; counting
    // only for the latter reads the cards once.
    for (QRadioButton *option : {OptSelected, OptListed, OptBuilding, OptAll})
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                countCards();
        });
    connect(CbxBuilding, &QComboBox::activated, this, [this] {
        OptBuilding->setChecked(true);
        // Needed when OptBuilding was checked already: setChecked then changes nothing and toggled
        // stays silent.
        countCards();
    });
    // Passed on as a function, so the rooms are those chosen at the moment it is called.
    const auto cardsNow = [this] { return cards(); };
    connect(BtnPreview, &QPushButton::clicked, this,
            [this, cardsNow] { ReportPrinting::previewCards(this, title(), cardsNow); });
    connect(BtnPrint, &QPushButton::clicked, this,
            [this, cardsNow] { ReportPrinting::printCards(this, cardsNow); });
    connect(BtnPdf, &QPushButton::clicked, this,
            [this, cardsNow] { ReportPrinting::saveCardsAsPdf(this, title(), cardsNow); });
    connect(BtnClose, &QPushButton::clicked, this, [this] { close(); });
    setTabChain({OptSelected, CbxBuilding, BtnPreview, BtnPrint, BtnPdf, BtnClose});
    setFixedSize(sizeHint());
}

void FrmDoorCards::formLoad()
{
    BuildingEntries::fill(CbxBuilding, BuildingEntries::Kind::Choice, m_opening.building);
    // Options without rooms behind them are disabled, which is what lets cards() use the selected
    // room and the list without testing them.
    OptSelected->setEnabled(bool(m_opening.selected));
    OptListed->setEnabled(!m_opening.listed.isEmpty());
    // The selected room's card first, else every room's.
    (m_opening.selected ? OptSelected : OptAll)->setChecked(true);
    countCards();
}

void FrmDoorCards::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOver(this, QApplication::activeWindow());
}

Fallible<QList<DoorCards::Card>> FrmDoorCards::cards() const
{
    // Named rooms go with an empty filter. Otherwise the filter decides: one building, or, left as
    // it is, every room.
    if (OptSelected->isChecked())
        return DoorCards::cards({}, {m_opening.selected});
    if (OptListed->isChecked())
        return DoorCards::cards({}, m_opening.listed);
    Rooms::Filter filter;
    if (OptBuilding->isChecked())
        filter.buildings = {BuildingEntries::chosen(CbxBuilding)};
    return DoorCards::cards(filter);
}

QString FrmDoorCards::title() const
{
    return OptBuilding->isChecked() ? QStringLiteral("门牌-") + CbxBuilding->currentText()
                                    : QStringLiteral("门牌");
}

void FrmDoorCards::countCards()
{
    const Fallible<QList<DoorCards::Card>> read = cards();
    // A failed read counts as no cards and so disables the three buttons.
    const qsizetype count = read ? read->size() : 0;
    // Pages are rounded up: at 6 a page, 13 cards give (13 + 5) / 6 = 3 pages, 12 give 2, and 0
    // give 0.
    LblCount->setText(
        QStringLiteral("共 %1 张门牌,每页 %2 张,共 %3 页。")
            .arg(count)
            .arg(DoorCardPages::cardsPerPage)
            .arg((count + DoorCardPages::cardsPerPage - 1) / DoorCardPages::cardsPerPage));
    for (QPushButton *b : {BtnPreview, BtnPrint, BtnPdf})
        b->setEnabled(count > 0);
}
