/*
 * Enters a late return or corrects an existing one, in one dialog for both. The Opening decides
 * which: id 0 means a new entry, another id is read from the database in formLoad and fills the
 * boxes. showStudent then puts the student and the term's count beside the number, and does so
 * again when editing of the number finishes. BtnOK_Click adds or edits through DBCtrl and accepts
 * the dialog only on success.
 */
#include "FrmLateReturn.h"

#include "RegisterWindow.h"
#include "common/DialogButtons.h"
#include "common/LabelledField.h"
#include "common/MessageBox.h"
#include "common/WindowStyle.h"
#include "data/base/Clock.h"
#include "data/dormitory/LateReturns.h"
#include "data/dormitory/RegisterOperations.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FrmLateReturn::FrmLateReturn() : FrmLateReturn(Opening{}) {}

FrmLateReturn::FrmLateReturn(Opening opening) : m_opening(std::move(opening))
{
    setObjectName(QStringLiteral("FrmLateReturn"));
    setWindowTitle(QStringLiteral("Tarnwick - ") +
                   (m_opening.id ? QStringLiteral("修改晚归") : QStringLiteral("登记晚归")));
    setFixedDialogFrame(this);
    auto *grid = new QGridLayout;
    TxtStuNo = new QLineEdit(this);
    addLabelledField(grid, "LblStuNo", QStringLiteral("学号:"), TxtStuNo, "TxtStuNo", 0, 0);
    // A correction passes just the id, the time and the reason to EditLateReturn, so the student
    // is fixed once the entry exists.
    TxtStuNo->setEnabled(m_opening.id == 0);
    LblStudent = new QLabel(this);
    LblStudent->setObjectName(QStringLiteral("LblStudent"));
    // Room is kept beforehand, twice the width of the sample text, because the dialog is sized at
    // the end of the constructor, before formLoad has put a student here.
    LblStudent->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("本学期已晚归 "
                                                                               "10 次")) *
                                2);
    grid->addWidget(LblStudent, 0, 2);
    DtpBack = momentBox(this, Clock::now());
    addLabelledField(grid, "LblBack", QStringLiteral("返回时间:"), DtpBack, "DtpBack", 1, 0);
    TxtReason = new QLineEdit(this);
    addLabelledField(grid, "LblReason", QStringLiteral("原因:"), TxtReason, "TxtReason", 2, 0);
    // Across the columns beside it.
    grid->removeWidget(TxtReason);
    grid->addWidget(TxtReason, 2, 1, 1, 2);
    QHBoxLayout *buttons =
        okCancelRow(this, QStringLiteral("确定"), QStringLiteral("取消"), &BtnOK, &BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(TxtStuNo, &QLineEdit::editingFinished, this, [this] { showStudent(); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOK_Click(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { close(); });
    resize(sizeHint());
}

void FrmLateReturn::formLoad()
{
    TxtStuNo->setText(m_opening.studentNo);
    if (m_opening.id) {
        const Fallible<std::optional<LateReturns::LateReturn>> found =
            LateReturns::withId(m_opening.id);
        // Two different misses: a failed read closes without a message from here, while a read
        // that worked but found no entry is reported with its id.
        if (!found) {
            close();
            return;
        }
        if (!*found) {
            msgBox(QStringLiteral("晚归登记[%1]已不存在!").arg(m_opening.id));
            close();
            return;
        }
        TxtStuNo->setText(QString::number((*found)->student));
        DtpBack->setDateTime((*found)->back);
        TxtReason->setText((*found)->reason);
    }
    showStudent();
}

void FrmLateReturn::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOver(this, QApplication::activeWindow());
}

void FrmLateReturn::showStudent()
{
    // The dereference of numberTyped below relies on studentText being empty for a text that is no
    // number. The term counted is the one of today, not of the time in DtpBack.
    const QString student = RegisterWindow::studentText(TxtStuNo->text());
    LblStudent->setText(student);
    if (student.isEmpty())
        return;
    // What the clerk would want to see before entering one more.
    const Fallible<qint64> count = LateReturns::countIn(
        *RegisterWindow::numberTyped(TxtStuNo->text()), LateReturns::termOf(Clock::today()));
    LblStudent->setText(student + QStringLiteral(",本学期已晚归 %1 次").arg(count ? *count : 0));
}

void FrmLateReturn::BtnOK_Click()
{
    if (m_opening.id) {
        if (told(DBCtrl::EditLateReturn(m_opening.id, DtpBack->dateTime(),
                                        TxtReason->text().trimmed())))
            accept();
        return;
    }
    const std::optional<qint16> student = RegisterWindow::numberTyped(TxtStuNo->text());
    if (!student) {
        msgBox(RegisterWindow::studentNoMessage);
        return;
    }
    // An entry that fails leaves the dialog open with what was typed, ready to be changed and sent
    // again.
    const Fallible<qint64> added =
        DBCtrl::AddLateReturn({*student, DtpBack->dateTime(), TxtReason->text().trimmed()});
    if (told(added.outcome))
        accept();
}
