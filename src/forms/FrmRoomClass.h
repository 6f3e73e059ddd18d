#pragma once

#include "common/Forms.h"

#include <QDialog>

class QComboBox;
class Recordset;
class QLabel;
class QLineEdit;
class QPushButton;

// The dialog in which a room type is added, or the type selected in FrmRoom's filter edited.
class FrmRoomClass : public Form<QDialog>
{
public:
    FrmRoomClass();

    void formLoad() override;
    // Shows the type of that name with the capacity of the current row of the result set;
    // no capacity is selected when the list has none equal to it (or there is no row).
    void setRoomClass(const QString &name, const Recordset &row);

    QLabel *Label1, *Label2, *Label3;
    QLineEdit *TxtClassName;
    QComboBox *CbxFullValue;
    QPushButton *BtnCtrl, *BtnCancel;

    static inline const QString addCaption = QStringLiteral("添加类型(&N)");
    static inline const QString editCaption = QStringLiteral("设置类型(&S)");

protected:
    void reject() override; // Esc
    void showEvent(QShowEvent *event) override;

private:
    void BtnCtrl_Click();
};
