/*
 * One dialog to add, edit or finish a repair request, with the mode in m_opening deciding the
 * title, the boxes that can be used and the call made on OK. The constructor builds and enables
 * the boxes, and formLoad then fills them from the stored request, or with just the room for a new
 * one. BtnOK_Click checks the typed text and passes it to DBCtrl, and the dialog is accepted only
 * if told returns true for the outcome. Otherwise it stays open with the entries as typed.
 */
#include "FrmRepair.h"

#include "RegisterWindow.h"
#include "common/DialogButtons.h"
#include "common/LabelledField.h"
#include "common/MessageBox.h"
#include "common/WindowStyle.h"
#include "data/base/Clock.h"
#include "data/base/RoomNames.h"
#include "data/dormitory/RegisterOperations.h"
#include "data/dormitory/RegisterSettings.h"
#include "data/dormitory/Repairs.h"
#include "data/dormitory/Rooms.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FrmRepair::FrmRepair() : FrmRepair(Opening{}) {}

FrmRepair::FrmRepair(Opening opening) : m_opening(std::move(opening))
{
    setObjectName(QStringLiteral("FrmRepair"));
    const QString title = m_opening.mode == Mode::Add    ? QStringLiteral("新增报修")
                          : m_opening.mode == Mode::Edit ? QStringLiteral("修改报修")
                                                         : QStringLiteral("完成报修");
    setWindowTitle(QStringLiteral("Tarnwick - ") + title);
    setFixedDialogFrame(this);
    auto *grid = new QGridLayout;
    TxtRoomNo = new QLineEdit(this);
    addLabelledField(grid, "LblRoomNo", QStringLiteral("房间:"), TxtRoomNo, "TxtRoomNo", 0, 0);
    TxtBed = new QLineEdit(this);
    addLabelledField(grid, "LblBed", QStringLiteral("床号:"), TxtBed, "TxtBed", 0, 2);
    TxtBed->setPlaceholderText(QStringLiteral("可不填"));
    CbxKind = new QComboBox(this);
    addLabelledField(grid, "LblKind", QStringLiteral("报修类别:"), CbxKind, "CbxKind", 1, 0);
    TxtReporter = new QLineEdit(this);
    addLabelledField(grid, "LblReporter", QStringLiteral("报修人:"), TxtReporter, "TxtReporter", 1,
                     2);
    TxtDescription = new QLineEdit(this);
    addLabelledField(grid, "LblDescription", QStringLiteral("报修内容:"), TxtDescription,
                     "TxtDescription", 2, 0);
    // Across the columns beside it.
    grid->removeWidget(TxtDescription);
    // Spans columns 1 to 3. The box was already placed by addLabelledField, and without removing
    // it first the grid would hold two items for the same widget.
    grid->addWidget(TxtDescription, 2, 1, 1, 3);
    DtpReported = momentBox(this, Clock::now());
    addLabelledField(grid, "LblReported", QStringLiteral("报修时间:"), DtpReported, "DtpReported",
                     3, 0);
    LblState = new QLabel(this);
    LblState->setObjectName(QStringLiteral("LblState"));
    grid->addWidget(LblState, 3, 2, 1, 2);
    TxtFinishedBy = new QLineEdit(this);
    addLabelledField(grid, "LblFinishedBy", QStringLiteral("完成人:"), TxtFinishedBy,
                     "TxtFinishedBy", 4, 0);
    DtpFinished = momentBox(this, Clock::now());
    addLabelledField(grid, "LblFinished", QStringLiteral("完成时间:"), DtpFinished, "DtpFinished",
                     4, 2);
    TxtCost = new QLineEdit(this);
    TxtCost->setPlaceholderText(QStringLiteral("元,可不填"));
    addLabelledField(grid, "LblCost", QStringLiteral("费用:"), TxtCost, "TxtCost", 5, 0);
    grid->setColumnMinimumWidth(1, fontMetrics().horizontalAdvance(QStringLiteral("2026/12/22 "
                                                                                  "21:30")) +
                                       40);

    // Finishing: what the request says stays as it is; a new one is not finished yet.
    const bool finishing = m_opening.mode == Mode::Finish;
    // The list type is written out because the boxes are of different classes, from which a plain
    // braced list could not deduce one common type.
    for (QWidget *w : std::initializer_list<QWidget *>{TxtRoomNo, TxtBed, CbxKind, TxtReporter,
                                                       TxtDescription, DtpReported})
        w->setEnabled(!finishing);
    for (QWidget *w : std::initializer_list<QWidget *>{TxtFinishedBy, DtpFinished})
        w->setEnabled(finishing);
    // The cost can be typed when editing and finishing. When adding, the box is disabled,
    // BtnOK_Click skips it and AddRepair is given no cost.
    TxtCost->setEnabled(m_opening.mode != Mode::Add);

    QHBoxLayout *buttons =
        okCancelRow(this, QStringLiteral("确定"), QStringLiteral("取消"), &BtnOK, &BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOK_Click(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { close(); });
    resize(sizeHint());
}

void FrmRepair::formLoad()
{
    const Fallible<RegisterSettings::Lists> lists = RegisterSettings::read();
    // If the lists can't be read the box starts empty; for a stored request its own kind is still
    // added further down.
    if (lists)
        CbxKind->addItems(lists->repairKinds);
    TxtRoomNo->setText(m_opening.roomNo);
    if (m_opening.mode == Mode::Add)
        return;
    const Fallible<std::optional<Repairs::Repair>> found = Repairs::withId(m_opening.id);
    // Two separate failures: the read itself did not succeed, or it did and the request is gone.
    // Only the second gets a message here, and both close the window before any box is filled from
    // the request.
    if (!found) {
        close();
        return;
    }
    if (!*found) {
        msgBox(QStringLiteral("报修单[%1]已不存在!").arg(m_opening.id));
        close();
        return;
    }
    const Repairs::Repair &repair = **found;
    TxtRoomNo->setText(roomName(repair.building, repair.roomNo));
    TxtBed->setText(repair.bed ? QString::number(*repair.bed) : QString());
    // A kind the office has since dropped stays this request's.
    if (CbxKind->findText(repair.kind) < 0)
        CbxKind->addItem(repair.kind);
    CbxKind->setCurrentIndex(CbxKind->findText(repair.kind));
    TxtDescription->setText(repair.description);
    TxtReporter->setText(repair.reporter);
    DtpReported->setDateTime(repair.reported);
    LblState->setText(QStringLiteral("状态:") + Repairs::stateText(repair.state));
    TxtFinishedBy->setText(repair.finishedBy);
    // An unfinished request has no valid time, so the box keeps the current time set in the
    // constructor, which serves as the proposal when finishing.
    if (repair.finished.isValid())
        DtpFinished->setDateTime(repair.finished);
    // Zero is shown as an empty box, and BtnOK_Click reads an empty box as zero, so an unset cost
    // passes through an edit unchanged.
    TxtCost->setText(repair.cost.isZero() ? QString() : repair.cost.plain());
}

void FrmRepair::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOver(this, QApplication::activeWindow());
}

