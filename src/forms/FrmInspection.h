#pragma once

#include "common/Forms.h"
#include "data/dormitory/RegisterSettings.h"
#include "data/store/DBCtrl.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class ReportView;

// A round of hygiene inspections: its date and inspector, then room by room, by floor, with
// the keyboard alone: the score (or the grade) and Enter saves the room and goes to the next;
// Tab reaches the remark, whose Enter does the same. A room's result is saved as it is
// entered, so that a round broken off keeps what was entered.
class FrmInspection : public Form<QDialog>
{
public:
    struct Opening
    {
        qint64 round = 0; // a round entered before; 0: a new one
    };
    FrmInspection();
    explicit FrmInspection(Opening opening);

    void formLoad() override;

    // The round entered (0 until it is started).
    qint64 round() const { return m_round; }
    // Saves the result typed for the room selected and goes on to the next room.
    void saveRoom();

    QDateEdit *DtpDate;
    QLineEdit *TxtInspector, *TxtResult, *TxtRemark;
    QLabel *LblResult, *LblRoom, *LblDone;
    QPushButton *BtnStart, *BtnClose;
    ReportView *LstRooms;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void start();
    void fillSheet();
    void showRoom();

    qint64 m_round = 0;
    RegisterSettings::Scoring m_scoring = RegisterSettings::Scoring::Score;
    RegisterSettings::Lists m_lists;
};
