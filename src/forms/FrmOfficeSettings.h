#pragma once

#include "common/Forms.h"
#include "data/dormitory/MoveInRules.h"
#include "data/dormitory/RegisterSettings.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimeEdit;

// 办公室设置…: what every desk of the office shares: what a move-in and an edit of a student
// do with a room that is closed, used for the other sex, or full, and what a change of room
// or a swap does with one; how fees go (by term or academic year; a stay's part of a term by
// days, by whole months, or no change during it); and the lists of the building's registers
// (the kinds of repair, scores or grades and the grades, the marks below which a room is
// listed, the hour by which visitors leave, the late returns a term lets pass).
class FrmOfficeSettings : public Form<QDialog>
{
public:
    FrmOfficeSettings();

    void formLoad() override;

    QGroupBox *FrameRule, *FrameFees;
    QRadioButton *OptAccept, *OptAsk, *OptRefuse;
    QGroupBox *FrameChangeRule;
    QRadioButton *OptChangeAccept, *OptChangeAsk, *OptChangeRefuse;
    QRadioButton *OptByTerm, *OptByYear, *OptByDays, *OptByMonths, *OptNoChange;
    QGroupBox *FrameRegisters;
    QLineEdit *TxtRepairKinds, *TxtGrades, *TxtPassGrade;
    QComboBox *CbxScoring;
    QSpinBox *TxtPassMark, *TxtLateLimit;
    QTimeEdit *TxtClosing;
    QLabel *LblShared;
    QPushButton *BtnOK, *BtnCancel;

    // The choice of the rule, as this window and the first-run window offer it.
    static QGroupBox *ruleFrame(QWidget *parent, QRadioButton **accept, QRadioButton **ask,
                                QRadioButton **refuse);
    // The same choice for changes of room and swaps.
    static QGroupBox *changeRuleFrame(QWidget *parent, QRadioButton **accept, QRadioButton **ask,
                                      QRadioButton **refuse);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BtnOK_Click();
    // The registers' lists as typed.
    RegisterSettings::Lists typedLists() const;

    RegisterSettings::Lists m_lists; // as read
};
