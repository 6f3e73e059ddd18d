/*
 * Records an inspection round room by room, driven by the Enter key. start makes the round, or
 * changes the date and inspector of one that exists; fillSheet reads its rooms into the list; a
 * change of row makes showRoom load the entry boxes, and Enter in them makes saveRoom store the
 * result, move to the next row and read the sheet again. m_round ties these together: while it is
 * 0 there is no round, and the boxes and the list stay disabled. m_scoring, settled in formLoad,
 * decides whether an entry is a score or a grade.
 */
#include "FrmInspection.h"

#include "RegisterWindow.h"
#include "common/LabelledField.h"
#include "common/MessageBox.h"
#include "common/PrintButtons.h"
#include "common/ReportView.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "data/base/Clock.h"
#include "data/base/RoomNames.h"
#include "data/dormitory/Inspections.h"
#include "data/dormitory/RegisterOperations.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using RegisterSettings::Scoring;

// A score wins over a grade; the sheet's two columns thus feed a single entry box.
QString resultText(const Value &score, const Value &grade)
{
    return score.isNull() ? grade.toString() : score.toString();
}

} // namespace

FrmInspection::FrmInspection() : FrmInspection(Opening{}) {}

FrmInspection::FrmInspection(Opening opening) : m_round(opening.round)
{
    setObjectName(QStringLiteral("FrmInspection"));
    setWindowTitle(QStringLiteral("Tarnwick - 卫生检查录入"));
    setNoMaximizeFrame(this);
    auto *head = new QGridLayout;
    DtpDate = new QDateEdit(Clock::today(), this);
    DtpDate->setDisplayFormat(QStringLiteral("yyyy/M/d"));
    DtpDate->setCalendarPopup(true);
    addLabelledField(head, "LblDate", QStringLiteral("检查日期:"), DtpDate, "DtpDate", 0, 0);
    TxtInspector = new QLineEdit(this);
    addLabelledField(head, "LblInspector", QStringLiteral("检查人:"), TxtInspector, "TxtInspector",
                     0, 2);
    BtnStart = plainButton(this, "BtnStart", QStringLiteral("开始录入(&S)"));
    head->addWidget(BtnStart, 0, 4);

    // The order is relied on by number elsewhere: formLoad hides column 2 or 3, fillSheet column
    // 0, and saveRoom takes the room's text from column 1. The widths given to ReportView follow
    // the same order.
    QList<RecordsetModel::Column> columns = {
        {QStringLiteral("楼栋"), Inspections::buildingField, Qt::AlignHCenter},
        {QStringLiteral("房间"), Inspections::roomNoField, Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("分数"), Inspections::scoreField, Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("等级"), Inspections::gradeField, Qt::AlignHCenter},
        {QStringLiteral("备注"), Inspections::remarkField, Qt::AlignLeft | Qt::AlignVCenter}};
    auto *model = new RecordsetModel(columns);
    LstRooms = new ReportView(model, {1200, 1000, 1000, 1000, 3600}, this);
    LstRooms->setObjectName(QStringLiteral("LstRooms"));
    LstRooms->setAccessibleName(QStringLiteral("房间"));
    LstRooms->setMinimumSize(twips(6400), twips(4200));

    auto *entry = new QGridLayout;
    LblRoom = new QLabel(this);
    LblRoom->setObjectName(QStringLiteral("LblRoom"));
    entry->addWidget(LblRoom, 0, 0, 1, 4);
    TxtResult = new QLineEdit(this);
    LblResult =
        addLabelledField(entry, "LblResult", QStringLiteral("分数:"), TxtResult, "TxtResult", 1, 0);
    TxtRemark = new QLineEdit(this);
    addLabelledField(entry, "LblRemark", QStringLiteral("备注:"), TxtRemark, "TxtRemark", 1, 2);
    LblDone = new QLabel(this);
    LblDone->setObjectName(QStringLiteral("LblDone"));
    BtnClose = plainButton(this, "BtnClose", QStringLiteral("完成(&X)"));
    auto *foot = new QHBoxLayout;
    foot->addWidget(LblDone, 1);
    foot->addWidget(BtnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(LstRooms, 1);
    layout->addLayout(entry);
    layout->addLayout(foot);
    setTabChain({DtpDate, TxtInspector, BtnStart, TxtResult, TxtRemark, LstRooms, BtnClose});

    connect(BtnStart, &QPushButton::clicked, this, [this] { start(); });
    // Enter here only starts a new round; for an existing one a changed date or inspector is saved
    // through BtnStart.
    connect(TxtInspector, &QLineEdit::returnPressed, this, [this] {
        if (!m_round)
            start();
    });
    connect(TxtResult, &QLineEdit::returnPressed, this, [this] { saveRoom(); });
    connect(TxtRemark, &QLineEdit::returnPressed, this, [this] { saveRoom(); });
    connect(LstRooms->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showRoom(); });
    connect(BtnClose, &QPushButton::clicked, this, [this] { close(); });
    resize(sizeHint());
}

