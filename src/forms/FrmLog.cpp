/*
 * Lists the audit log under a filter, prints it and undoes single changes. filter() turns the
 * controls into an AuditLog::Filter; UpdateLogList queries with it and refills LstLog, and
 * printout() puts the filter into words above the table. formLoad fills the users before the first
 * query, because filter() reads the one chosen, and the subscription in the header repeats both
 * steps when the database changes. UndoEntry takes the entry number from the selected row, asks,
 * and runs the undo while change notices are held back.
 */
#include "FrmLog.h"

#include "common/LabelledField.h"
#include "common/ListExport.h"
#include "common/MessageBox.h"
#include "common/MoveInCheck.h"
#include "common/PrintButtons.h"
#include "common/ReportDocument.h"
#include "common/ReportView.h"
#include "common/RightControls.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "data/base/Clock.h"
#include "data/dormitory/Undo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString title = QStringLiteral("操作记录");
const QString allUsers = QStringLiteral("所有用户");
const QString allRecords = QStringLiteral("所有记录");

// A day chosen when its box is ticked.
QDateEdit *dayBox(QWidget *parent, QCheckBox *ticked)
{
    auto *box = new QDateEdit(Clock::today(), parent);
    box->setDisplayFormat(QStringLiteral("yyyy/M/d"));
    box->setCalendarPopup(true);
    // Starts disabled to match its unticked check box; toggled fires only on a change, so the
    // first state has to be set here.
    box->setEnabled(false);
    // Room for the longest date beside the calendar's button.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("2026/12/22")) +
                         box->sizeHint().height() * 2);
    QObject::connect(ticked, &QCheckBox::toggled, box, &QWidget::setEnabled);
    return box;
}

} // namespace

