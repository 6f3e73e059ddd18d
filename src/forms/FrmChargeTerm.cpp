/*
 * Plans the fees of the term picked in CbxTerm, shows them line by line, and writes them once the
 * user agrees. Loading, picking a term and a relevant database change lead to UpdatePlan, which
 * keeps the plan in m_plan and fills the list and summary from it. BtnCharge_Click hands that same
 * m_plan to Fees::chargeTerm, so what was shown is what is asked for, and then plans again. The
 * combo has to be filled before planning, because UpdatePlan reads the term from its current
 * entry.
 */
#include "FrmChargeTerm.h"

#include "common/BusyCursor.h"
#include "common/FeeLists.h"
#include "common/ListExport.h"
#include "common/ListPrint.h"
#include "common/MessageBox.h"
#include "common/ReportView.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QString title = QStringLiteral("生成本学期费用");

Recordset snapshotOf(const QList<Fees::ChargeLine> &lines)
{
    // Values are added in the order of these ten names, and endRow closes the row, so a new column
    // needs a name here, a value at the same place below and a column in LstCharges.
    FeeRows rows({QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("班级"),
                  QStringLiteral("房间"), QStringLiteral("类型"), QStringLiteral("从"),
                  QStringLiteral("到"), QStringLiteral("计算"), QStringLiteral("已收"),
                  QStringLiteral("金额")});
    for (const Fees::ChargeLine &l : lines) {
        rows.number(l.student).text(l.name).text(l.className).number(l.roomNo).text(l.typeName);
        rows.date(l.from).date(l.to).text(l.basis).money(l.charged).money(l.amount).endRow();
    }
    return rows.finish();
}

} // namespace

