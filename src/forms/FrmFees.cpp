/*
 * Shows the fee account of one student and takes payments, refunds and corrections for it.
 * UpdateAccount is the hub: it turns the typed number into m_account, or into none, and draws the
 * labels, list and buttons from it; the form's load, the query button, a database change and a
 * finished entry lead there. The handlers build on m_account: typedPayment makes a payment out of
 * it and the boxes, and selectedLine leads from the chosen row to one of its lines. Entries go
 * through Fees first, and the boxes are cleared only after success.
 */
#include "FrmFees.h"

#include "FrmReceipt.h"
#include "common/ComboEntries.h"
#include "common/FeeLists.h"
#include "common/LabelledField.h"
#include "common/ListExport.h"
#include "common/ListPrint.h"
#include "common/MessageBox.h"
#include "common/PrintButtons.h"
#include "common/ReportDocument.h"
#include "common/ReportView.h"
#include "common/RightControls.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "data/base/Clock.h"
#include "data/base/Text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString title = QStringLiteral("收费");
const QString noStudent = QStringLiteral("请输入学号!");

const QStringList lineFields = {QStringLiteral("序"),   QStringLiteral("日期"),
                                QStringLiteral("学期"), QStringLiteral("类别"),
                                QStringLiteral("摘要"), QStringLiteral("应缴"),
                                QStringLiteral("缴费"), QStringLiteral("经办人")};

Recordset snapshotOf(const QList<Fees::AccountLine> &lines)
{
    using Kind = Fees::AccountLine::Kind;
    FeeRows rows(lineFields);
    // 序 counts from 1; selectedLine takes 1 off to come back to the line.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Fees::AccountLine &l = lines.at(i);
        // An amount goes under 应缴 for a charge or its correction and under 缴费 for the rest. The
        // other cell gets an empty text, because a skipped value would shift those after it.
        const bool charge = l.kind == Kind::Charge || l.kind == Kind::ChargeCorrection;
        QString text = l.text;
        if (l.reversed)
            text += QStringLiteral("(已冲正)");
        rows.number(i + 1).date(l.date).text(l.termName).text(Fees::kindText(l.kind)).text(text);
        if (charge)
            rows.money(l.amount).text(QString());
        else
            rows.text(QString()).money(l.amount);
        rows.text(l.recorder).endRow();
    }
    return rows.finish();
}

bool asked(const QString &text)
{
    return msgBox(text, MsgButtons::OkCancel) == MsgAnswer::Ok;
}

} // namespace

