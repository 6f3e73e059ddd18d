/*
 * Lets the office choose what happens when a student is put into an unsuitable room, and stores
 * the choice through MoveInRules. formLoad ticks the option of the stored rule, and BtnOK_Click
 * turns the ticked option back into a rule and saves it. The frame with the options is built by a
 * static method, so another window can show the same choice without making this dialog.
 */
#include "FrmOfficeSettings.h"

#include "common/DialogButtons.h"
#include "common/WindowStyle.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Hands the three new buttons back through the pointers, which must not be null. They share the
// frame as parent, so ticking one clears the others; Accept is ticked until the caller ticks
// another.
QGroupBox *FrmOfficeSettings::ruleFrame(QWidget *parent, QRadioButton **accept, QRadioButton **ask,
                                        QRadioButton **refuse)
{
    using MoveInRules::Rule;
    auto *frame = new QGroupBox(QStringLiteral("新生入住或修改学生时,房间不能入住、使用性别不同或"
                                               "已住满"),
                                parent);
    frame->setObjectName(QStringLiteral("FrameRule"));
    auto *layout = new QVBoxLayout(frame);
    // The order here is the order on the screen. A further rule needs a row here, a case in
    // formLoad and a branch in BtnOK_Click.
    const struct
    {
        QRadioButton **option;
        const char *name;
        Rule rule;
    } options[] = {{accept, "OptAccept", Rule::Accept},
                   {ask, "OptAsk", Rule::Ask},
                   {refuse, "OptRefuse", Rule::Refuse}};
    for (const auto &o : options) {
        *o.option = new QRadioButton(MoveInRules::caption(o.rule), frame);
        (*o.option)->setObjectName(QLatin1String(o.name));
        layout->addWidget(*o.option);
    }
    (*accept)->setChecked(true);
    return frame;
}

FrmOfficeSettings::FrmOfficeSettings()
{
    setObjectName(QStringLiteral("FrmOfficeSettings"));
    setWindowTitle(QStringLiteral("Tarnwick - 办公室设置"));
    setFixedDialogFrame(this);
    FrameRule = ruleFrame(this, &OptAccept, &OptAsk, &OptRefuse);
    LblShared =
        new QLabel(QStringLiteral("这些设置保存在数据库中,使用这个数据库的各台电脑共用。"), this);
    LblShared->setObjectName(QStringLiteral("LblShared"));
    QHBoxLayout *buttons =
        okCancelRow(this, QStringLiteral("确定"), QStringLiteral("取消"), &BtnOK, &BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FrameRule);
    layout->addWidget(LblShared);
    layout->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOK_Click(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { close(); });
}

void FrmOfficeSettings::formLoad()
{
    switch (MoveInRules::rule()) {
    case MoveInRules::Rule::Accept:
        OptAccept->setChecked(true);
        break;
    case MoveInRules::Rule::Ask:
        OptAsk->setChecked(true);
        break;
    case MoveInRules::Rule::Refuse:
        OptRefuse->setChecked(true);
        break;
    }
}

void FrmOfficeSettings::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOver(this, QApplication::activeWindow());
}

void FrmOfficeSettings::BtnOK_Click()
{
    using MoveInRules::Rule;
    // Accept is what remains when neither of the other two is ticked.
    const Rule rule = OptRefuse->isChecked() ? Rule::Refuse
                      : OptAsk->isChecked()  ? Rule::Ask
                                             : Rule::Accept;
    // A failed statement has told its box; the dialog stays for another try.
    if (MoveInRules::setRule(rule))
        accept();
}
