#pragma once

#include "RegisterWindow.h"

class QGroupBox;
class QLabel;

// 晚归登记: the late returns, the latest first; a student's count for the term (with 学号
// given), and the students over the office's number this term.
class FrmLateReturns : public RegisterWindow
{
public:
    FrmLateReturns();
    explicit FrmLateReturns(Opening opening);

    // Opens the window on one student's late returns (from the student list).
    static void showStudent(qint16 studentNo);

    QPushButton *BtnAdd, *BtnEdit;
    QLabel *LblTermCount;
    QGroupBox *FrameFrequent;
    ReportView *LstFrequent;

protected:
    Fallible<Recordset> read(const Asked &asked) override;
    Outcome remove(qint64 id) override;
    void openSelected() override;
    void refreshSide(bool afresh) override;
};