FrmFees::FrmFees(qint16 student)
    : m_changes([this](const DBCtrl::Change &change) {
          using DBCtrl::Table;
          // Rereads the student whose number stands in the box at that time. The callback uses
          // widgets created later in the constructor, so no change may be reported before they
          // exist.
          if (change.tables & (Table::Fees | Table::Students | Table::Stays))
              UpdateAccount();
      })
{
    setObjectName(QStringLiteral("FrmFees"));
    setWindowTitle(QStringLiteral("Tarnwick - ") + title);
    setFixedDialogFrame(this);

    FrameStudent = new QGroupBox(QStringLiteral("学生"), this);
    FrameStudent->setObjectName(QStringLiteral("FrameStudent"));
    auto *studentGrid = new QGridLayout(FrameStudent);
    TxtStuNo = new QLineEdit(FrameStudent);
    addLabelledField(studentGrid, "LblStuNo", QStringLiteral("学号:"), TxtStuNo, "TxtStuNo", 0, 0);
    // 0 means no student was given; the box then stays empty and UpdateAccount asks for a number.
    if (student > 0)
        TxtStuNo->setText(QString::number(student));
    BtnQuery = plainButton(FrameStudent, "BtnQuery", QStringLiteral("查看(&Q)"));
    studentGrid->addWidget(BtnQuery, 0, 2);
    LblStudent = new QLabel(FrameStudent);
    LblStudent->setObjectName(QStringLiteral("LblStudent"));
    LblStudent->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    studentGrid->addWidget(LblStudent, 0, 3);
    LblBalance = new QLabel(FrameStudent);
    LblBalance->setObjectName(QStringLiteral("LblBalance"));
    LblBalance->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    studentGrid->addWidget(LblBalance, 1, 0, 1, 4);
    studentGrid->setColumnStretch(3, 1);

    FrameAccount = new QGroupBox(QStringLiteral("费用明细"), this);
    FrameAccount->setObjectName(QStringLiteral("FrameAccount"));
    LstAccount = new ReportView(
        new RecordsetModel(
            {{QStringLiteral("序"), QStringLiteral("序"), Qt::AlignLeft},
             {QStringLiteral("日期"), QStringLiteral("日期"), Qt::AlignHCenter, nullptr, true},
             {QStringLiteral("学期"), QStringLiteral("学期"), Qt::AlignHCenter},
             {QStringLiteral("类别"), QStringLiteral("类别"), Qt::AlignHCenter},
             {QStringLiteral("摘要"), QStringLiteral("摘要"), Qt::AlignLeft},
             moneyColumn(QStringLiteral("应缴"), QStringLiteral("应缴")),
             moneyColumn(QStringLiteral("缴费"), QStringLiteral("缴费")),
             {QStringLiteral("经办人"), QStringLiteral("经办人"), Qt::AlignHCenter}}),
        {500, 1100, 2000, 600, 2200, 1100, 1100, 900}, FrameAccount);
    LstAccount->setObjectName(QStringLiteral("LstAccount"));
    LstAccount->setAccessibleName(FrameAccount->title());
    LstAccount->setMinimumSize(twips(9000), twips(2200));
    ListExport::attach(LstAccount, QStringLiteral("费用明细"));
    // A student's statement on paper: who, and what is owed.
    ListPrint::attach(LstAccount, [this] {
        return ListPrint::Heading{QStringLiteral("费用明细"),
                                  LblStudent->text() + QStringLiteral(";") + LblBalance->text()};
    });
    auto *accountLayout = new QVBoxLayout(FrameAccount);
    accountLayout->addWidget(LstAccount, 1);

    FramePay = new QGroupBox(QStringLiteral("缴费"), this);
    FramePay->setObjectName(QStringLiteral("FramePay"));
    auto *payGrid = new QGridLayout(FramePay);
    TxtAmount = new QLineEdit(FramePay);
    TxtAmount->setPlaceholderText(QStringLiteral("例如 1200.00"));
    TxtDate = new QLineEdit(FramePay);
    TxtDate->setPlaceholderText(QStringLiteral("年/月/日"));
    CbxHow = new QComboBox(FramePay);
    // The value of the enum goes along as the entry's data, and typedPayment turns it back.
    for (const Fees::How how : Fees::everyHow())
        CbxHow->addItem(Fees::text(how), int(how));
    TxtNote = new QLineEdit(FramePay);
    TxtNote->setMaxLength(100);
    // What a correction needs, said where it is typed.
    TxtNote->setPlaceholderText(QStringLiteral("冲正时写明原因;冲正费用时金额填应收的金额"));
    addLabelledField(payGrid, "LblAmount", QStringLiteral("金额:"), TxtAmount, "TxtAmount", 0, 0);
    addLabelledField(payGrid, "LblDate", QStringLiteral("日期:"), TxtDate, "TxtDate", 0, 2);
    addLabelledField(payGrid, "LblHow", QStringLiteral("方式:"), CbxHow, "CbxHow", 0, 4);
    addLabelledField(payGrid, "LblNote", QStringLiteral("备注:"), TxtNote, "TxtNote", 1, 0);
    payGrid->removeWidget(TxtNote);
    payGrid->addWidget(TxtNote, 1, 1, 1, 5);
    BtnPay = plainButton(FramePay, "BtnPay", QStringLiteral("收费(&S)"));
    BtnRefund = plainButton(FramePay, "BtnRefund", QStringLiteral("退费(&T)..."));
    BtnReverse = plainButton(FramePay, "BtnReverse", QStringLiteral("冲正所选(&Z)..."));
    offerOnlyWith(BtnRefund, Rights::Right::RefundFees);
    offerOnlyWith(BtnReverse, Rights::Right::CorrectFees);
    auto *payButtons = new QHBoxLayout;
    payButtons->addWidget(BtnPay);
    payButtons->addWidget(BtnRefund);
    payButtons->addWidget(BtnReverse);
    payButtons->addStretch();
    payGrid->addLayout(payButtons, 2, 0, 1, 6);

    BtnReceipt = plainButton(this, "BtnReceipt", QStringLiteral("补打收据(&R)..."));
    BtnClose = plainButton(this, "BtnClose", QStringLiteral("关闭(&X)"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnReceipt);
    buttons->addStretch();
    buttons->addWidget(BtnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FrameStudent);
    layout->addWidget(FrameAccount, 1);
    layout->addWidget(FramePay);
    layout->addLayout(buttons);
    setTabChain({TxtStuNo, BtnQuery, LstAccount, TxtAmount, TxtDate, CbxHow, TxtNote, BtnPay,
                 BtnRefund, BtnReverse, BtnReceipt, BtnClose});

    connect(BtnQuery, &QPushButton::clicked, this, [this] { UpdateAccount(); });
    connect(TxtStuNo, &QLineEdit::returnPressed, this, [this] { UpdateAccount(); });
    connect(BtnPay, &QPushButton::clicked, this, [this] { BtnPay_Click(); });
    connect(BtnRefund, &QPushButton::clicked, this, [this] { BtnRefund_Click(); });
    connect(BtnReverse, &QPushButton::clicked, this, [this] { BtnReverse_Click(); });
    connect(BtnReceipt, &QPushButton::clicked, this, [this] { BtnReceipt_Click(); });
    connect(BtnClose, &QPushButton::clicked, this, [this] { close(); });
    // Opening a line does what BtnReceipt does, so a line that is not a payment brings the same
    // message.
    LstAccount->onOpen = [this] { BtnReceipt_Click(); };
}

void FrmFees::formLoad()
{
    LstAccount->rememberIn(QStringLiteral("lists/FrmFees/LstAccount"));
    // Only a starting value: it is not set again after an entry, so a date typed here stays for
    // the next one.
    TxtDate->setText(shortDateText(Clock::today()));
    UpdateAccount();
    adjustSize(); // to what the student's texts need
}

void FrmFees::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOnScreen(this);
}