FrmLog::FrmLog()
{
    setObjectName(QStringLiteral("FrmLog"));
    setWindowTitle(QStringLiteral("Tarnwick - ") + title);
    setNoMaximizeFrame(this);

    Frame1 = new QGroupBox(QStringLiteral("筛选"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *filters = new QGridLayout(Frame1);
    CbxUser = new QComboBox(Frame1);
    addLabelledField(filters, "Label1", QStringLiteral("用户:"), CbxUser, "CbxUser", 0, 0);
    CbxRecord = new QComboBox(Frame1);
    // The shown text is what counts, not the index: filter() passes it to AuditLog::recordNamed,
    // so the entries added after this one must keep the names that recordName gives.
    CbxRecord->addItem(allRecords);
    for (const AuditLog::Record record : AuditLog::records())
        CbxRecord->addItem(AuditLog::recordName(record));
    addLabelledField(filters, "Label2", QStringLiteral("记录:"), CbxRecord, "CbxRecord", 1, 0);
    TxtRecordKey = new QLineEdit(Frame1);
    addLabelledField(filters, "Label3", QStringLiteral("编号或名称:"), TxtRecordKey, "TxtRecordKey",
                     1, 2);
    ChkFrom = new QCheckBox(QStringLiteral("从:"), Frame1);
    ChkFrom->setObjectName(QStringLiteral("ChkFrom"));
    DtpFrom = dayBox(Frame1, ChkFrom);
    DtpFrom->setObjectName(QStringLiteral("DtpFrom"));
    DtpFrom->setAccessibleName(QStringLiteral("从"));
    ChkTo = new QCheckBox(QStringLiteral("到:"), Frame1);
    ChkTo->setObjectName(QStringLiteral("ChkTo"));
    DtpTo = dayBox(Frame1, ChkTo);
    DtpTo->setObjectName(QStringLiteral("DtpTo"));
    DtpTo->setAccessibleName(QStringLiteral("到"));
    auto *days = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{ChkFrom, DtpFrom, ChkTo, DtpTo})
        days->addWidget(w);
    days->addStretch();
    filters->addLayout(days, 0, 2, 1, 2);
    BtnQuery = plainButton(Frame1, "BtnQuery", QStringLiteral("查询(&Q)"));
    BtnQuery->setDefault(true);
    // The button stands beside both rows of filters, user and days above, record and key below;
    // spare width goes to the column of the key box.
    filters->addWidget(BtnQuery, 0, 4, 2, 1);
    filters->setColumnStretch(3, 1);

    Frame2 = new QGroupBox(title, this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    const Qt::Alignment centre = Qt::AlignHCenter;
    // 编号 has no column here, yet UndoEntry reads it from the rows, so the query must go on
    // returning it.
    auto *model = new RecordsetModel(
        {{QStringLiteral("时间"), QStringLiteral("时间"), Qt::AlignLeft, AuditLog::timeText},
         {QStringLiteral("用户"), QStringLiteral("用户"), centre},
         {QStringLiteral("操作"), QStringLiteral("操作"), centre},
         {QStringLiteral("对象"), QStringLiteral("对象"), centre},
         {QStringLiteral("记录"), QStringLiteral("记录"), centre},
         {QStringLiteral("原值"), QStringLiteral("原值"), Qt::AlignLeft},
         {QStringLiteral("新值"), QStringLiteral("新值"), Qt::AlignLeft}});
    LstLog = new ReportView(model, {2300, 1200, 1000, 1000, 900, 3600, 3600}, Frame2);
    LstLog->setObjectName(QStringLiteral("LstLog"));
    LstLog->setAccessibleName(title);
    LstLog->setMinimumSize(twips(12000), twips(5000));
    ListExport::attach(LstLog, title);
    LblLogCount = new QLabel(QStringLiteral("记录数:0"), Frame2);
    LblLogCount->setObjectName(QStringLiteral("LblLogCount"));
    BtnUndo = plainButton(Frame2, "BtnUndo", QStringLiteral("撤销(&U)"));
    BtnUndo->setToolTip(QStringLiteral("撤销所选记录所在的那次修改"));
    auto *list = new QVBoxLayout(Frame2);
    list->addWidget(LstLog, 1);
    auto *foot = new QHBoxLayout;
    foot->addWidget(LblLogCount, 1);
    foot->addWidget(BtnUndo);
    list->addLayout(foot);

    const PrintButtons printing = addPrintButtons(this);
    BtnPreview = printing.preview;
    BtnPrint = printing.print;
    BtnPdf = printing.pdf;
    BtnReturn = printing.back;

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2, 1);
    layout->addLayout(printing.row);
    // BtnReturn is left out of this list, so the way back does not hang on the right to read the
    // log. BtnUndo gets a right of its own below.
    for (QWidget *w :
         std::initializer_list<QWidget *>{Frame1, Frame2, BtnPreview, BtnPrint, BtnPdf})
        offerOnlyWith(w, Rights::Right::ReadLog);
    offerOnlyWith(BtnUndo, Rights::Right::Undo);

    connect(BtnQuery, &QPushButton::clicked, this, [this] { UpdateLogList(); });
    // Enter needs its own connection: a default button answers it in a QDialog, and this window is
    // a plain QWidget.
    connect(TxtRecordKey, &QLineEdit::returnPressed, this, [this] { UpdateLogList(); });
    connect(BtnUndo, &QPushButton::clicked, this, [this] { UndoEntry(); });
    connect(BtnPreview, &QPushButton::clicked, this, [this] { printout().preview(this); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { printout().printAsked(this); });
    connect(BtnPdf, &QPushButton::clicked, this, [this] { printout().saveAsPdfAsked(this); });
    connect(BtnReturn, &QPushButton::clicked, this, [this] { Forms::unload(this); });
}

void FrmLog::formLoad()
{
    Forms::leadsBackToMenu(this);
    LstLog->rememberIn(QStringLiteral("lists/FrmLog/LstLog"));
    // Stops before the queries, so the list is not filled here for a user without the right.
    if (!Rights::allows(Rights::Right::ReadLog))
        return;
    fillUsers();
    UpdateLogList();
}

void FrmLog::showEvent(QShowEvent *event)
{
    Form<QWidget>::showEvent(event);
    centreOnScreen(this);
}

void FrmLog::fillUsers()
{
    const Fallible<QStringList> names = AuditLog::users();
    if (!names)
        return;
    // The choice is read before clear() empties the box. A name no longer listed gives -1 from
    // findText, which qMax raises to 0, the entry for all users.
    const QString chosen = CbxUser->currentText();
    CbxUser->clear();
    CbxUser->addItem(allUsers);
    CbxUser->addItems(*names);
    CbxUser->setCurrentIndex(qMax(0, CbxUser->findText(chosen)));
}

AuditLog::Filter FrmLog::filter() const
{
    AuditLog::Filter chosen;
    // Index 0 is the entry for all users and -1 an empty box; both leave the user empty, which
    // printout() words as all users. A date whose box is unticked likewise stays unset, and
    // printout() tests for that with isValid().
    if (CbxUser->currentIndex() > 0)
        chosen.user = CbxUser->currentText();
    if (ChkFrom->isChecked())
        chosen.from = DtpFrom->date();
    if (ChkTo->isChecked())
        chosen.to = DtpTo->date();
    chosen.record = AuditLog::recordNamed(CbxRecord->currentText());
    chosen.key = TxtRecordKey->text().trimmed();
    return chosen;
}

void FrmLog::UpdateLogList()
{
    // A failed query has said why; the list keeps what it showed.
    const Fallible<Recordset> entries = AuditLog::list(filter());
    if (!entries)
        return;
    LstLog->rows()->setRows(*entries);
    // Gives UndoEntry an entry to work on as soon as there are rows. The refresh after a database
    // change passes here too, so the selection goes back to the top then.
    LstLog->selectFirstRow();
    LblLogCount->setText(QStringLiteral("记录数:") + QString::number(entries->recordCount()));
}

ReportDocument FrmLog::printout() const
{
    ReportDocument document(title, Clock::now());
    const AuditLog::Filter chosen = filter();
    QStringList what;
    what.append(chosen.user.isEmpty() ? allUsers : QStringLiteral("用户 ") + chosen.user);
    // With only 从 ticked at 2026/3/1 this gives "2026/3/1 至 现在", with only 到 ticked at that day
    // "最早 至 2026/3/1"; with neither, the days are left out of the line.
    if (chosen.from.isValid() || chosen.to.isValid())
        what.append(QStringLiteral("%1 至 %2")
                        .arg(chosen.from.isValid() ? DtpFrom->text() : QStringLiteral("最早"),
                             chosen.to.isValid() ? DtpTo->text() : QStringLiteral("现在")));
    what.append(CbxRecord->currentText() +
                (chosen.key.isEmpty() ? QString() : QLatin1Char(' ') + chosen.key));
    document.addText(what.join(QStringLiteral(",")) + QStringLiteral(";") + LblLogCount->text());
    document.addTable(ListExport::shownRows(LstLog));
    return document;
}

void FrmLog::UndoEntry()
{
    const int row = LstLog->selectedRow();
    if (row < 0) {
        msgBox(QStringLiteral("没有选择记录!"));
        return;
    }
    const qint64 entry = LstLog->rows()->value(row, QStringLiteral("编号")).toInt();
    const Fallible<Undo::Change> change = Undo::changeOf(entry);
    // An outcome marked told has been shown already and gets no second box. Gone is given words of
    // its own; other failures show the text they carry.
    if (!change) {
        if (!change.outcome.told)
            msgBox(change.outcome.is(Outcome::Kind::Gone) ? QStringLiteral("这条记录已经不在了。")
                                                          : change.outcome.text);
        return;
    }
    if (!confirmed(Undo::question(*change), QStringLiteral("撤销")))
        return;
    // The box first, then the lists with what the undo changed.
    DBCtrl::HeldChanges held;
    // held lives to the end of the method, past the message boxes below, and is declared only
    // after the question has been answered.
    const Outcome undone =
        moveUnderRule([&](MoveInRules::Consent consent) { return Undo::undo(entry, consent); },
                      QStringLiteral("警告 - 撤销"));
    if (undone) {
        // chopped(2) takes the last two characters off the question, and the pattern puts 已 before
        // the rest and 。 after it, so Undo::question must keep an ending of exactly two
        // characters.
        msgBox(QStringLiteral("已%1。").arg(Undo::question(*change).chopped(2)), MsgButtons::Ok,
               MsgIcon::Information);
    } else if (!undone.told && !undone.is(Outcome::Kind::Cancelled)) {
        // A cancelled undo gets no box, being the user's own choice. Gone is about the student
        // here, not about the log entry as in the check above.
        msgBox(undone.is(Outcome::Kind::Gone)
                   ? QStringLiteral("撤销没有完成: 这次修改的学生已经不在了。")
                   : undone.text);
    }
}
