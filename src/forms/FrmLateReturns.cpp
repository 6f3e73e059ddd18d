/*
 * Shows the late returns in a RegisterWindow: shape() describes the list and names the tables to
 * watch, and the overrides supply the rows, delete an entry and open one for correction. Beside
 * the base's list stand two extras about the current term, a count for the student number typed
 * and a list of students over the limit, both filled by refreshSide. Adding and correcting go
 * through FrmLateReturn.
 */
#include "FrmLateReturns.h"

#include "FrmLateReturn.h"
#include "common/ReportView.h"
#include "data/base/Clock.h"
#include "data/dormitory/LateReturns.h"
#include "data/dormitory/RegisterOperations.h"
#include "data/dormitory/RegisterSettings.h"

#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

RegisterWindow::Shape shape()
{
    RegisterWindow::Shape s;
    s.name = "FrmLateReturns";
    s.title = QStringLiteral("晚归登记");
    s.listTitle = QStringLiteral("晚归登记");
    s.byStudent = true;
    s.dayLabel = QStringLiteral("返回时间从:");
    s.watched = DBCtrl::Table::LateReturns | DBCtrl::Table::Settings;
    s.columns = LateReturns::columns();
    // The widths go by position, and searched holds positions in the same order: 6 is the reason,
    // the column given 3000. A column added or moved in LateReturns::columns() means changing both
    // lists.
    s.widths = {800, 900, 1200, 1000, 800, 1900, 3000, 1100};
    s.searched = {0, 1, 2, 4, 6}; // 编号, 学号, 姓名, 房间, 原因
    s.idField = LateReturns::idField;
    s.deleteAsk = QStringLiteral("确定要删除这条晚归记录吗?");
    return s;
}

} // namespace

FrmLateReturns::FrmLateReturns() : FrmLateReturns(Opening{}) {}

FrmLateReturns::FrmLateReturns(Opening opening) : RegisterWindow(shape(), std::move(opening))
{
    BtnAdd = addCommand("BtnAdd", QStringLiteral("登记晚归(&N)..."), [this] {
        // Id 0 opens a new entry, with the student number of the filter already filled in.
        Forms::showModal<FrmLateReturn>(FrmLateReturn::Opening{0, TxtStuNo->text().trimmed()});
    });
    BtnEdit = addCommand("BtnEdit", QStringLiteral("修改(&E)..."), [this] { openSelected(); });
    LblTermCount = new QLabel(FrameList);
    LblTermCount->setObjectName(QStringLiteral("LblTermCount"));
    FrameList->layout()->addWidget(LblTermCount);
    LstFrequent = addSideList(&FrameFrequent, "FrameFrequent", "LstFrequent",
                              QStringLiteral("晚归次数超过上限的学生"),
                              LateReturns::frequentColumns(), {900, 1200, 1000, 800, 800, 1900});
}

void FrmLateReturns::showStudent(qint16 studentNo)
{
    reopen<FrmLateReturns>(Opening{QString(), QString::number(studentNo)});
}

Fallible<Recordset> FrmLateReturns::read(const Asked &asked)
{
    LateReturns::Filter filter;
    filter.buildings = Registers::buildingsOf(asked.building);
    filter.room = asked.room;
    filter.period = asked.period;
    filter.student = asked.student;
    const Fallible<Rows<LateReturns::LateReturn>> rows = LateReturns::list(filter);
    if (!rows)
        return rows.outcome;
    return rows->snapshot();
}

void FrmLateReturns::refreshSide(bool afresh)
{
    const Registers::Period term = LateReturns::termOf(Clock::today());
    LblTermCount->clear();
    // This count covers the term whatever period the list is filtered to, and is redone on each
    // call; the frequent students below are read only when afresh is set.
    if (const std::optional<qint16> student = numberTyped(TxtStuNo->text())) {
        if (const Fallible<qint64> count = LateReturns::countIn(*student, term))
            LblTermCount->setText(QStringLiteral("学号 %1 本学期(%2)晚归 %3 次")
                                      .arg(*student)
                                      .arg(LateReturns::termText(term))
                                      .arg(*count));
    }
    if (!afresh)
        return;
    // Both reads must succeed before the list or its title changes, so the limit named and the
    // students shown stay a pair; on a failure the earlier ones remain.
    const Fallible<RegisterSettings::Lists> lists = RegisterSettings::read();
    const Fallible<Rows<LateReturns::Frequent>> over = LateReturns::overLimit(term);
    if (!lists || !over)
        return;
    fill(LstFrequent, LateReturns::frequentColumns(), over->snapshot());
    FrameFrequent->setTitle(QStringLiteral("本学期(%1)晚归超过 %2 次的学生 %3 人")
                                .arg(LateReturns::termText(term))
                                .arg(lists->lateLimit)
                                .arg(over->size()));
}

Outcome FrmLateReturns::remove(qint64 id)
{
    return DBCtrl::DelLateReturn(id);
}

void FrmLateReturns::openSelected()
{
    // A 0 must stop here: as an Opening id it would start a new entry instead of a correction.
    if (const qint64 id = chosenId())
        Forms::showModal<FrmLateReturn>(FrmLateReturn::Opening{id, QString()});
}
