#include "FrmVisit.h"

#include "RegisterWindow.h"
#include "common/DialogButtons.h"
#include "common/LabelledField.h"
#include "common/MessageBox.h"
#include "common/PrintButtons.h"
#include "common/RightControls.h"
#include "common/WindowStyle.h"
#include "data/base/Clock.h"
#include "data/dormitory/RegisterOperations.h"
#include "data/dormitory/Visits.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FrmVisit::FrmVisit() : FrmVisit(Opening{}) {}

FrmVisit::FrmVisit(Opening opening) : m_opening(std::move(opening))
{
    setObjectName(QStringLiteral("FrmVisit"));
    setWindowTitle(QStringLiteral("Tarnwick - ") +
                   (m_opening.id ? QStringLiteral("访客记录") : QStringLiteral("访客来访")));
    setFixedDialogFrame(this);
    auto *grid = new QGridLayout;
    TxtName = new QLineEdit(this);
    addLabelledField(grid, "LblName", QStringLiteral("访客姓名:"), TxtName, "TxtName", 0, 0);
    TxtIdNumber = new QLineEdit(this);
    TxtIdNumber->setMaxLength(40);
    // Room for an 18-character identity number.
    TxtIdNumber->setMinimumWidth(
        TxtIdNumber->fontMetrics().horizontalAdvance(QStringLiteral("330102199001011234")) + 16);
    addLabelledField(grid, "LblIdNumber", QStringLiteral("证件号码:"), TxtIdNumber, "TxtIdNumber",
                     1, 0);
    BtnShowId = plainButton(this, "BtnShowId", QStringLiteral("显示完整号码(&W)"));
    grid->addWidget(BtnShowId, 1, 2);
    TxtPhone = new QLineEdit(this);
    addLabelledField(grid, "LblPhone", QStringLiteral("电话:"), TxtPhone, "TxtPhone", 2, 0);
    TxtStuNo = new QLineEdit(this);
    addLabelledField(grid, "LblStuNo", QStringLiteral("被访学生学号:"), TxtStuNo, "TxtStuNo", 3, 0);
    LblStudent = new QLabel(this);
    LblStudent->setObjectName(QStringLiteral("LblStudent"));
    grid->addWidget(LblStudent, 3, 2);
    DtpIn = momentBox(this, Clock::now());
    addLabelledField(grid, "LblIn", QStringLiteral("来访时间:"), DtpIn, "DtpIn", 4, 0);
    ChkOut = new QCheckBox(QStringLiteral("已离开,离开时间:"), this);
    ChkOut->setObjectName(QStringLiteral("ChkOut"));
    DtpOut = momentBox(this, Clock::now());
    DtpOut->setObjectName(QStringLiteral("DtpOut"));
    DtpOut->setAccessibleName(QStringLiteral("离开时间"));
    DtpOut->setEnabled(false);
    connect(ChkOut, &QCheckBox::toggled, DtpOut, &QWidget::setEnabled);
    grid->addWidget(ChkOut, 5, 0);
    grid->addWidget(DtpOut, 5, 1);
    // A new visitor is inside; the student visited is a correction's no more.
    ChkOut->setVisible(m_opening.id != 0);
    DtpOut->setVisible(m_opening.id != 0);
    BtnShowId->setVisible(m_opening.id != 0);
    TxtStuNo->setEnabled(m_opening.id == 0);
    offerOnlyWith(BtnShowId, Rights::Right::ReadIdNumbers);

    QHBoxLayout *buttons =
        okCancelRow(this, QStringLiteral("确定"), QStringLiteral("取消"), &BtnOK, &BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(TxtStuNo, &QLineEdit::editingFinished, this, [this] { showStudent(); });
    connect(BtnShowId, &QPushButton::clicked, this, [this] {
        const Fallible<QString> whole = Visits::wholeIdNumber(m_opening.id);
        if (!told(whole.outcome))
            return;
        TxtIdNumber->setText(*whole);
        TxtIdNumber->setReadOnly(false);
        m_wholeShown = true;
    });
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOK_Click(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { close(); });
    resize(sizeHint());
}

void FrmVisit::formLoad()
{
    TxtStuNo->setText(m_opening.studentNo);
    showStudent();
    if (!m_opening.id)
        return;
    const Fallible<std::optional<Visits::Visit>> found = Visits::withId(m_opening.id);
    if (!found) {
        close();
        return;
    }
    if (!*found) {
        msgBox(QStringLiteral("访客登记[%1]已不存在!").arg(m_opening.id));
        close();
        return;
    }
    const Visits::Visit &visit = **found;
    TxtName->setText(visit.name);
    // Masked until an administrator asks for it whole.
    TxtIdNumber->setText(visit.shownId);
    TxtIdNumber->setReadOnly(true);
    TxtPhone->setText(visit.phone);
    TxtStuNo->setText(QString::number(visit.student));
    LblStudent->setText(QStringLiteral("%1,房间 %2").arg(visit.studentName).arg(visit.roomNo));
    DtpIn->setDateTime(visit.in);
    ChkOut->setChecked(!visit.inside());
    if (!visit.inside())
        DtpOut->setDateTime(visit.out);
}

void FrmVisit::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOver(this, QApplication::activeWindow());
}

void FrmVisit::showStudent()
{
    if (m_opening.id)
        return;
    LblStudent->setText(RegisterWindow::studentText(TxtStuNo->text()));
}

void FrmVisit::BtnOK_Click()
{
    if (m_opening.id) {
        const std::optional<QString> number =
            m_wholeShown ? std::optional(TxtIdNumber->text().trimmed()) : std::nullopt;
        const Outcome edited = DBCtrl::EditVisit(
            m_opening.id, TxtName->text().trimmed(), number, TxtPhone->text().trimmed(),
            DtpIn->dateTime(), ChkOut->isChecked() ? DtpOut->dateTime() : QDateTime());
        if (told(edited))
            accept();
        return;
    }
    const std::optional<qint16> student = RegisterWindow::numberTyped(TxtStuNo->text());
    if (!student) {
        msgBox(RegisterWindow::studentNoMessage);
        return;
    }
    const Fallible<qint64> added =
        DBCtrl::VisitIn({TxtName->text().trimmed(), TxtIdNumber->text().trimmed(),
                         TxtPhone->text().trimmed(), *student, DtpIn->dateTime()});
    if (told(added.outcome))
        accept();
}
