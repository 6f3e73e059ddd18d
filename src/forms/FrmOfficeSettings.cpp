/*
 * Builds a modeless-agnostic settings form from radio button frames, a grid of register fields and
 * an OK/Cancel row, then moves values between those widgets and the stored settings. The
 * constructor lays out the widgets with provisional choices, and formLoad replaces these with what
 * MoveInRules, Fees and RegisterSettings hold. The lists read there stay in m_lists as the
 * baseline that BtnOK_Click compares with what typedLists reads back from the fields. OK checks
 * the lists first, then writes lists, move-in rule, change rule, fee period and fee method in that
 * order, and stops at the first failure with the dialog still open. Cancel closes without writing.
 */
#include "FrmOfficeSettings.h"

#include "common/DialogButtons.h"
#include "common/FeeLists.h"
#include "common/LabelledField.h"
#include "common/MessageBox.h"
#include "common/WindowStyle.h"
#include "data/dormitory/Fees.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// What differs between the two rule frames. captionOf is a plain function pointer, so
// MoveInRules::caption and MoveInRules::changeCaption can be passed as they are, but a lambda with
// captures could not.
struct Choice
{
    QString title, frameName, prefix;
    QString (*captionOf)(MoveInRules::Rule);
};

// Creates the frame and hands its three buttons back through the pointers, which must not be null.
// The buttons are children of the frame, so Qt deletes them with it and lets just one of them be
// checked at a time.
QGroupBox *choiceFrame(QWidget *parent, const Choice &choice, QRadioButton **accept,
                       QRadioButton **ask, QRadioButton **refuse)
{
    using MoveInRules::Rule;
    auto *frame = new QGroupBox(choice.title, parent);
    frame->setObjectName(choice.frameName);
    auto *layout = new QVBoxLayout(frame);
    const struct
    {
        QRadioButton **option;
        // Joined to the frame's prefix for the object name: "OptChange" and "Refuse" give
        // OptChangeRefuse, while "Opt" and "Refuse" give OptRefuse, so the two frames' buttons
        // keep distinct names.
        const char *name;
        Rule rule;
    } options[] = {{accept, "Accept", Rule::Accept},
                   {ask, "Ask", Rule::Ask},
                   {refuse, "Refuse", Rule::Refuse}};
    for (const auto &o : options) {
        *o.option = new QRadioButton(choice.captionOf(o.rule), frame);
        (*o.option)->setObjectName(choice.prefix + QLatin1String(o.name));
        layout->addWidget(*o.option);
    }
    (*accept)->setChecked(true);
    return frame;
}

// Checking one button unchecks its two neighbours, so there is nothing to clear first. A rule that
// is neither Refuse nor Ask shows as accept.
void showRule(MoveInRules::Rule rule, QRadioButton *accept, QRadioButton *ask, QRadioButton *refuse)
{
    (rule == MoveInRules::Rule::Refuse ? refuse
     : rule == MoveInRules::Rule::Ask  ? ask
                                       : accept)
        ->setChecked(true);
}

// The reverse of showRule. The accept button is not needed: when neither of the other two is
// checked, the answer is Accept.
MoveInRules::Rule chosenRule(QRadioButton *ask, QRadioButton *refuse)
{
    using MoveInRules::Rule;
    return refuse->isChecked() ? Rule::Refuse : ask->isChecked() ? Rule::Ask : Rule::Accept;
}

} // namespace

QGroupBox *FrmOfficeSettings::ruleFrame(QWidget *parent, QRadioButton **accept, QRadioButton **ask,
                                        QRadioButton **refuse)
{
    return choiceFrame(parent,
                       {QStringLiteral("新生入住或修改学生时,房间不能入住、使用性别不同或已住满"),
                        QStringLiteral("FrameRule"), QStringLiteral("Opt"), MoveInRules::caption},
                       accept, ask, refuse);
}

