/*
 * Keeps the terms and the prices of the room types in two lists with edit boxes under them. The
 * handlers check the input, call Fees, and after success have UpdateTerms or UpdatePrices read the
 * data again; these also run when the database reports a change. m_terms and m_prices mirror the
 * last good read, and fields without a column of their own lead from a selected row back to them.
 * Selecting a term copies it into the boxes, where it is edited or serves as the start of a new
 * one.
 */
#include "FrmFeeTerms.h"

#include "common/FeeLists.h"
#include "common/LabelledField.h"
#include "common/MessageBox.h"
#include "common/PrintButtons.h"
#include "common/ReportView.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "data/base/Text.h"
#include "data/dormitory/RoomTypes.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString title = QStringLiteral("学期与收费标准");

// Anything but OK counts as no.
bool asked(const QString &text)
{
    return msgBox(text, MsgButtons::OkCancel) == MsgAnswer::Ok;
}

} // namespace

FrmFeeTerms::FrmFeeTerms()
    : m_changes([this](const DBCtrl::Change &change) {
          using DBCtrl::Table;
          // The callback uses widgets that the constructor's body creates later, so no change may
          // be reported while the form is still being built.
          if (change.tables & (Table::Fees | Table::Types | Table::Settings)) {
              UpdateTerms();
              UpdatePrices();
          }
      })
{
    setObjectName(QStringLiteral("FrmFeeTerms"));
    setWindowTitle(QStringLiteral("Tarnwick - ") + title);
    setFixedDialogFrame(this);
    const Qt::Alignment centre = Qt::AlignHCenter;

    FrameTerms = new QGroupBox(QStringLiteral("学期"), this);
    FrameTerms->setObjectName(QStringLiteral("FrameTerms"));
    LstTerms = new ReportView(
        new RecordsetModel(
            {{QStringLiteral("学期名称"), QStringLiteral("学期名称"), Qt::AlignLeft},
             {QStringLiteral("开始日期"), QStringLiteral("开始日期"), centre, nullptr, true},
             {QStringLiteral("结束日期"), QStringLiteral("结束日期"), centre, nullptr, true},
             {QStringLiteral("天数"), QStringLiteral("天数"), centre}}),
        {3000, 1400, 1400, 800}, FrameTerms);
    LstTerms->setObjectName(QStringLiteral("LstTerms"));
    LstTerms->setAccessibleName(FrameTerms->title());
    LstTerms->setMinimumSize(twips(7000), twips(1500));
    auto *termGrid = new QGridLayout;
    TxtTermName = new QLineEdit(FrameTerms);
    TxtTermName->setMaxLength(50);
    TxtTermName->setPlaceholderText(QStringLiteral("例如 2026-2027学年第一学期"));
    TxtFirst = new QLineEdit(FrameTerms);
    TxtLast = new QLineEdit(FrameTerms);
    for (QLineEdit *date : {TxtFirst, TxtLast})
        date->setPlaceholderText(QStringLiteral("年/月/日"));
    addLabelledField(termGrid, "LblTermName", QStringLiteral("学期名称:"), TxtTermName,
                     "TxtTermName", 0, 0);
    addLabelledField(termGrid, "LblFirst", QStringLiteral("开始日期:"), TxtFirst, "TxtFirst", 1, 0);
    addLabelledField(termGrid, "LblLast", QStringLiteral("结束日期:"), TxtLast, "TxtLast", 1, 2);
    // The name box leaves its single cell and comes back across columns 1 to 3, so that it is as
    // wide as the row of dates below it.
    termGrid->removeWidget(TxtTermName);
    termGrid->addWidget(TxtTermName, 0, 1, 1, 3);
    BtnTermAdd = plainButton(FrameTerms, "BtnTermAdd", QStringLiteral("添加学期(&A)"));
    BtnTermEdit = plainButton(FrameTerms, "BtnTermEdit", QStringLiteral("修改学期(&E)"));
    BtnTermDel = plainButton(FrameTerms, "BtnTermDel", QStringLiteral("删除学期(&D)"));
    auto *termButtons = new QHBoxLayout;
    for (QPushButton *b : {BtnTermAdd, BtnTermEdit, BtnTermDel})
        termButtons->addWidget(b);
    termGrid->addLayout(termButtons, 1, 4);
    auto *terms = new QVBoxLayout(FrameTerms);
    terms->addWidget(LstTerms, 1);
    terms->addLayout(termGrid);

    FramePrices = new QGroupBox(QStringLiteral("收费标准"), this);
    FramePrices->setObjectName(QStringLiteral("FramePrices"));
    LstPrices = new ReportView(
        new RecordsetModel(
            {{QStringLiteral("房间类型"), QStringLiteral("房间类型"), Qt::AlignLeft},
             {QStringLiteral("自学期起"), QStringLiteral("自学期起"), centre},
             {QStringLiteral("开始日期"), QStringLiteral("开始日期"), centre, nullptr, true},
             moneyColumn(QStringLiteral("收费标准"), QStringLiteral("收费标准"))}),
        {1500, 3000, 1400, 1400}, FramePrices);
    LstPrices->setObjectName(QStringLiteral("LstPrices"));
    LstPrices->setAccessibleName(FramePrices->title());
    LstPrices->setMinimumSize(twips(7000), twips(1500));
    auto *priceGrid = new QGridLayout;
    CbxType = new QComboBox(FramePrices);
    CbxFromTerm = new QComboBox(FramePrices);
    CbxFromTerm->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    TxtPrice = new QLineEdit(FramePrices);
    addLabelledField(priceGrid, "LblType", QStringLiteral("房间类型:"), CbxType, "CbxType", 0, 0);
    addLabelledField(priceGrid, "LblFromTerm", QStringLiteral("自学期起:"), CbxFromTerm,
                     "CbxFromTerm", 0, 2);
    addLabelledField(priceGrid, "LblPrice", QStringLiteral("收费标准(元):"), TxtPrice, "TxtPrice",
                     1, 0);
    LblPeriod = new QLabel(FramePrices);
    LblPeriod->setObjectName(QStringLiteral("LblPeriod"));
    priceGrid->addWidget(LblPeriod, 0, 4);
    BtnPriceSet = plainButton(FramePrices, "BtnPriceSet", QStringLiteral("设置收费标准(&S)"));
    BtnPriceDel = plainButton(FramePrices, "BtnPriceDel", QStringLiteral("删除所选标准(&R)"));
    auto *priceButtons = new QHBoxLayout;
    priceButtons->addWidget(BtnPriceSet);
    priceButtons->addWidget(BtnPriceDel);
    priceGrid->addLayout(priceButtons, 1, 2, 1, 3);
    auto *prices = new QVBoxLayout(FramePrices);
    prices->addWidget(LstPrices, 1);
    prices->addLayout(priceGrid);

    BtnClose = plainButton(this, "BtnClose", QStringLiteral("关闭(&X)"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FrameTerms, 1);
    layout->addWidget(FramePrices, 1);
    layout->addLayout(buttons);
    setTabChain({LstTerms, TxtTermName, TxtFirst, TxtLast, BtnTermAdd, BtnTermEdit, BtnTermDel,
                 LstPrices, CbxType, CbxFromTerm, TxtPrice, BtnPriceSet, BtnPriceDel, BtnClose});

    connect(BtnTermAdd, &QPushButton::clicked, this, [this] { BtnTermAdd_Click(); });
    connect(BtnTermEdit, &QPushButton::clicked, this, [this] { BtnTermEdit_Click(); });
    connect(BtnTermDel, &QPushButton::clicked, this, [this] { BtnTermDel_Click(); });
    connect(BtnPriceSet, &QPushButton::clicked, this, [this] { BtnPriceSet_Click(); });
    connect(BtnPriceDel, &QPushButton::clicked, this, [this] { BtnPriceDel_Click(); });
    connect(BtnClose, &QPushButton::clicked, this, [this] { close(); });
    // The boxes follow the current row, whether the user or the code moves it.
    connect(LstTerms->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { termSelected(); });
}

void FrmFeeTerms::formLoad()
{
    // Without the types the form still opens; CbxType stays empty and BtnPriceSet_Click asks for a
    // type.
    const Fallible<QList<RoomTypes::RoomType>> types = RoomTypes::list();
    if (types) {
        for (const RoomTypes::RoomType &type : *types)
            CbxType->addItem(type.name, int(type.id));
    }
    UpdateTerms();
    UpdatePrices();
    adjustSize(); // to the lists of terms filled in
}

void FrmFeeTerms::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOver(this, QApplication::activeWindow());
}

