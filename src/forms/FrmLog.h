#pragma once

#include "common/Forms.h"
#include "data/accounts/AuditLog.h"
#include "data/store/DBCtrl.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ReportDocument;
class ReportView;

// The log of changes, for administrators: who changed which record when, what it was and
// what it became, newest first; filtered by user, by days and by record; saved as a
// spreadsheet (the list's context menu, Ctrl+E), printed or saved as PDF. Closing it goes back
// to the main menu.
class FrmLog : public Form<QWidget>
{
public:
    FrmLog();

    void formLoad() override;

    // Lists the entries that the filter chosen now lets through.
    void UpdateLogList();
    // The filter as chosen in the window.
    AuditLog::Filter filter() const;
    // What is printed: the filter in words and the entries as listed.
    ReportDocument printout() const;
    // Undoes the change of the entry chosen in the list, after asking, and says what came of it.
    void UndoEntry();

    QGroupBox *Frame1, *Frame2;
    QComboBox *CbxUser, *CbxRecord;
    QCheckBox *ChkFrom, *ChkTo;
    QDateEdit *DtpFrom, *DtpTo;
    QLineEdit *TxtRecordKey;
    QPushButton *BtnQuery, *BtnUndo, *BtnPreview, *BtnPrint, *BtnPdf, *BtnReturn;
    ReportView *LstLog;
    QLabel *LblLogCount;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The users who have entries, the one chosen kept.
    void fillUsers();

    // Every change adds entries: the list follows.
    DBCtrl::Subscription m_changes{[this](const DBCtrl::Change &) {
        fillUsers();
        UpdateLogList();
    }};
};
