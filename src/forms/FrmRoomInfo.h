#pragma once

#include "common/Forms.h"
#include "data/base/RoomId.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The dialog in which a room is added, or the room it was opened on edited.
class FrmRoomInfo : public Form<QDialog>
{
public:
    // No room: a new one.
    explicit FrmRoomInfo(RoomId room = {});
    RoomId room() const { return m_room; }

    void formLoad() override;
    void UpdateRoomClass();

    QGroupBox *Frame1;
    QLabel *Label1, *Label2, *Label3;
    QLineEdit *TxtRoomNo;
    QComboBox *CbxRoomClass, *CbxSex;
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

    const RoomId m_room; // the room edited
};