QGroupBox *FrmOfficeSettings::changeRuleFrame(QWidget *parent, QRadioButton **accept,
                                              QRadioButton **ask, QRadioButton **refuse)
{
    return choiceFrame(parent,
                       {QStringLiteral("调换房间或对调房间时,房间不能入住、使用性别不同或已住满"),
                        QStringLiteral("FrameChangeRule"), QStringLiteral("OptChange"),
                        MoveInRules::changeCaption},
                       accept, ask, refuse);
}

FrmOfficeSettings::FrmOfficeSettings()
{
    setObjectName(QStringLiteral("FrmOfficeSettings"));
    setWindowTitle(QStringLiteral("Tarnwick - 办公室设置"));
    setFixedDialogFrame(this);
    FrameRule = ruleFrame(this, &OptAccept, &OptAsk, &OptRefuse);
    FrameChangeRule = changeRuleFrame(this, &OptChangeAccept, &OptChangeAsk, &OptChangeRefuse);
    FrameFees = new QGroupBox(QStringLiteral("住宿费"), this);
    FrameFees->setObjectName(QStringLiteral("FrameFees"));
    auto *fees = new QGridLayout(FrameFees);
    auto *periodLabel = new QLabel(QStringLiteral("收费周期:"), FrameFees);
    periodLabel->setObjectName(QStringLiteral("LblPeriod"));
    auto *methodLabel = new QLabel(QStringLiteral("学期中入住、调换或退宿:"), FrameFees);
    methodLabel->setObjectName(QStringLiteral("LblMethod"));
    fees->addWidget(periodLabel, 0, 0);
    fees->addWidget(methodLabel, 1, 0);
    // Each choice's own group: the radio buttons of a frame are otherwise one group.
    const auto option = [&](const QString &text, const char *name, int row, int column,
                            QButtonGroup *group) {
        auto *o = new QRadioButton(text, FrameFees);
        o->setObjectName(QLatin1String(name));
        group->addButton(o);
        fees->addWidget(o, row, column);
        return o;
    };
    // With one shared group, checking OptByDays below would clear OptByTerm. Two groups let a
    // period and a method stand checked side by side.
    auto *periods = new QButtonGroup(FrameFees);
    auto *methods = new QButtonGroup(FrameFees);
    OptByTerm = option(QStringLiteral("按学期收费"), "OptByTerm", 0, 1, periods);
    OptByYear = option(QStringLiteral("按学年收费"), "OptByYear", 0, 2, periods);
    OptByDays = option(Fees::caption(Fees::Method::ByDays), "OptByDays", 1, 1, methods);
    OptByMonths = option(Fees::caption(Fees::Method::ByMonths), "OptByMonths", 1, 2, methods);
    OptNoChange = option(Fees::caption(Fees::Method::NoChange), "OptNoChange", 1, 3, methods);
    // One choice in each group is checked from the start, so BtnOK_Click can take "none of the
    // others" as the remaining choice.
    OptByTerm->setChecked(true);
    OptByDays->setChecked(true);
    FrameRegisters = new QGroupBox(QStringLiteral("日常管理"), this);
    FrameRegisters->setObjectName(QStringLiteral("FrameRegisters"));
    auto *lists = new QGridLayout(FrameRegisters);
    TxtRepairKinds = new QLineEdit(FrameRegisters);
    addLabelledField(lists, "LblRepairKinds", QStringLiteral("报修类别:"), TxtRepairKinds,
                     "TxtRepairKinds", 0, 0);
    // Across the columns beside it.
    lists->removeWidget(TxtRepairKinds);
    // One row high and three columns wide: columns 1 to 3, level with the two pairs of label and
    // field in the rows below.
    lists->addWidget(TxtRepairKinds, 0, 1, 1, 3);
    CbxScoring = new QComboBox(FrameRegisters);
    // The order counts: formLoad and typedLists take index 0 as Score and index 1 as Grade.
    CbxScoring->addItems({RegisterSettings::scoringText(RegisterSettings::Scoring::Score),
                          RegisterSettings::scoringText(RegisterSettings::Scoring::Grade)});
    addLabelledField(lists, "LblScoring", QStringLiteral("卫生检查评分:"), CbxScoring, "CbxScoring",
                     1, 0);
    TxtGrades = new QLineEdit(FrameRegisters);
    addLabelledField(lists, "LblGrades", QStringLiteral("卫生等级:"), TxtGrades, "TxtGrades", 1, 2);
    TxtPassMark = new QSpinBox(FrameRegisters);
    // The spin box keeps typed and set values within these bounds, so typedLists reads a pass mark
    // from 0 to 100.
    TxtPassMark->setRange(0, 100);
    addLabelledField(lists, "LblPassMark", QStringLiteral("合格分:"), TxtPassMark, "TxtPassMark", 2,
                     0);
    TxtPassGrade = new QLineEdit(FrameRegisters);
    addLabelledField(lists, "LblPassGrade", QStringLiteral("合格等级:"), TxtPassGrade,
                     "TxtPassGrade", 2, 2);
    TxtClosing = new QTimeEdit(FrameRegisters);
    TxtClosing->setDisplayFormat(QStringLiteral("HH:mm"));
    addLabelledField(lists, "LblClosing", QStringLiteral("访客离开时间:"), TxtClosing, "TxtClosing",
                     3, 0);
    TxtLateLimit = new QSpinBox(FrameRegisters);
    TxtLateLimit->setRange(0, 999);
    addLabelledField(lists, "LblLateLimit", QStringLiteral("每学期晚归上限:"), TxtLateLimit,
                     "TxtLateLimit", 3, 2);
    auto *hint =
        new QLabel(QStringLiteral("列表中的各项用“、”隔开,等级从好到差。"), FrameRegisters);
    hint->setObjectName(QStringLiteral("LblListsHint"));
    lists->addWidget(hint, 4, 0, 1, 4);
    LblShared =
        new QLabel(QStringLiteral("这些设置保存在数据库中,使用这个数据库的各台电脑共用。"), this);
    LblShared->setObjectName(QStringLiteral("LblShared"));
    QHBoxLayout *buttons =
        okCancelRow(this, QStringLiteral("确定"), QStringLiteral("取消"), &BtnOK, &BtnCancel);
    // The rules beside the fees and the registers' lists, so that the window fits a short
    // screen.
    auto *rules = new QVBoxLayout;
    rules->addWidget(FrameRule);
    rules->addWidget(FrameChangeRule);
    // The stretch takes the spare height, so the frames of the shorter column stay at the top
    // instead of spreading out.
    rules->addStretch(1);
    auto *others = new QVBoxLayout;
    others->addWidget(FrameFees);
    others->addWidget(FrameRegisters);
    others->addStretch(1);
    auto *columns = new QHBoxLayout;
    columns->addLayout(rules);
    columns->addLayout(others);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(LblShared);
    layout->addLayout(buttons);
    // OK does not accept the dialog by itself; BtnOK_Click does so once its writes have succeeded.
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOK_Click(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { close(); });
    adjustSize();
}

