#pragma once

#include "common/Forms.h"
#include "data/dormitory/RoomBatch.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// 批量添加房间…: the rooms of ranges of numbers (each floor's: 101-130, 201-230) of one type,
// sex and state, previewed room by room with what is wrong, added in one transaction.
class FrmRoomBatch : public Form<QDialog>
{
public:
    FrmRoomBatch();

    void formLoad() override;

    QLineEdit *TxtRanges;
    QComboBox *CbxRoomClass, *CbxSex;
    QCheckBox *ChkCanUse;
    QTreeWidget *LstPreview;
    QLabel *LblSummary;
    QPushButton *BtnOK, *BtnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void UpdatePreview();
    void BtnOK_Click();
    // The request as the controls stand; false, with the reason, when they make none.
    bool request(RoomBatch::Request *request, QString *why) const;
};