// Escape reaches a QDialog as reject(); passing it to close() makes it end the form the way
// BtnClose does.
void FrmFees::reject()
{
    close();
}

void FrmFees::UpdateAccount()
{
    // Dropped first, so that after a failed read typedPayment and selectedLine find no account
    // rather than the one before.
    m_account.reset();
    const QString typed = trimSpaces(TxtStuNo->text());
    bool number = false;
    const int stuNo = typed.toInt(&number);
    std::optional<Fees::Account> found;
    // Student numbers are qint16, so the range is checked before the cast: 40000 would otherwise
    // turn into -25536 and ask for another account.
    if (number && stuNo > 0 && stuNo <= 32767) {
        const Fallible<std::optional<Fees::Account>> read = Fees::accountOfStudent(qint16(stuNo));
        if (!read)
            return; // the data store has said why
        found = *read;
    }
    m_account = found;
    // One branch for an empty box, for text that is no valid number and for a number without an
    // account; only the label tells the first apart.
    if (!m_account) {
        LstAccount->rows()->setRows(Recordset());
        LblStudent->setText(typed.isEmpty() ? noStudent
                                            : QStringLiteral("学号 %1 没有费用账户。").arg(typed));
        LblBalance->clear();
        // BtnRefund and BtnReverse are left alone here; their handlers check for an account or a
        // line themselves.
        for (QPushButton *b : {BtnPay, BtnReceipt})
            b->setEnabled(false);
        return;
    }
    const Fees::Account &a = *m_account;
    LblStudent->setText(QStringLiteral("%1 %2 班级:%3 房间:%4%5")
                            .arg(a.student)
                            .arg(a.name, a.className.isEmpty() ? QStringLiteral("-") : a.className)
                            .arg(accountRoomText(a.room, a.roomNo))
                            .arg(a.living ? QString() : QStringLiteral("(已退宿)")));
    // The sign decides the wording: an owed of -300 reads as 300 paid ahead, 0 as settled, and 300
    // as a debt with the day it dates from.
    const Money owed = a.balance.owed();
    QString balance =
        QStringLiteral("应缴 %1,已缴 %2,").arg(a.balance.charged.shown(), a.balance.paid.shown());
    if (owed.isNegative())
        balance += QStringLiteral("预缴 %1").arg((-owed).shown());
    else if (owed.isZero())
        balance += QStringLiteral("已结清");
    else
        balance +=
            QStringLiteral("欠费 %1(自 %2 起)").arg(owed.shown(), shortDateText(a.owingSince));
    LblBalance->setText(balance);
    LstAccount->rows()->setRows(snapshotOf(a.lines));
    // Rows count from 0, so with 5 lines this selects row 4, the last one.
    LstAccount->selectRow(int(a.lines.size()) - 1);
    // Only a student still living in can pay here; BtnRefund does not depend on it.
    BtnPay->setEnabled(a.living);
    BtnReceipt->setEnabled(true);
}

