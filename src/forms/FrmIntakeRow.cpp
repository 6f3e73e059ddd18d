/*
 * Shows one row of an intake batch as a column of text boxes, one for each field, and writes the
 * edits back into the static mRow that the opener reads afterwards. The constructor appends the
 * boxes in the order of Intake::fields(), while loading and accepting reach them by index as field
 * numbers, so that order has to match the numbering of Intake::Field. Cancelling rejects the
 * dialog without touching mRow.
 */
#include "FrmIntakeRow.h"

#include "common/DialogButtons.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FrmIntakeRow::FrmIntakeRow()
{
    setObjectName(QStringLiteral("FrmIntakeRow"));
    setFixedDialogFrame(this);

    LblProblems = new QLabel(this);
    LblProblems->setObjectName(QStringLiteral("LblProblems"));
    LblProblems->setWordWrap(true);
    QPalette red = LblProblems->palette();
    red.setColor(QPalette::WindowText, QColor(192, 0, 0));
    LblProblems->setPalette(red);
    auto *grid = new QGridLayout;
    int row = 0;
    for (const Intake::FieldInfo &field : Intake::fields()) {
        auto *box = new QLineEdit(this);
        // The object name carries the field's enum value, not its place in the grid: a field
        // numbered 3 gets Txt3 in whatever row it stands.
        box->setObjectName(QStringLiteral("Txt%1").arg(int(field.field)));
        box->setAccessibleName(field.header);
        box->setMinimumWidth(twips(3000));
        auto *label = new QLabel(field.header + QLatin1Char(':'), this);
        label->setBuddy(box);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        ++row;
        TxtFields.append(box);
    }
    QHBoxLayout *buttons =
        okCancelRow(this, QStringLiteral("确定"), QStringLiteral("取消"), &BtnOK, &BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LblProblems);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOK_Click(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void FrmIntakeRow::formLoad()
{
    setWindowTitle(QStringLiteral("Tarnwick - 修改第 %1 行").arg(mRow.sheetRow));
    LblProblems->setText(mProblems.isEmpty()
                             ? QStringLiteral("这一行没有问题。")
                             : QStringLiteral("问题: ") + mProblems.join(QStringLiteral(";")));
    for (int f = 0; f < Intake::fieldCount; ++f)
        TxtFields[f]->setText(mRow.values[size_t(f)]);
}

void FrmIntakeRow::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOver(this, QApplication::activeWindow());
}

void FrmIntakeRow::BtnOK_Click()
{
    // Spaces typed around an unchanged value do not count as a change: with 101 stored, a box
    // holding 101 between spaces leaves the row alone, while 102 goes to setValue().
    for (int f = 0; f < Intake::fieldCount; ++f) {
        // A value changed by hand is a text; one left as it was keeps what the cell held.
        if (TxtFields[f]->text().trimmed() != mRow.values[size_t(f)])
            mRow.setValue(Intake::Field(f), TxtFields[f]->text());
    }
    accept();
}