void FrmFeeTerms::UpdateTerms()
{
    const Fallible<QList<Fees::Term>> terms = Fees::terms();
    if (!terms)
        return;
    // Both choices are noted before the list and the combo are refilled, and only after a good
    // read, so a failure leaves the screen as it was.
    const qint64 kept = selectedTerm();
    const qint64 from = CbxFromTerm->currentData().toLongLong();
    // Replaced before the rows are, because selecting a row below calls termSelected, which looks
    // the id up in m_terms.
    m_terms = *terms;
    // 编号 has no column in LstTerms; it carries the id that selectedTerm reads.
    FeeRows rows({QStringLiteral("学期名称"), QStringLiteral("开始日期"),
                  QStringLiteral("结束日期"), QStringLiteral("天数"), QStringLiteral("编号")});
    CbxFromTerm->clear();
    for (const Fees::Term &t : std::as_const(m_terms)) {
        rows.text(t.name).date(t.first).date(t.last).number(t.days()).number(t.id).endRow();
        CbxFromTerm->addItem(t.name, t.id);
    }
    LstTerms->rows()->setRows(rows.finish());
    // The first row is the fallback; the loop then moves to the term selected before, if it still
    // exists.
    LstTerms->selectFirstRow();
    for (int row = 0; row < m_terms.size(); ++row) {
        if (LstTerms->rows()->value(row, QStringLiteral("编号")).toInt() == kept)
            LstTerms->selectRow(row);
    }
    const int at = CbxFromTerm->findData(from);
    // Without the former choice the last term is taken: index 3 of 4, or -1, no choice, when there
    // are none.
    CbxFromTerm->setCurrentIndex(at >= 0 ? at : CbxFromTerm->count() - 1);
}

