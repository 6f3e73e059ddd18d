#pragma once

#include "common/Forms.h"
#include "data/dormitory/IntakeColumns.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// One row of a batch put right by hand, in place of the sheet's values: the opener hands over
// the row and its problems, and takes the row back when the dialog closes accepted.
class FrmIntakeRow : public Form<QDialog>
{
public:
    FrmIntakeRow();

    void formLoad() override;

    static inline Intake::RawRow mRow;
    static inline QStringList mProblems;

    QLabel *LblProblems;
    QList<QLineEdit *> TxtFields; // in the order of Intake::fields()
    QPushButton *BtnOK, *BtnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BtnOK_Click();
};
