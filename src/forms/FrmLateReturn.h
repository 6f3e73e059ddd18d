#pragma once

#include "common/Forms.h"

#include <QDialog>

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// A late return: the student (living here), the date and time back, a reason; or its
// correction (the time and the reason).
class FrmLateReturn : public Form<QDialog>
{
public:
    struct Opening
    {
        qint64 id = 0;     // the entry corrected; 0: a new one
        QString studentNo; // a new entry's student, when one is chosen already
    };
    FrmLateReturn();
    explicit FrmLateReturn(Opening opening);

    void formLoad() override;

    QLineEdit *TxtStuNo, *TxtReason;
    QLabel *LblStudent;
    QDateTimeEdit *DtpBack;
    QPushButton *BtnOK, *BtnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BtnOK_Click();
    void showStudent();

    const Opening m_opening;
};
