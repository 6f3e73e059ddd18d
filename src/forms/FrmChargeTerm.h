#pragma once

#include "common/Forms.h"
#include "data/dormitory/Fees.h"
#include "data/store/DBCtrl.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class ReportView;

// 生成本学期费用…: the charges a term's stays come to (who, what, from when, why), shown
// first; made in one transaction when the user agrees, then a summary. What was charged
// already is charged only for what changed since.
class FrmChargeTerm : public Form<QDialog>
{
public:
    FrmChargeTerm();

    void formLoad() override;

    // The preview of the term chosen, read afresh.
    void UpdatePlan();

    QComboBox *CbxTerm;
    QGroupBox *FramePlan;
    QLabel *LblMethod, *LblSummary;
    ReportView *LstCharges;
    QPushButton *BtnCharge, *BtnClose;

    const Fees::ChargePlan &plan() const { return m_plan; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillTerms();
    void BtnCharge_Click();

    Fees::ChargePlan m_plan;
    DBCtrl::Subscription m_changes;
};
