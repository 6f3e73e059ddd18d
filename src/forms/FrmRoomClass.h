#pragma once

#include "common/Forms.h"
#include "data/dormitory/RoomTypes.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The dialog in which a room type is added, or the type it was opened on edited.
class FrmRoomClass : public Form<QDialog>
{
public:
    // No type: a new one. A type's capacity that the list does not hold selects none.
    explicit FrmRoomClass(std::optional<RoomTypes::RoomType> type = std::nullopt);

    void formLoad() override;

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

    const std::optional<RoomTypes::RoomType> m_type; // the type edited
};