// The pointer leads into m_account and holds only until the next UpdateAccount; null means no
// account, no row or a number outside the lines. A row with 序 3 gives index 2.
const Fees::AccountLine *FrmFees::selectedLine() const
{
    const int row = LstAccount->selectedRow();
    if (!m_account || row < 0)
        return nullptr;
    const qint64 at = LstAccount->rows()->value(row, QStringLiteral("序")).toInt() - 1;
    return at >= 0 && at < m_account->lines.size() ? &m_account->lines.at(at) : nullptr;
}

// Checks in the order account, amount, date and stops at the first that fails, with a message and
// the focus on its box. Payment and refund share it: the amount is entered the same way for both,
// and the function called afterwards decides which way the money goes.
std::optional<Fees::Payment> FrmFees::typedPayment()
{
    if (!m_account) {
        msgBox(noStudent);
        TxtStuNo->setFocus();
        return std::nullopt;
    }
    QString why;
    const std::optional<Money> amount = Money::parse(TxtAmount->text(), &why);
    // why is filled when parsing fails; a zero parses well and so needs a text of its own.
    if (!amount || amount->isZero()) {
        msgBox(amount ? QStringLiteral("金额必须大于零。") : why);
        TxtAmount->setFocus();
        TxtAmount->selectAll();
        return std::nullopt;
    }
    const QDate date = readDate(TxtDate->text());
    if (!date.isValid()) {
        msgBox(QStringLiteral("请输入正确的日期(年/月/日)!"));
        TxtDate->setFocus();
        return std::nullopt;
    }
    Fees::Payment payment;
    payment.account = m_account->id;
    payment.student = m_account->student;
    payment.amount = *amount;
    payment.date = date;
    payment.how = Fees::How(CbxHow->currentData().toInt());
    payment.note = trimSpaces(TxtNote->text());
    return payment;
}

void FrmFees::BtnPay_Click()
{
    const std::optional<Fees::Payment> payment = typedPayment();
    if (!payment)
        return;
    const Fallible<Fees::Receipt> paid = Fees::pay(*payment);
    if (!told(paid.outcome))
        return;
    // Reached only after success, so a refused payment can be corrected and sent again. The
    // account is read anew before the receipt opens, so that the form already shows the payment.
    TxtAmount->clear();
    TxtNote->clear();
    UpdateAccount();
    showReceipt(*paid);
}