void FrmInspection::formLoad()
{
    const Fallible<RegisterSettings::Lists> lists = RegisterSettings::read();
    if (!lists) {
        close();
        return;
    }
    m_lists = *lists;
    // The office's setting serves a new round. An existing one replaces it below with its own, so
    // a round begun with scores goes on with scores after the office changes to grades.
    m_scoring = m_lists.scoring;
    if (m_round) {
        const Fallible<std::optional<Inspections::Round>> found = Inspections::round(m_round);
        // A failed read closes the window without a box from here; only a round that was not found
        // gets this message.
        if (!found || !*found) {
            if (found)
                msgBox(QStringLiteral("卫生检查[%1]已不存在!").arg(m_round));
            close();
            return;
        }
        DtpDate->setDate((*found)->date);
        TxtInspector->setText((*found)->inspector);
        m_scoring = (*found)->scoring;
        fillSheet();
    }
    // A round gives scores or grades: the other column stays out of sight.
    LstRooms->setColumnHidden(m_scoring == Scoring::Score ? 3 : 2, true);
    LblResult->setText(m_scoring == Scoring::Score ? QStringLiteral("分数:")
                                                   : QStringLiteral("等级:"));
    TxtResult->setAccessibleName(LblResult->text().chopped(1));
    TxtResult->setPlaceholderText(m_scoring == Scoring::Score
                                      ? QStringLiteral("0-100")
                                      : m_lists.grades.join(QStringLiteral("/")));
    for (QWidget *w : std::initializer_list<QWidget *>{TxtResult, TxtRemark, LstRooms})
        w->setEnabled(m_round != 0);
    BtnStart->setText(m_round ? QStringLiteral("修改日期和检查人(&S)")
                              : QStringLiteral("开始录入(&S)"));
}

void FrmInspection::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOver(this, QApplication::activeWindow());
    if (m_round)
        TxtResult->setFocus();
}

void FrmInspection::start()
{
    const QString inspector = TxtInspector->text().trimmed();
    if (m_round) {
        told(DBCtrl::EditInspection(m_round, DtpDate->date(), inspector));
        return;
    }
    const Fallible<qint64> added = DBCtrl::AddInspection(DtpDate->date(), inspector);
    if (!told(added.outcome))
        return;
    // Has to be set before fillSheet, which asks for the sheet of m_round. If adding failed it is
    // still 0, so the button tries to add again.
    m_round = *added;
    BtnStart->setText(QStringLiteral("修改日期和检查人(&S)"));
    for (QWidget *w : std::initializer_list<QWidget *>{TxtResult, TxtRemark, LstRooms})
        w->setEnabled(true);
    fillSheet();
    TxtResult->setFocus();
}

