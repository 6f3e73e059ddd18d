#pragma once

#include "common/Forms.h"
#include "data/base/RoomId.h"

#include <QDialog>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// A repair request: entered (its room, optionally a bed, its kind from the office's list and
// what is broken in words, who reported it and when), corrected, or finished (who finished it,
// when, what it cost).
class FrmRepair : public Form<QDialog>
{
public:
    enum class Mode { Add, Edit, Finish };
    struct Opening
    {
        Mode mode = Mode::Add;
        qint64 id = 0;  // the request edited or finished
        QString roomNo; // a new request's room, when one is chosen already
    };
    FrmRepair();
    explicit FrmRepair(Opening opening);

    void formLoad() override;

    QLineEdit *TxtRoomNo, *TxtBed, *TxtDescription, *TxtReporter, *TxtFinishedBy, *TxtCost;
    QComboBox *CbxKind;
    QDateTimeEdit *DtpReported, *DtpFinished;
    QLabel *LblState;
    QPushButton *BtnOK, *BtnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BtnOK_Click();

    const Opening m_opening;
};