void FrmOfficeSettings::formLoad()
{
    showRule(MoveInRules::rule(), OptAccept, OptAsk, OptRefuse);
    showRule(MoveInRules::changeRule(), OptChangeAccept, OptChangeAsk, OptChangeRefuse);
    (Fees::period() == Fees::Period::Year ? OptByYear : OptByTerm)->setChecked(true);
    switch (Fees::method()) {
    case Fees::Method::ByDays:
        OptByDays->setChecked(true);
        break;
    case Fees::Method::ByMonths:
        OptByMonths->setChecked(true);
        break;
    case Fees::Method::NoChange:
        OptNoChange->setChecked(true);
        break;
    }
    const Fallible<RegisterSettings::Lists> lists = RegisterSettings::read();
    // Without the stored lists there is nothing to fill the fields with and no baseline for
    // BtnOK_Click, so the dialog closes.
    if (!lists) {
        close();
        return;
    }
    m_lists = *lists;
    // One of the separators typedLists splits at, so joined entries come apart again on OK.
    const QString separator = QStringLiteral("、");
    TxtRepairKinds->setText(m_lists.repairKinds.join(separator));
    CbxScoring->setCurrentIndex(m_lists.scoring == RegisterSettings::Scoring::Score ? 0 : 1);
    TxtGrades->setText(m_lists.grades.join(separator));
    TxtPassMark->setValue(m_lists.passMark);
    TxtPassGrade->setText(m_lists.passGrade);
    TxtClosing->setTime(m_lists.closing);
    TxtLateLimit->setValue(m_lists.lateLimit);
}