void FrmFeeTerms::UpdatePrices()
{
    const Fallible<QList<Fees::Price>> prices = Fees::prices();
    if (!prices)
        return;
    m_prices = *prices;
    const Fees::Period period = Fees::period();
    LblPeriod->setText(QStringLiteral("(每%1的费用)").arg(Fees::periodWord(period)));
    // 序 has no column in LstPrices; it holds the index into m_prices, so BtnPriceDel_Click finds
    // the price whatever row it stands in.
    FeeRows rows({QStringLiteral("房间类型"), QStringLiteral("自学期起"),
                  QStringLiteral("开始日期"), QStringLiteral("收费标准"), QStringLiteral("序")});
    for (qsizetype i = 0; i < m_prices.size(); ++i) {
        const Fees::Price &p = m_prices.at(i);
        // A price whose type has no name shows the type's number instead: type 3 reads as 3.
        rows.text(p.typeName.isEmpty() ? QString::number(p.type) : p.typeName)
            .text(p.fromTermName)
            .date(p.fromFirst)
            .money(p.amount)
            .number(i)
            .endRow();
    }
    LstPrices->rows()->setRows(rows.finish());
    LstPrices->selectFirstRow();
}

qint64 FrmFeeTerms::selectedTerm() const
{
    const int row = LstTerms->selectedRow();
    // 0 stands for no selection, and the callers take it as such.
    return row < 0 ? 0 : LstTerms->rows()->value(row, QStringLiteral("编号")).toInt();
}

void FrmFeeTerms::termSelected()
{
    const qint64 id = selectedTerm();
    // If no term has the id, the boxes keep what they hold, so typed text is not lost when the
    // selection goes.
    for (const Fees::Term &t : std::as_const(m_terms)) {
        if (t.id == id) {
            TxtTermName->setText(t.name);
            TxtFirst->setText(shortDateText(t.first));
            TxtLast->setText(shortDateText(t.last));
        }
    }
}

