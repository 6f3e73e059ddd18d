#pragma once

#include "common/Forms.h"
#include "data/base/BuildingId.h"
#include "data/base/RoomId.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The dialog in which a room is added, or the room it was opened on edited; a room's building
// and floor are chosen here too.
class FrmRoomInfo : public Form<QDialog>
{
public:
    // No room: a new one, in the building given (none: 未分楼栋).
    explicit FrmRoomInfo(RoomId room = {}, BuildingId building = {});
    RoomId room() const { return m_room; }

    void formLoad() override;
    void UpdateRoomClass();
    // Rebuilds the building list, the building given chosen (none: 未分楼栋).
    void UpdateBuildings(BuildingId chosen);

    QGroupBox *Frame1;
    QLabel *Label1, *Label2, *Label3, *LblBuilding, *LblFloor;
    QLineEdit *TxtRoomNo, *TxtFloor;
    QComboBox *CbxRoomClass, *CbxSex, *CbxBuilding;
    QCheckBox *ChkCanUse;
    QPushButton *BtnRoomCtrl, *BtnCancel;

    static inline const QString addCaption = QStringLiteral("添加房间(&A)");
    static inline const QString editCaption = QStringLiteral("修改信息(&E)");

protected:
    void reject() override; // Esc
    void showEvent(QShowEvent *event) override;

private:
    void BtnRoomCtrl_Click();
    // The chosen type was deleted meanwhile: says so and offers the types there are now.
    void typeGone();
    void proposeNumber();
    BuildingId buildingChosen() const;
    // The floor typed: none when empty; false, having said why, when it cannot be one.
    bool readFloor(std::optional<qint16> *floor);
    // The chosen building was deleted meanwhile: says so and offers those there are now.
    void buildingGone();

    const RoomId m_room;         // the room edited
    const BuildingId m_building; // where a new room goes first
    // Whether the user typed the floor; until then a new room's follows its number.
    bool m_floorTyped = false;
};
