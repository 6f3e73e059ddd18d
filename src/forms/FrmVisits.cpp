/*
 * Supplies the register window with what is particular to visitors: a shape that describes the
 * list and its filters, the commands to enter, sign out and correct a visit, and the query behind
 * the rows. The base class drives it: a refill calls read() with the filters and then
 * refreshSide(), which keeps a second list of visitors still inside after closing time. That list
 * costs a query of its own, so it is redone only after a change or once a new closing has passed.
 */
#include "FrmVisits.h"

#include "FrmVisit.h"
#include "common/MessageBox.h"
#include "common/ReportView.h"
#include "data/base/Clock.h"
#include "data/dormitory/RegisterOperations.h"
#include "data/dormitory/RegisterSettings.h"
#include "data/dormitory/Visits.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace {

RegisterWindow::Shape shape()
{
    RegisterWindow::Shape s;
    s.name = "FrmVisits";
    s.title = QStringLiteral("访客登记");
    s.listTitle = QStringLiteral("访客登记");
    s.states = {QStringLiteral("全部"), QStringLiteral("未离开")};
    s.byStudent = true;
    s.dayLabel = QStringLiteral("来访时间从:");
    // Settings is watched because the closing hour is read from there; a change of it makes the
    // next refreshSide() run afresh.
    s.watched = DBCtrl::Table::Visits | DBCtrl::Table::Settings;
    s.columns = Visits::columns();
    s.widths = {800, 1200, 2300, 1500, 1200, 1000, 800, 1900, 1900};
    s.searched = {0, 1, 3, 4, 6}; // 编号, 姓名, 电话, 学生, 房间
    s.idField = Visits::idField;
    s.deleteAsk = QStringLiteral("确定要删除这条访客记录吗?");
    return s;
}

} // namespace

FrmVisits::FrmVisits() : FrmVisits(Opening{}) {}

FrmVisits::FrmVisits(Opening opening) : RegisterWindow(shape(), std::move(opening))
{
    // The student number is taken from the filter at the click, so a window opened on one student
    // offers that student for the new visit.
    BtnAdd = addCommand("BtnAdd", QStringLiteral("访客来访(&N)..."), [this] {
        Forms::showModal<FrmVisit>(FrmVisit::Opening{0, TxtStuNo->text().trimmed()});
    });
    const auto out = [this] {
        if (const qint64 id = chosenId())
            told(DBCtrl::VisitOut(id));
    };
    BtnOut = addCommand("BtnOut", QStringLiteral("登记离开(F9)"), out);
    // One key, wherever the focus is in the window, at once (a button's own shortcut waits for
    // its pressed look).
    auto *outKey = new QShortcut(QKeySequence(Qt::Key_F9), this);
    connect(outKey, &QShortcut::activated, this, out);
    BtnEdit = addCommand("BtnEdit", QStringLiteral("查看/修改(&E)..."), [this] { openSelected(); });

    LstAttention = addSideList(&FrameAttention, "FrameAttention", "LstAttention",
                               QStringLiteral("需要注意"), Visits::columns(), m_shape.widths);
}

void FrmVisits::showStudent(qint16 studentNo)
{
    reopen<FrmVisits>(Opening{QString(), QString::number(studentNo)});
}

Fallible<Recordset> FrmVisits::read(const Asked &asked)
{
    Visits::Filter filter;
    filter.buildings = Registers::buildingsOf(asked.building);
    filter.room = asked.room;
    filter.period = asked.period;
    filter.student = asked.student;
    // 1 is the place of 未离开 in the states of shape().
    filter.insideOnly = asked.state == 1;
    const Fallible<Rows<Visits::Visit>> rows = Visits::list(filter);
    if (!rows)
        return rows.outcome;
    return rows->snapshot();
}

void FrmVisits::refreshSide(bool afresh)
{
    // Afresh when the book or the office's hour changed, and when a closing hour has passed
    // since the list was made (the window may stay open overnight).
    if (afresh) {
        const Fallible<RegisterSettings::Lists> lists = RegisterSettings::read();
        if (!lists)
            return;
        m_closing = lists->closing;
    }
    const QDateTime closed = Visits::lastClosing(m_closing, Clock::now());
    if (!afresh && closed == m_closed)
        return;
    const Fallible<Rows<Visits::Visit>> late = Visits::pastClosing();
    if (!late)
        return;
    // Set only after the query succeeded: after a failed one a newly passed closing still differs
    // from m_closed, so the next refill tries again.
    m_closed = closed;
    fill(LstAttention, Visits::columns(), late->snapshot());
    FrameAttention->setTitle(
        QStringLiteral("需要注意:闭门时间已过仍未离开的访客 %1 人").arg(late->size()));
}

Outcome FrmVisits::remove(qint64 id)
{
    return DBCtrl::DelVisit(id);
}

void FrmVisits::openSelected()
{
    if (const qint64 id = chosenId())
        Forms::showModal<FrmVisit>(FrmVisit::Opening{id, QString()});
}
