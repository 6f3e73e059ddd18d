#pragma once

#include "common/Forms.h"
#include "data/dormitory/Fees.h"
#include "data/store/DBCtrl.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ReportDocument;
class ReportView;

// 收费: one student's fees, what was charged and paid entry by entry and what is owed; a
// payment recorded with its receipt; for administrators a refund and a correction (冲正) of
// the entry selected, each an entry of its own. Opened on a student's number, or on none to
// type one.
class FrmFees : public Form<QDialog>
{
public:
    explicit FrmFees(qint16 student = 0);

    void formLoad() override;

    // Reads the account of the number typed afresh.
    void UpdateAccount();

    QGroupBox *FrameStudent, *FrameAccount, *FramePay;
    QLineEdit *TxtStuNo, *TxtAmount, *TxtDate, *TxtNote;
    QComboBox *CbxHow;
    QLabel *LblStudent, *LblBalance;
    QPushButton *BtnQuery, *BtnPay, *BtnReceipt, *BtnRefund, *BtnReverse, *BtnClose;
    ReportView *LstAccount;

    const std::optional<Fees::Account> &account() const { return m_account; }

    // A receipt on A5: the office, the student, the amount in figures and in capitals, how,
    // who recorded it.
    static ReportDocument receiptDocument(const Fees::Receipt &receipt);
    // Shows the receipt with its print and PDF buttons.
    static void showReceipt(const Fees::Receipt &receipt);

protected:
    void reject() override;
    void showEvent(QShowEvent *event) override;

private:
    void BtnPay_Click();
    void BtnRefund_Click();
    void BtnReverse_Click();
    void BtnReceipt_Click();
    // The amount and date typed, with a box saying what is wrong with them.
    std::optional<Fees::Payment> typedPayment();
    const Fees::AccountLine *selectedLine() const;

    std::optional<Fees::Account> m_account;
    DBCtrl::Subscription m_changes;
};
