#pragma once

#include "common/Forms.h"
#include "data/store/DBCtrl.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class ReportView;

// 批量退宿…: a class, or everyone who moved in before a day, moves out at once, after a
// preview of who goes and a confirmation; one transaction. Closing it goes back to the main
// menu.
class FrmMoveOut : public Form<QWidget>
{
public:
    FrmMoveOut();

    void formLoad() override;

    // The students who would go, as chosen now.
    void UpdatePreview();

    QRadioButton *OptClass, *OptDate;
    QComboBox *CbxClass;
    QDateEdit *DtBefore;
    ReportView *LstPreview;
    QLabel *LblCount;
    QPushButton *BtnMoveOut, *BtnReturn;

    static inline const QString chooseClassText = QStringLiteral("请选择要退宿的班级");

protected:
    void showEvent(QShowEvent *event) override;

private:
    void UpdateClassList();
    void BtnMoveOut_Click();

    QList<qint16> m_numbers;
    DBCtrl::Subscription m_changes{[this](const DBCtrl::Change &change) {
        if (change.tables & DBCtrl::Table::Students) {
            UpdateClassList();
            UpdatePreview();
        }
    }};
};
