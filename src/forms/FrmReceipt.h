#pragma once

#include "common/Forms.h"
#include "data/dormitory/Fees.h"

#include <QDialog>

class QLabel;
class QPushButton;
class ReportDocument;

// A payment's receipt (收据) as it prints, with its print and PDF buttons: on A5, the
// receipt number, the student, the amount in figures and in capitals, how it was paid and
// who recorded it.
class FrmReceipt : public Form<QDialog>
{
public:
    explicit FrmReceipt(Fees::Receipt receipt);

    // What is printed.
    ReportDocument printout() const;
    // The receipt's lines, as the window and the paper show them.
    static QList<QPair<QString, QString>> lines(const Fees::Receipt &receipt);

    QLabel *LblReceipt;
    QPushButton *BtnPreview, *BtnPrint, *BtnPdf, *BtnClose;

protected:
    void showEvent(QShowEvent *event) override;

private:
    const Fees::Receipt m_receipt;
};