FrmChargeTerm::FrmChargeTerm()
    : m_changes([this](const DBCtrl::Change &change) {
          using DBCtrl::Table;
          // fillTerms goes first because UpdatePlan plans for the term it leaves current. The
          // callback uses widgets that the constructor's body creates later, so no change may be
          // reported while the form is still being built.
          if (change.tables &
              (Table::Fees | Table::Students | Table::Stays | Table::Types | Table::Settings)) {
              fillTerms();
              UpdatePlan();
          }
      })
{
    setObjectName(QStringLiteral("FrmChargeTerm"));
    setWindowTitle(QStringLiteral("Tarnwick - ") + title);
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    auto *termLabel = new QLabel(QStringLiteral("学期:"), this);
    termLabel->setObjectName(QStringLiteral("LblTerm"));
    CbxTerm = new QComboBox(this);
    CbxTerm->setObjectName(QStringLiteral("CbxTerm"));
    CbxTerm->setAccessibleName(QStringLiteral("学期"));
    termLabel->setBuddy(CbxTerm);
    CbxTerm->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    LblMethod = new QLabel(this);
    LblMethod->setObjectName(QStringLiteral("LblMethod"));
    auto *top = new QHBoxLayout;
    top->addWidget(termLabel);
    top->addWidget(CbxTerm);
    top->addWidget(LblMethod, 1);

    FramePlan = new QGroupBox(QStringLiteral("将生成的费用"), this);
    FramePlan->setObjectName(QStringLiteral("FramePlan"));
    const Qt::Alignment centre = Qt::AlignHCenter;
    LstCharges = new ReportView(
        new RecordsetModel({{QStringLiteral("学号"), QStringLiteral("学号"), Qt::AlignLeft},
                            {QStringLiteral("姓名"), QStringLiteral("姓名"), centre},
                            {QStringLiteral("班级"), QStringLiteral("班级"), centre},
                            {QStringLiteral("房间"), QStringLiteral("房间"), centre},
                            {QStringLiteral("类型"), QStringLiteral("类型"), centre},
                            {QStringLiteral("从"), QStringLiteral("从"), centre, nullptr, true},
                            {QStringLiteral("到"), QStringLiteral("到"), centre, nullptr, true},
                            {QStringLiteral("计算"), QStringLiteral("计算"), centre},
                            moneyColumn(QStringLiteral("已收"), QStringLiteral("已收")),
                            moneyColumn(QStringLiteral("金额"), QStringLiteral("金额"))}),
        {900, 1200, 1600, 800, 1100, 1200, 1200, 1200, 1300, 1300}, FramePlan);
    LstCharges->setObjectName(QStringLiteral("LstCharges"));
    LstCharges->setAccessibleName(FramePlan->title());
    LstCharges->setMinimumSize(twips(9000), twips(4000));
    ListExport::attach(LstCharges, title);
    ListPrint::attach(LstCharges, [this] {
        return ListPrint::Heading{title, CbxTerm->currentText()};
    });
    LblSummary = new QLabel(FramePlan);
    LblSummary->setObjectName(QStringLiteral("LblSummary"));
    LblSummary->setWordWrap(true);
    auto *planLayout = new QVBoxLayout(FramePlan);
    planLayout->addWidget(LstCharges, 1);
    planLayout->addWidget(LblSummary);

    BtnCharge = new QPushButton(QStringLiteral("生成费用(&G)"), this);
    BtnCharge->setObjectName(QStringLiteral("BtnCharge"));
    // Buttons in a QDialog are auto-default unless told otherwise, so without this Enter could
    // start the charging.
    BtnCharge->setAutoDefault(false);
    BtnClose = new QPushButton(QStringLiteral("关闭(&X)"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnCharge);
    buttons->addWidget(BtnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(FramePlan, 1);
    layout->addLayout(buttons);
    setTabChain({CbxTerm, LstCharges, BtnCharge, BtnClose});

    // activated comes only from the user's choice, not from setCurrentIndex, so the code that
    // fills the combo has to call UpdatePlan itself.
    connect(CbxTerm, &QComboBox::activated, this, [this] { UpdatePlan(); });
    connect(BtnCharge, &QPushButton::clicked, this, [this] { BtnCharge_Click(); });
    connect(BtnClose, &QPushButton::clicked, this, [this] { close(); });

    // The size wanted is first cut to the screen, then raised to the smallest the layout can use,
    // so that minimum wins on a very small screen. With 1366 by 728 available, the limit is 1350
    // by 664.
    QSize wanted(twips(13000), twips(8000));
    if (const QScreen *at = screen())
        wanted = wanted.boundedTo(at->availableGeometry().size() - QSize(16, 64));
    resize(wanted.expandedTo(minimumSizeHint()));
}

void FrmChargeTerm::formLoad()
{
    LstCharges->rememberIn(QStringLiteral("lists/FrmChargeTerm/LstCharges"));
    fillTerms();
    // The outer test says whether the read worked, the inner one whether there is a current term.
    // Without either, or when the term is not in the combo, the choice made by fillTerms stays.
    if (const Fallible<std::optional<Fees::Term>> current = Fees::currentTerm();
        current && *current) {
        const int at = CbxTerm->findData((*current)->id);
        if (at >= 0)
            CbxTerm->setCurrentIndex(at);
    }
    UpdatePlan();
}

void FrmChargeTerm::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOnScreen(this);
}

void FrmChargeTerm::fillTerms()
{
    // Read before clear() empties the combo; an empty one yields 0.
    const qint64 chosen = CbxTerm->currentData().toLongLong();
    const Fallible<QList<Fees::Term>> terms = Fees::terms();
    if (!terms)
        return;
    CbxTerm->clear();
    for (const Fees::Term &term : *terms)
        CbxTerm->addItem(term.shown(), term.id);
    const int at = CbxTerm->findData(chosen);
    // A term that is gone gives way to the last one: of 3 entries that is index 2. Without terms
    // the result is -1, no choice, which UpdatePlan answers with a hint.
    CbxTerm->setCurrentIndex(at >= 0 ? at : CbxTerm->count() - 1);
}

void FrmChargeTerm::UpdatePlan()
{
    // Emptied before anything can fail, so that no plan of an earlier term is left for
    // BtnCharge_Click to write.
    m_plan = Fees::ChargePlan();
    LblMethod->setText(QStringLiteral("计算方法:") + Fees::caption(Fees::method()));
    if (CbxTerm->currentIndex() < 0) {
        LstCharges->rows()->setRows(Recordset());
        LblSummary->setText(QStringLiteral("还没有学期。请先在“学期与收费标准…”中添加学期和"
                                           "各房间类型的收费标准。"));
        BtnCharge->setEnabled(false);
        return;
    }
    const BusyCursor busy;
    const Fallible<Fees::ChargePlan> plan = Fees::planCharges(CbxTerm->currentData().toLongLong());
    if (!plan) {
        told(plan.outcome);
        return;
    }
    m_plan = *plan;
    LstCharges->rows()->setRows(snapshotOf(m_plan.lines));
    LstCharges->selectFirstRow();
    // taken is a negative sum and is turned round for the text: -200 reads as a decrease of 200.
    QString summary =
        m_plan.isEmpty()
            ? QStringLiteral("这个学期的费用都已生成,没有要生成的费用。")
            : QStringLiteral("将为 %1 名学生生成 %2 项费用:增加 %3,减少 %4,合计 %5。")
                  .arg(m_plan.residences)
                  .arg(m_plan.lines.size())
                  .arg(m_plan.added.shown(), (-m_plan.taken).shown(), m_plan.total().shown());
    // Added to an empty plan's text as well, since a missing price may be why nothing is listed.
    if (!m_plan.unpriced.isEmpty())
        summary += QStringLiteral("\n没有收费标准、不收费的房间类型:") +
                   m_plan.unpriced.join(QStringLiteral("、"));
    LblSummary->setText(summary);
    BtnCharge->setEnabled(!m_plan.isEmpty());
}

void FrmChargeTerm::BtnCharge_Click()
{
    if (m_plan.isEmpty())
        return;
    if (msgBox(QStringLiteral("确定要为 %1 生成上面列出的 %2 项费用(合计 %3)吗?")
                   .arg(m_plan.term.name)
                   .arg(m_plan.lines.size())
                   .arg(m_plan.total().shown()),
               MsgButtons::OkCancel) != MsgAnswer::Ok)
        return;
    const BusyCursor busy;
    DBCtrl::HeldChanges held;
    const Fallible<Fees::ChargePlan> made = Fees::chargeTerm(m_plan);
    // Handled before told() so that this case gets its own text: the data behind the plan has
    // changed since the preview, and no fee was written.
    if (made.outcome.is(Outcome::Kind::Changed)) {
        msgBox(QStringLiteral("数据库在预览之后有了变化(可能是别的电脑改过),没有生成任何费用。"
                              "请查看更新后的预览。"));
    } else if (told(made.outcome)) {
        msgBox(QStringLiteral("已为 %1 名学生生成 %2 项费用,合计 %3。")
                   .arg(made->residences)
                   .arg(made->lines.size())
                   .arg(made->total().shown()));
    }
    // Run after success and failure alike: the preview then shows what is still to be charged, or
    // the new state the message speaks of.
    UpdatePlan();
}
