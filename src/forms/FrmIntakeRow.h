#pragma once

#include "common/Forms.h"
#include "data/dormitory/IntakeColumns.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// One row of a batch put right by hand, in place of the sheet's values: opened on the row and
// its problems, it gives the row back when it closes accepted.
class FrmIntakeRow : public Form<QDialog>
{
public:
    explicit FrmIntakeRow(Intake::RawRow row = {}, QStringList problems = {});
    // The row as put right; none when the dialog was cancelled.
    static std::optional<Intake::RawRow> edit(const Intake::RawRow &row,
                                              const QStringList &problems);

    void formLoad() override;

    QLabel *LblProblems;
    QList<QLineEdit *> TxtFields; // in the order of Intake::fields()
    QPushButton *BtnOK, *BtnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BtnOK_Click();

    Intake::RawRow m_row;
    const QStringList m_problems;
};
