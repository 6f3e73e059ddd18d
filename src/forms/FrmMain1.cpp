/*
 * Adds an exit button to the student list inherited from StudentListWindow and arranges the query
 * frame above the list, leaving the lookup itself to the base class.
 */
#include "FrmMain1.h"

#include "common/MessageBox.h"
#include "common/ReportView.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

FrmMain1::FrmMain1()
{
    setObjectName(QStringLiteral("FrmMain1"));
    setWindowTitle(QStringLiteral("Tarnwick "));

    CbxList->setFixedWidth(qMax(twips(1815), CbxList->sizeHint().width()));
    BtnCancel = new QPushButton(QStringLiteral("退出系统(&X)"), Frame3);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setMinimumSize(QSize(twips(1335), twips(375)).expandedTo(BtnCancel->sizeHint()));
    // The cast is unchecked: it relies on the base class having given Frame3 a QHBoxLayout, and
    // must change along with that layout.
    auto *query = static_cast<QHBoxLayout *>(Frame3->layout());
    // The stretch takes the spare width, which pushes the button to the right end of the row.
    query->addStretch();
    query->addWidget(BtnCancel);
    Frame3->setMinimumHeight(twips(1335));
    Frame2->setMinimumHeight(twips(6495));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame3);
    layout->addWidget(Frame2, 1);
    for (QGroupBox *frame : {Frame3, Frame2})
        frame->setMinimumWidth(twips(9855));
    // The exit button ends the query frame's row, above the list.
    setTabChain({OptNo, OptClass, CbxList, CbxBuilding, BtnCancel, LstStuInfo});

    // Back to the main menu; this window stays open.
    connect(BtnCancel, &QPushButton::clicked, this, [] { Forms::showMainMenu(); });

    resize(QSize(twips(10095), twips(8670)).expandedTo(sizeHint()));
}

void FrmMain1::openSelected()
{
    openStudent(true);
}
