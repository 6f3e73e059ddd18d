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

// The dialog in which one room is added or edited, as FrmRoom's mCtrl and mRoomNo say.
class FrmRoomInfo : public Form<QDialog>
{
public:
    FrmRoomInfo();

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

    RoomId m_room; // the room edited
};
