/*
 * Builds the repair request window on top of RegisterWindow: shape() supplies its texts, columns
 * and filters, and the constructor adds the commands. read() turns what the filters ask into a
 * Repairs::Filter and returns the rows as a snapshot, while remove() and move() change a request
 * through DBCtrl. Entering, correcting and finishing are left to FrmRepair, opened modally in the
 * matching mode.
 */
#include "FrmRepairs.h"

#include "FrmRepair.h"
#include "common/MessageBox.h"
#include "common/ReportView.h"
#include "data/dormitory/RegisterOperations.h"
#include "data/dormitory/Repairs.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

using Repairs::State;

// The state filter's entries after 全部.
const QStringList states = {QStringLiteral("全部"),   QStringLiteral("未完成"),
                            QStringLiteral("待处理"), QStringLiteral("处理中"),
                            QStringLiteral("已完成"), QStringLiteral("已取消")};

RegisterWindow::Shape shape()
{
    RegisterWindow::Shape s;
    s.name = "FrmRepairs";
    s.title = QStringLiteral("报修");
    s.listTitle = QStringLiteral("报修记录");
    s.states = states;
    s.dayLabel = QStringLiteral("报修时间从:");
    s.watched = DBCtrl::Table::Repairs;
    s.columns = Repairs::columns();
    // The widths and the searched columns go by position in Repairs::columns(), so a column added
    // or moved there means changing both lists here.
    s.widths = {800, 1000, 800, 1000, 3000, 1100, 1900, 1000};
    s.searched = {0, 2, 3, 4, 5}; // 编号, 房间, 类别, 内容, 报修人
    s.idField = Repairs::idField;
    s.deleteAsk = QStringLiteral("确定要删除这条报修记录吗?");
    return s;
}

} // namespace

FrmRepairs::FrmRepairs() : FrmRepairs(Opening{}) {}

FrmRepairs::FrmRepairs(Opening opening) : RegisterWindow(shape(), std::move(opening))
{
    BtnAdd = addCommand("BtnAdd", QStringLiteral("新增报修(&N)..."), [this] {
        Forms::showModal<FrmRepair>(
            FrmRepair::Opening{FrmRepair::Mode::Add, 0, TxtRoomNo->text().trimmed()});
    });
    BtnEdit = addCommand("BtnEdit", QStringLiteral("修改(&E)..."), [this] { openSelected(); });
    BtnStart = addCommand("BtnStart", QStringLiteral("开始处理(&S)"),
                          [this] { move(int(State::InHand)); });
    BtnFinish =
        addCommand("BtnFinish", QStringLiteral("完成(&F)..."), [this] { move(int(State::Done)); });
    BtnCancelRepair = addCommand("BtnCancelRepair", QStringLiteral("取消报修(&C)"),
                                 [this] { move(int(State::Cancelled)); });
}

void FrmRepairs::showRoom(const QString &room, bool modal)
{
    reopen<FrmRepairs>(Opening{room, QString()}, modal);
}

Fallible<Recordset> FrmRepairs::read(const Asked &asked)
{
    Repairs::Filter filter;
    filter.buildings = Registers::buildingsOf(asked.building);
    filter.room = asked.room;
    filter.period = asked.period;
    // The index follows `states`: 0 adds no condition, 1 asks for the open requests, and from 2 on
    // the entry is the State value plus 2, so 3 (处理中) gives State(1). The entries from 待处理 on must
    // therefore keep the enum's order.
    if (asked.state == 1)
        filter.openOnly = true;
    else if (asked.state > 1)
        filter.state = State(asked.state - 2);
    const Fallible<Rows<Repairs::Repair>> rows = Repairs::list(filter);
    if (!rows)
        return rows.outcome;
    return rows->snapshot();
}

Outcome FrmRepairs::remove(qint64 id)
{
    return DBCtrl::DelRepair(id);
}

void FrmRepairs::openSelected()
{
    if (const qint64 id = chosenId())
        Forms::showModal<FrmRepair>(FrmRepair::Opening{FrmRepair::Mode::Edit, id, QString()});
}

// Finishing goes through the dialog, where its details are entered; cancelling asks first, and
// starting goes straight to MoveRepair(). With nothing chosen the id is 0 and the method returns.
void FrmRepairs::move(int to)
{
    const qint64 id = chosenId();
    if (!id)
        return;
    if (State(to) == State::Done) {
        Forms::showModal<FrmRepair>(FrmRepair::Opening{FrmRepair::Mode::Finish, id, QString()});
        return;
    }
    if (State(to) == State::Cancelled &&
        !confirmed(QStringLiteral("确定要取消这条报修吗?"), QStringLiteral("取消报修")))
        return;
    told(DBCtrl::MoveRepair(id, State(to)));
}
