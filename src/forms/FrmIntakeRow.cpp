/*
 * Lets one sheet row be corrected by hand in a modal dialog. The static edit() takes the row and
 * its problem texts, has the dialog built on them and hands back a row or nothing. The constructor
 * makes one text box for each intake field, formLoad fills the boxes from m_row, and BtnOK_Click
 * writes the changed texts back into m_row before accepting, so edit() can copy it from there.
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

FrmIntakeRow::FrmIntakeRow(Intake::RawRow sheetRow, QStringList problems)
    : m_row(std::move(sheetRow)), m_problems(std::move(problems))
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
    // The boxes are appended in the order of Intake::fields(), while formLoad and BtnOK_Click
    // reach them by field number; this works only as long as that list runs in number order with
    // fieldCount entries.
    for (const Intake::FieldInfo &field : Intake::fields()) {
        auto *box = new QLineEdit(this);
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

std::optional<Intake::RawRow> FrmIntakeRow::edit(const Intake::RawRow &row,
                                                 const QStringList &problems)
{
    std::optional<Intake::RawRow> edited;
    FrmIntakeRow *dialog = Forms::get<FrmIntakeRow>(row, problems);
    // The row is copied as accepted fires, while the dialog surely exists; on a cancel edited
    // stays empty. The lambda holds a reference to a local, so showModal must not return before
    // the dialog has closed.
    connect(dialog, &QDialog::accepted, dialog, [&edited, dialog] { edited = dialog->m_row; });
    Forms::showModal<FrmIntakeRow>();
    return edited;
}

void FrmIntakeRow::formLoad()
{
    setWindowTitle(QStringLiteral("Tarnwick - 修改第 %1 行").arg(m_row.sheetRow));
    LblProblems->setText(m_problems.isEmpty()
                             ? QStringLiteral("这一行没有问题。")
                             : QStringLiteral("问题: ") + m_problems.join(QStringLiteral(";")));
    for (int f = 0; f < Intake::fieldCount; ++f)
        TxtFields[f]->setText(m_row.values[size_t(f)]);
}

void FrmIntakeRow::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOver(this, QApplication::activeWindow());
}

void FrmIntakeRow::BtnOK_Click()
{
    // The box's text is trimmed for the comparison, so "101 " typed over 101 counts as unchanged.
    for (int f = 0; f < Intake::fieldCount; ++f) {
        // A value changed by hand is a text; one left as it was keeps what the cell held.
        if (TxtFields[f]->text().trimmed() != m_row.values[size_t(f)])
            m_row.setValue(Intake::Field(f), TxtFields[f]->text());
    }
    accept();
}