void FrmInspection::fillSheet()
{
    // The row is noted before setRows replaces the contents, and put back below within the new
    // size: row 5 of a sheet that now has 4 rooms becomes row 3. No selection, a negative row,
    // counts as row 0.
    const int at = qMax(0, LstRooms->selectedRow());
    const Fallible<Rows<Inspections::Result>> sheet = Inspections::sheet(m_round);
    if (!sheet)
        return;
    LstRooms->rows()->setRows(sheet->snapshot());
    // By building where rooms have one.
    LstRooms->setColumnHidden(
        0, !sheet->snapshot().anyValueIn(sheet->snapshot().fieldIndex(Inspections::buildingField)));
    int given = 0;
    for (int row = 0; row < sheet->size(); ++row)
        given += sheet->at(row).given() ? 1 : 0;
    LblDone->setText(QStringLiteral("已录入 %1 / %2 个房间").arg(given).arg(sheet->size()));
    if (sheet->size() > 0)
        LstRooms->selectRow(qMin(at, sheet->size() - 1));
    // Called even though a change of row does the same, as selecting the row that is already
    // current sends no signal, and an empty sheet selects nothing.
    showRoom();
}

void FrmInspection::showRoom()
{
    const int row = LstRooms->selectedRow();
    if (row < 0) {
        LblRoom->clear();
        return;
    }
    const RecordsetModel *rows = LstRooms->rows();
    LblRoom->setText(QStringLiteral("房间 ") +
                     roomName(rows->value(row, Inspections::buildingField).toString(),
                              qint16(rows->value(row, Inspections::roomNoField).toInt())));
    TxtResult->setText(resultText(rows->value(row, Inspections::scoreField),
                                  rows->value(row, Inspections::gradeField)));
    TxtRemark->setText(rows->value(row, Inspections::remarkField).toString());
    // What is there is selected, so that typing replaces it and Enter keeps it.
    TxtResult->selectAll();
}

// Handles Enter in either entry box. When the entry is refused it returns early, with the row and
// the typed text unchanged, so that it can be corrected. With both boxes empty nothing is sent and
// the selection just moves on.
void FrmInspection::saveRoom()
{
    const int row = LstRooms->selectedRow();
    if (!m_round || row < 0)
        return;
    const RecordsetModel *rows = LstRooms->rows();
    const QString roomNo = rows->text(row, 1);
    DBCtrl::RoomResult result;
    result.Room = RoomId(rows->value(row, Inspections::roomField).toInt());
    result.Remark = TxtRemark->text().trimmed();
    const QString typed = TxtResult->text().trimmed();
    if (typed.isEmpty() && result.Remark.isEmpty()) {
        // Nothing for this room: on to the next.
    } else if (m_scoring == Scoring::Score) {
        bool ok = false;
        const int score = typed.toInt(&ok);
        if (!ok) {
            msgBox(QStringLiteral("房间[%1]的分数[%2]应在 0 到 100 之间!").arg(roomNo, typed));
            TxtResult->setFocus();
            TxtResult->selectAll();
            return;
        }
        // Held to the limits of qint16 before the cast, which would otherwise wrap: 65636 would
        // turn into 100 and pass for a real score, but becomes 32767. Whether the number lies in 0
        // to 100 is not tested here.
        result.Score = qint16(qBound(-32768, score, 32767));
    } else {
        // A grade by its name, or by its place in the office's list (1 the best).
        bool number = false;
        const int place = typed.toInt(&number);
        // With three grades, 2 takes the second name; 4 is outside the list and goes on as the
        // text 4, like a typed name.
        result.Grade = number && place >= 1 && place <= m_lists.grades.size()
                           ? m_lists.grades.at(place - 1)
                           : typed;
    }
    if (result.Score || !result.Grade.isEmpty() || !result.Remark.isEmpty()) {
        if (!told(DBCtrl::SetInspectionResult(m_round, result))) {
            TxtResult->setFocus();
            TxtResult->selectAll();
            return;
        }
    }
    // Moves on before the sheet is read again, because fillSheet keeps the row selected at that
    // moment. With 30 rooms row 29 is the last, so qMin leaves it selected.
    LstRooms->selectRow(qMin(row + 1, rows->rowCount() - 1));
    fillSheet();
    TxtResult->setFocus();
    TxtResult->selectAll();
}