void FrmRepair::BtnOK_Click()
{
    QString why;
    Money cost;
    // cost stays zero unless something other than spaces was typed. A text that can't be parsed
    // stops here with the parser's reason, before anything is stored.
    if (TxtCost->isEnabled() && !TxtCost->text().trimmed().isEmpty()) {
        const std::optional<Money> typed = Money::parse(TxtCost->text(), &why);
        if (!typed) {
            msgBox(QStringLiteral("费用:") + why);
            return;
        }
        cost = *typed;
    }
    // Finishing sends only who finished it, the cost and the time. The request's own boxes are
    // disabled in this mode and are not read, so the room and bed checks below don't apply.
    if (m_opening.mode == Mode::Finish) {
        const Outcome finished =
            DBCtrl::MoveRepair(m_opening.id, Repairs::State::Done, TxtFinishedBy->text().trimmed(),
                               cost, DtpFinished->dateTime());
        if (told(finished))
            accept();
        return;
    }
    DBCtrl::NewRepair repair;
    if (!RegisterWindow::readRoom(TxtRoomNo->text(), &repair.Room, &why)) {
        msgBox(why);
        return;
    }
    if (!TxtBed->text().trimmed().isEmpty()) {
        bool ok = false;
        const int bed = TxtBed->text().trimmed().toInt(&ok);
        // 32767 is the largest qint16, the type the bed is stored in. Without the limit 40000
        // would turn into -25536 in the cast below. An empty box skips this and leaves Bed unset.
        if (!ok || bed < 1 || bed > 32767) {
            msgBox(QStringLiteral("床号[%1]应是正整数!").arg(TxtBed->text().trimmed()));
            return;
        }
        repair.Bed = qint16(bed);
    }
    repair.Kind = CbxKind->currentText();
    repair.Description = TxtDescription->text().trimmed();
    repair.Reporter = TxtReporter->text().trimmed();
    repair.Reported = DtpReported->dateTime();
    // The finishing boxes are not passed on here: an edit changes the request and its cost, while
    // name and time of finishing go through MoveRepair above.
    const Outcome done = m_opening.mode == Mode::Add
                             ? DBCtrl::AddRepair(repair).outcome
                             : DBCtrl::EditRepair(m_opening.id, repair, cost);
    if (told(done))
        accept();
}
