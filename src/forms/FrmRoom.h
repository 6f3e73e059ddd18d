#pragma once

#include "common/Forms.h"
#include "common/ReportDocument.h"
#include "data/base/BuildingId.h"
#include "data/base/RoomId.h"
#include "data/store/DBCtrl.h"

#include <QDialog>

#include <optional>

class FindDialog;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class ReportView;

// The room manager: rooms, all or of one type, building and floor; adding, editing and deleting
// rooms and types; the beds of the selected room, who is in which.
class FrmRoom : public Form<QDialog>
{
public:
    FrmRoom();

    void formLoad() override;

    // Rebuilds the type filter and selects "所有房间", which lists all rooms.
    void UpdateRoomClass();
    // Lists the rooms of the type of that name; all rooms for an absent or blank name. Only
    // those of the building and floor chosen.
    void UpdateRoomList(const QString &ClassName = QString());
    // Rebuilds the building filter (and the floors), the building chosen kept where it is there.
    void UpdateBuildings();

    QGroupBox *Frame1, *Frame2, *Frame3, *Frame4, *FrameBeds;
    QPushButton *BtnRoomAdd, *BtnRoomEdit, *BtnRoomDel, *BtnClassAdd, *BtnClassEdit, *BtnClassDel;
    QPushButton *BtnRoomBatch; // 批量添加房间…
    QComboBox *CbxRoomClass, *CbxBuilding, *CbxFloor;
    QLabel *LblBuilding, *LblFloor;
    ReportView *LstRoom, *LstBeds;
    QLabel *LblLstCount, *LblBeds;
    // Door cards of the rooms chosen (several with Shift, Ctrl) or of a building; a building's
    // bed list.
    QPushButton *BtnDoorCards, *BtnBedList;
    QLabel *LblSummary; // what the last deletion of a type took

    // Ctrl+F: finds rooms by number.
    FindDialog *findDialog() const { return m_find; }

    // The students living in the selected room, on paper; none, having said why, when no
    // room is selected or the query failed.
    std::optional<ReportDocument> roster();

protected:
    // Esc closes the window, as its title bar's close button does (it has no cancel button).
    void reject() override { close(); }
    void showEvent(QShowEvent *event) override;

private:
    void CbxRoomClass_Click();
    void editRoom();
    void deleteRoom();
    void editRoomClass();
    void deleteRoomClass();
    // The selected room number as listed; empty while the list is empty.
    QString selectedRoomNo() const;
    // The same as the user reads it: "3号楼 512", or "512" in no building.
    QString selectedRoomName() const;
    RoomId selectedRoom() const;
    // The buildings the building filter picks: all (empty), one, or those of none.
    QList<BuildingId> buildingsChosen() const;
    void CbxBuilding_Click();
    void UpdateFloors();
    // The beds of the selected room, in the pane beside the list.
    void UpdateBeds();
    // Whether a type is selected in the filter; says so when not.
    bool typeSelected();
    void dataChanged(const DBCtrl::Change &change);
    void printRoster();

    FindDialog *m_find;
    DBCtrl::Subscription m_changes;
};
