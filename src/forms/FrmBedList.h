#pragma once

#include "common/Forms.h"
#include "data/base/BuildingId.h"
#include "data/store/DBCtrl.h"

#include <QDialog>

class FindDialog;
class QComboBox;
class QLabel;
class QPushButton;
class ReportView;

// A building's bed list (床位表): who is in which bed, floor by floor, room by room, the free
// beds as 空; found in, sorted, exported and printed as every list.
class FrmBedList : public Form<QDialog>
{
public:
    explicit FrmBedList(BuildingId building = {});

    void formLoad() override;
    // Lists the beds of the building chosen.
    void UpdateBedList();

    QLabel *LblBuilding, *LblCount;
    QComboBox *CbxBuilding;
    ReportView *LstBeds;
    QPushButton *BtnClose;

    // Ctrl+F: finds beds by room, student number, name or class.
    FindDialog *findDialog() const { return m_find; }

protected:
    void reject() override { close(); }
    void showEvent(QShowEvent *event) override;

private:
    const BuildingId m_building;
    FindDialog *m_find;
    DBCtrl::Subscription m_changes;
};