void FrmFees::BtnRefund_Click()
{
    const std::optional<Fees::Payment> payment = typedPayment();
    if (!payment)
        return;
    if (!asked(QStringLiteral("确定要给学号 %1 的 %2 退费 %3 吗?")
                   .arg(payment->student)
                   .arg(m_account->name, payment->amount.shown())))
        return;
    if (!told(Fees::refund(*payment).outcome))
        return;
    TxtAmount->clear();
    TxtNote->clear();
    UpdateAccount();
    msgBox(QStringLiteral("已退费 %1。").arg(payment->amount.shown()));
}

void FrmFees::BtnReverse_Click()
{
    using Kind = Fees::AccountLine::Kind;
    const Fees::AccountLine *line = selectedLine();
    if (!line) {
        msgBox(QStringLiteral("请先在费用明细中选择要冲正的一项!"));
        return;
    }
    // The note serves as the reason here and must not be empty; spaces alone do not count.
    const QString reason = trimSpaces(TxtNote->text());
    if (reason.isEmpty()) {
        msgBox(QStringLiteral("请在备注中写明冲正的原因!"));
        TxtNote->setFocus();
        return;
    }
    // A copy, because line points into m_account, which a database change can replace while one of
    // the questions is open.
    const Fees::AccountLine chosen = *line;
    Outcome done;
    // For a charge, the amount typed is what the fee should have been, not the difference: to
    // bring 1200 down to 900, type 900. Unlike in typedPayment, 0 is not turned away here.
    if (chosen.kind == Kind::Charge) {
        QString why;
        const std::optional<Money> shouldBe = Money::parse(TxtAmount->text(), &why);
        if (!shouldBe) {
            msgBox(
                QStringLiteral("请在金额中填写这项费用应收的金额。") +
                (TxtAmount->text().trimmed().isEmpty() ? QString() : QStringLiteral("\r\n") + why));
            TxtAmount->setFocus();
            return;
        }
        if (!asked(QStringLiteral("确定要把这项费用(%1)冲正为 %2 吗?")
                       .arg(chosen.amount.shown(), shouldBe->shown())))
            return;
        done = Fees::correctCharge(chosen.id, *shouldBe, reason).outcome;
    } else if (chosen.kind == Kind::Payment || chosen.kind == Kind::Refund) {
        // A payment or refund is reversed as a whole, so TxtAmount plays no part.
        if (!asked(QStringLiteral("确定要冲正这笔%1(%2)吗?")
                       .arg(Fees::kindText(chosen.kind), chosen.amount.shown())))
            return;
        done = Fees::reverse(chosen.id, reason).outcome;
    } else {
        msgBox(QStringLiteral("冲正记录本身不能再冲正。"));
        return;
    }
    if (!told(done))
        return;
    TxtAmount->clear();
    TxtNote->clear();
    UpdateAccount();
}

void FrmFees::BtnReceipt_Click()
{
    const Fees::AccountLine *line = selectedLine();
    // A refund does not count as a payment here and gets the message too.
    if (!line || line->kind != Fees::AccountLine::Kind::Payment) {
        msgBox(QStringLiteral("请先在费用明细中选择一笔缴费!"));
        return;
    }
    // Two levels: the read can fail, or there may be no receipt for the line; in both cases
    // nothing opens.
    const Fallible<std::optional<Fees::Receipt>> receipt = Fees::receipt(line->id);
    if (!receipt || !*receipt)
        return;
    showReceipt(**receipt);
}

// Serves both the receipt of a new payment and the reprint of an earlier one.
void FrmFees::showReceipt(const Fees::Receipt &receipt)
{
    Forms::showModal<FrmReceipt>(receipt);
}
