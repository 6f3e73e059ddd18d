#pragma once

#include "common/Forms.h"
#include "data/dormitory/RoomBatch.h"

#include <QDialog>
#include <QHash>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// 批量添加房间…: the rooms of ranges of numbers (each floor's: 101-130, 201-230) of one type,
// sex and state, or the rooms of a sheet, previewed room by room with what is wrong, added in
// one transaction. Where the office has buildings, into the building chosen (a sheet's rows
// naming none too).
class FrmRoomBatch : public Form<QDialog>
{
public:
    // The building chosen first: the one the room manager lists, where it lists one.
    explicit FrmRoomBatch(BuildingId building = BuildingId());

    void formLoad() override;

    // Reads the rooms of a sheet in place of the ranges, and previews them.
    void openSheet(const QString &path);

    QLineEdit *TxtRanges;
    QLabel *LblBuilding;
    QComboBox *CbxBuilding; // shown where the office has buildings
    QComboBox *CbxRoomClass, *CbxSex;
    QCheckBox *ChkCanUse;
    QTreeWidget *LstPreview;
    QLabel *LblSummary;
    QPushButton *BtnSheet; // 从电子表格读入…
    QPushButton *BtnOK, *BtnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void UpdatePreview();
    void showPlan(const RoomBatch::Plan &plan, const QString &fine);
    QString describe(const RoomBatch::Room &room) const;
    void BtnOK_Click();
    // The request as the controls stand; false, with the reason, when they make none.
    bool request(RoomBatch::Request *request, QString *why) const;
    // The sheet's rooms, those naming no building in the one chosen.
    QList<RoomBatch::Room> sheetRooms() const;

    // The rooms of the sheet read, while the ranges are left empty.
    std::optional<QList<RoomBatch::Room>> m_sheetRooms;
    QList<qsizetype> m_sheetUnnamed; // its rooms that go into the building chosen
    BuildingId m_building;
    QHash<qint16, QString> m_typeNames;
};
