#pragma once

#include "common/Forms.h"
#include "data/base/BuildingId.h"
#include "data/store/DBCtrl.h"

#include <QWidget>

class FindDialog;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ReportView;

// The register of buildings (楼栋管理…): each with its sex, if the whole building is of one,
// its note and how many rooms it has; adding, editing and deleting them (deleting one that
// still has rooms is refused). Closing it goes back to the main menu.
class FrmBuildings : public Form<QWidget>
{
public:
    FrmBuildings();

    void formLoad() override;

    // Lists the buildings afresh, the one given selected (else the first).
    void UpdateBuildingList(BuildingId selected = BuildingId());

    QGroupBox *Frame1, *Frame2;
    ReportView *LstBuildings;
    QLabel *LblLstCount, *Label1, *Label2, *Label3;
    QLineEdit *TxtName, *TxtNote;
    QComboBox *CbxSex;
    QPushButton *BtnAdd, *BtnEdit, *BtnDel, *BtnReturn;

    // Ctrl+F: finds buildings by name.
    FindDialog *findDialog() const { return m_find; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LstBuildings_Click();
    void BtnAdd_Click();
    void BtnEdit_Click();
    void BtnDel_Click();
    // The selected building; says so and gives none when no building is selected.
    BuildingId selectedBuilding();
    QString sexChosen() const;
    void dataChanged(const DBCtrl::Change &change);

    FindDialog *m_find;
    DBCtrl::Subscription m_changes;
};
