#pragma once

#include "RegisterWindow.h"

#include <QDateTime>
#include <QTime>

class QGroupBox;

// 访客登记: the visitors' book, the latest first, every identity number masked; the visitors
// still inside (状态 未离开), 登记离开 with one key (F9), and under 需要注意 those still inside
// whom the office's closing hour has passed on.
class FrmVisits : public RegisterWindow
{
public:
    FrmVisits();
    explicit FrmVisits(Opening opening);

    // Opens the window on one student's visitors (from the student list).
    static void showStudent(qint16 studentNo);

    QPushButton *BtnAdd, *BtnOut, *BtnEdit;
    QGroupBox *FrameAttention;
    ReportView *LstAttention;

protected:
    Fallible<Recordset> read(const Asked &asked) override;
    Outcome remove(qint64 id) override;
    void openSelected() override;
    void refreshSide(bool afresh) override;

private:
    QTime m_closing;    // the office's closing hour, as last read
    QDateTime m_closed; // the closing the list of those past it was made after
};
