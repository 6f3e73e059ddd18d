#pragma once

#include "common/Forms.h"
#include "data/base/BuildingId.h"
#include "data/base/RoomId.h"
#include "data/dormitory/DoorCards.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// 打印门牌…: a card for each room's door (building, room, type, each bed with its student), six
// to an A4 page, for the room selected in the room manager, the rooms it lists (of a type, a
// building, a floor), a whole building or every room; to the printer, the preview or a PDF.
class FrmDoorCards : public Form<QDialog>
{
public:
    struct Opening
    {
        RoomId selected;      // the room selected in the list; none while it is empty
        QString selectedName; // as the user reads it
        QList<RoomId> listed; // the rooms the list shows
        BuildingId building;  // the building the list shows, offered first
    };
    explicit FrmDoorCards(Opening opening = {});

    void formLoad() override;

    // The cards of the rooms as chosen now.
    Fallible<QList<DoorCards::Card>> cards() const;

    QGroupBox *Frame1;
    QRadioButton *OptSelected, *OptListed, *OptBuilding, *OptAll;
    QComboBox *CbxBuilding;
    QLabel *LblCount;
    QPushButton *BtnPreview, *BtnPrint, *BtnPdf, *BtnClose;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void countCards();
    QString title() const;

    const Opening m_opening;
};
