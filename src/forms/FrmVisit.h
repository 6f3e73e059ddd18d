#pragma once

#include "common/Forms.h"

#include <QDialog>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// A visitor at the door: the name, the identity number, the phone, the student visited (the
// room follows) and the time in; for a correction also the time out. The number is shown
// masked; an administrator may see it whole here, and only here.
class FrmVisit : public Form<QDialog>
{
public:
    struct Opening
    {
        qint64 id = 0;     // the visit corrected; 0: a new one
        QString studentNo; // a new visit's student, when one is chosen already
    };
    FrmVisit();
    explicit FrmVisit(Opening opening);

    void formLoad() override;

    QLineEdit *TxtName, *TxtIdNumber, *TxtPhone, *TxtStuNo;
    QLabel *LblStudent;
    QDateTimeEdit *DtpIn, *DtpOut;
    QCheckBox *ChkOut;
    QPushButton *BtnShowId, *BtnOK, *BtnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BtnOK_Click();
    void showStudent();

    const Opening m_opening;
    bool m_wholeShown = false;
};