// Splits at runs of separators: "A, B；；C" gives A, B and C. White space separates too, so an entry
// cannot contain a space: "A B" is read as two entries.
RegisterSettings::Lists FrmOfficeSettings::typedLists() const
{
    // Entries apart by 、 as stored, or by the commas and spaces a user may type.
    static const QRegularExpression apart(QStringLiteral("[、,，;；\\s]+"));
    RegisterSettings::Lists typed;
    // Skipping empty parts drops a leading or trailing separator, and makes an empty field an
    // empty list rather than a list of one empty entry.
    typed.repairKinds = TxtRepairKinds->text().split(apart, Qt::SkipEmptyParts);
    typed.scoring = CbxScoring->currentIndex() == 1 ? RegisterSettings::Scoring::Grade
                                                    : RegisterSettings::Scoring::Score;
    typed.grades = TxtGrades->text().split(apart, Qt::SkipEmptyParts);
    typed.passMark = TxtPassMark->value();
    // A single grade, not a list: outer spaces go, but separators inside it stay part of the text.
    typed.passGrade = TxtPassGrade->text().trimmed();
    typed.closing = TxtClosing->time();
    typed.lateLimit = TxtLateLimit->value();
    return typed;
}

void FrmOfficeSettings::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOver(this, QApplication::activeWindow());
}

// The writes are made one by one, and a failure returns without undoing those before it. Pressing
// OK again repeats the checks and goes on from what is stored by then.
void FrmOfficeSettings::BtnOK_Click()
{
    using MoveInRules::Rule;
    const Rule rule = chosenRule(OptAsk, OptRefuse);
    const Rule changeRule = chosenRule(OptChangeAsk, OptChangeRefuse);
    // Lists that cannot be used are said before anything is saved.
    const RegisterSettings::Lists lists = typedLists();
    // An empty text means the lists can be used; otherwise the text is shown and the dialog stays
    // open with the entries as typed.
    if (const QString problem = RegisterSettings::problem(lists); !problem.isEmpty()) {
        msgBox(problem);
        return;
    }
    const Fees::Period period = OptByYear->isChecked() ? Fees::Period::Year : Fees::Period::Term;
    const Fees::Method method = OptNoChange->isChecked()   ? Fees::Method::NoChange
                                : OptByMonths->isChecked() ? Fees::Method::ByMonths
                                                           : Fees::Method::ByDays;
    // A failed statement has told its box; the dialog stays for another try. The rule for
    // changes is stored once it is to be other than it stands at with the move-in rule
    // chosen, so that until then it follows the move-in rule's refusal. The fees' settings and
    // the registers' lists are written only when changed (each change is an entry of the log).
    if (!(lists == m_lists)) {
        if (!told(RegisterSettings::save(lists)))
            return;
        // Moves the baseline on at once. If a later write fails and OK is pressed again, the
        // unchanged lists compare equal and are not saved, or logged, a second time.
        m_lists = lists;
    }
    // Must come before the comparison below, because what changeRule() answers can depend on the
    // move-in rule. With no change rule stored and the move-in rule now Refuse, leaving the change
    // choice at Refuse writes nothing, while choosing Ask stores Ask.
    if (!MoveInRules::setRule(rule))
        return;
    if (changeRule != MoveInRules::changeRule() && !MoveInRules::setChangeRule(changeRule))
        return;
    if (period != Fees::period() && !told(Fees::setPeriod(period)))
        return;
    if (method != Fees::method() && !told(Fees::setMethod(method)))
        return;
    // Reached once no write has failed; settings that already matched were passed over.
    accept();
}