// Reads and checks the three boxes for adding and editing alike. It stops at the first bad one,
// says why and puts the cursor there; the results are to be used only when it returns true.
bool FrmFeeTerms::typedTerm(QString *name, QDate *first, QDate *last)
{
    *name = trimSpaces(TxtTermName->text());
    if (name->isEmpty()) {
        msgBox(QStringLiteral("请输入学期名称!"));
        TxtTermName->setFocus();
        return false;
    }
    *first = readDate(TxtFirst->text());
    *last = readDate(TxtLast->text());
    // Each date travels with its box, so the focus goes to the one that is wrong, the first day
    // before the last.
    for (const auto &[date, box] : {std::pair{*first, TxtFirst}, std::pair{*last, TxtLast}}) {
        if (!date.isValid()) {
            msgBox(QStringLiteral("请输入正确的日期(年/月/日)!"));
            box->setFocus();
            return false;
        }
    }
    return true;
}

void FrmFeeTerms::BtnTermAdd_Click()
{
    QString name;
    QDate first, last;
    if (!typedTerm(&name, &first, &last))
        return;
    const Fallible<qint64> added = Fees::addTerm(name, first, last);
    if (!told(added.outcome))
        return;
    // UpdateTerms goes back to the row selected before, so the new term has to be looked up by its
    // id and selected afterwards.
    UpdateTerms();
    for (int row = 0; row < m_terms.size(); ++row) {
        if (LstTerms->rows()->value(row, QStringLiteral("编号")).toInt() == *added)
            LstTerms->selectRow(row);
    }
}

void FrmFeeTerms::BtnTermEdit_Click()
{
    const qint64 id = selectedTerm();
    if (id == 0) {
        msgBox(QStringLiteral("请先选择要修改的学期!"));
        return;
    }
    QString name;
    QDate first, last;
    // The checks run left to right: nothing is sent to Fees unless the boxes are good, and the
    // list is read again only after success.
    if (typedTerm(&name, &first, &last) && told(Fees::editTerm(id, name, first, last)))
        UpdateTerms();
}

void FrmFeeTerms::BtnTermDel_Click()
{
    const qint64 id = selectedTerm();
    if (id == 0) {
        msgBox(QStringLiteral("请先选择要删除的学期!"));
        return;
    }
    // The name comes from the row, not from TxtTermName, which may have been typed over since.
    const QString name =
        LstTerms->rows()->value(LstTerms->selectedRow(), QStringLiteral("学期名称")).toString();
    if (asked(QStringLiteral("确定要删除学期[%1]吗?").arg(name)) && told(Fees::deleteTerm(id)))
        UpdateTerms();
}

void FrmFeeTerms::BtnPriceSet_Click()
{
    if (CbxType->currentIndex() < 0) {
        msgBox(QStringLiteral("请选择房间类型!"));
        return;
    }
    // UpdateTerms picks an entry whenever there is a term, so no choice here means there are none,
    // and the focus goes to where one is entered.
    if (CbxFromTerm->currentIndex() < 0) {
        msgBox(QStringLiteral("请先添加学期!"));
        TxtTermName->setFocus();
        return;
    }
    // parse puts its reason into why when it yields no amount; the text is then selected so that
    // typing replaces it.
    QString why;
    const std::optional<Money> amount = Money::parse(TxtPrice->text(), &why);
    if (!amount) {
        msgBox(why);
        TxtPrice->setFocus();
        TxtPrice->selectAll();
        return;
    }
    if (told(Fees::setPrice(qint16(CbxType->currentData().toInt()),
                            CbxFromTerm->currentData().toLongLong(), *amount))) {
        // Emptied only once the price is stored; after a failure the amount stays to be corrected.
        TxtPrice->clear();
        UpdatePrices();
    }
}

void FrmFeeTerms::BtnPriceDel_Click()
{
    const int row = LstPrices->selectedRow();
    if (row < 0) {
        msgBox(QStringLiteral("请先选择要删除的收费标准!"));
        return;
    }
    // A copy, because m_prices is replaced with the next read, which a database change can bring
    // about while the question is open.
    const Fees::Price p =
        m_prices.value(LstPrices->rows()->value(row, QStringLiteral("序")).toInt());
    // The type and the starting term together name the price to remove; the amount is only shown
    // in the question.
    if (asked(QStringLiteral("确定要删除[%1]自%2起的收费标准 %3 吗?")
                  .arg(p.typeName, p.fromTermName, p.amount.shown())) &&
        told(Fees::removePrice(p.type, p.fromTerm)))
        UpdatePrices();
}
