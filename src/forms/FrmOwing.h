#pragma once

#include "common/Forms.h"
#include "data/dormitory/Fees.h"
#include "data/store/DBCtrl.h"

#include <QDialog>

class FindDialog;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class ReportDocument;
class ReportView;

// 欠费名单: who owes, how much and since when, of a building or a class or all; found in,
// sorted, exported and printed. A double-click opens the student's fees.
class FrmOwing : public Form<QDialog>
{
public:
    FrmOwing();

    void formLoad() override;

    // The list as the filter asks, read afresh; after a change elsewhere, the student selected
    // kept selected.
    void UpdateOwingList(bool keepSelection = false);

    QGroupBox *FrameFilter, *FrameOwing;
    QComboBox *CbxBuilding, *CbxClass;
    QCheckBox *ChkLiving;
    QLabel *LblResultSum;
    ReportView *LstOwing;
    QPushButton *BtnFees, *BtnPreview, *BtnPrint, *BtnPdf, *BtnClose;

    FindDialog *findDialog() const { return m_find; }
    ReportDocument printout() const;

protected:
    void reject() override;
    void showEvent(QShowEvent *event) override;

private:
    // The buildings and classes of those who owe, the chosen ones kept.
    void fillChoices(const Recordset &all);
    QString filterText() const;
    void openSelected();

    FindDialog *m_find;
    bool m_choicesRead = false;
    DBCtrl::Subscription m_changes;
};
