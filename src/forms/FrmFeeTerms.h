#pragma once

#include "common/Forms.h"
#include "data/dormitory/Fees.h"
#include "data/store/DBCtrl.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ReportView;

// 学期与收费标准…, for administrators: the office's terms (name, first and last day) and each
// room type's fee from a term on; a new fee applies from the term chosen, the earlier ones
// kept for the terms before it.
class FrmFeeTerms : public Form<QDialog>
{
public:
    FrmFeeTerms();

    void formLoad() override;

    void UpdateTerms();
    void UpdatePrices();

    QGroupBox *FrameTerms, *FramePrices;
    ReportView *LstTerms, *LstPrices;
    QLineEdit *TxtTermName, *TxtFirst, *TxtLast, *TxtPrice;
    QComboBox *CbxType, *CbxFromTerm;
    QLabel *LblPeriod;
    QPushButton *BtnTermAdd, *BtnTermEdit, *BtnTermDel, *BtnPriceSet, *BtnPriceDel, *BtnClose;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BtnTermAdd_Click();
    void BtnTermEdit_Click();
    void BtnTermDel_Click();
    void BtnPriceSet_Click();
    void BtnPriceDel_Click();
    // The selected term's fields into the boxes.
    void termSelected();
    bool typedTerm(QString *name, QDate *first, QDate *last);
    qint64 selectedTerm() const;

    QList<Fees::Term> m_terms;
    QList<Fees::Price> m_prices;
    DBCtrl::Subscription m_changes;
};
