#pragma once

#include "data/base/Money.h"
#include "data/base/Outcome.h"
#include "data/base/RoomId.h"
#include "data/dormitory/Registers.h"
#include "data/store/Rows.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The repair requests (报修) as the windows and the tool read them: open requests first, the
// oldest first, then the others the same way. The record operations that enter and move them
// are in RegisterOperations.h.
namespace Repairs {

// Where a request stands: 待处理 -> 处理中 -> 已完成, or 已取消 from either of the first two.
enum class State { Waiting, InHand, Done, Cancelled };
QString stateText(State state);
std::optional<State> stateNamed(const QString &text);
// Whether a request may go from one to the other.
bool canMove(State from, State to);
inline bool isOpen(State state)
{
    return state == State::Waiting || state == State::InHand;
}

// A request as a list reads it (the fields of columns(), and its state), or whole, as its own
// read (withId) has it for its dialog.
struct Repair
{
    qint64 id = 0;
    RoomId room;
    qint16 roomNo = 0;
    QString building; // empty while rooms have none
    std::optional<qint16> bed;
    QString kind, description, reporter;
    std::optional<qint16> student;
    QDateTime reported; // local time
    State state = State::Waiting;
    QString finishedBy;
    QDateTime finished; // invalid until it is
    Money cost;
    QString clerk; // who entered it

    static Repair read(const Recordset &rows, int row);
};

// The fields of a list of repairs.
inline const QString idField = QStringLiteral("报修编号");
inline const QString roomField = QStringLiteral("房间标识");
inline const QString roomNoField = QStringLiteral("房间编号");
inline const QString buildingField = QStringLiteral("楼栋");
inline const QString bedField = QStringLiteral("床号");
inline const QString kindField = QStringLiteral("报修类别");
inline const QString descriptionField = QStringLiteral("报修内容");
inline const QString reporterField = QStringLiteral("报修人");
inline const QString studentField = QStringLiteral("学号");
inline const QString reportedField = QStringLiteral("报修时间");
inline const QString stateField = QStringLiteral("状态");
inline const QString finishedByField = QStringLiteral("完成人");
inline const QString finishedField = QStringLiteral("完成时间");
inline const QString costField = QStringLiteral("费用");
inline const QString clerkField = QStringLiteral("登记人");

// The columns a list shows, in order; the building only where a row has one.
const QList<Registers::Column> &columns();
QList<Registers::Column> shownColumns(const Recordset &rows);

struct Filter
{
    QStringList buildings;      // the rooms of those buildings (none: of all)
    RoomId room;                // one room's
    Registers::Period period;   // reported then
    std::optional<State> state; // in that state
    bool openOnly = false;      // 待处理 or 处理中
    QString kind;               // of that kind
    qint64 id = 0;              // the one of this number
};
Registers::Query select(const Filter &filter);
Fallible<Rows<Repair>> list(const Filter &filter = {});
// A room's requests, for the room manager.
Fallible<Rows<Repair>> ofRoom(RoomId room);
// The request of the number; none when there is none.
Fallible<std::optional<Repair>> withId(qint64 id);

} // namespace Repairs
