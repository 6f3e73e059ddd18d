#pragma once

#include "data/base/Money.h"
#include "data/base/Outcome.h"
#include "data/base/RoomId.h"
#include "data/dormitory/Repairs.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The record operations of the building's registers: each enters, changes or deletes entries in
// one transaction, its checks made there against what the database holds then (the room, the
// student living here, the office's lists), with its entry in the log of changes; what it
// changed is announced to the windows. Clerks enter entries, correct them and close them (a
// repair finished, a visitor gone); deleting an entry is an administrator's (Refused, told, for
// anyone else). Bad input changes nothing and comes back Invalid with the user's text; an entry,
// room or student that is gone comes back Gone with its text. An entry's time not given
// (invalid) is now; one ahead of now is refused.
namespace DBCtrl {

// 报修 (repairs).
struct NewRepair
{
    RoomId Room;
    std::optional<qint16> Bed;
    QString Kind;                  // one of the office's kinds (RegisterSettings)
    QString Description;           // what is broken, in words
    QString Reporter;              // who reported it
    std::optional<qint16> Student; // the student who reported it, living here
    QDateTime Reported;            // when
};
// The new request's number, 待处理.
Fallible<qint64> AddRepair(const NewRepair &repair);
// What a request says (its room, kind, words, who reported it and when) and its cost; its state
// stays.
Outcome EditRepair(qint64 id, const NewRepair &repair, Money cost);
// A request moved on: to 处理中 from 待处理, to 已完成 from 处理中 (who finished it, when, what it
// cost), to 已取消 from either; any other move is Refused, saying where it stands.
Outcome MoveRepair(qint64 id, Repairs::State to, const QString &finishedBy = QString(),
                   Money cost = Money(), const QDateTime &when = QDateTime());
Outcome DelRepair(qint64 id);

// 卫生检查 (hygiene inspections). A round gives scores or grades as the office's setting says
// when it is entered.
struct RoomResult
{
    RoomId Room;
    std::optional<qint16> Score; // 0 to 100, in a round of scores
    QString Grade;               // one of the office's grades, in a round of grades
    QString Remark;
};
// The new round's number, with the results given (possibly none yet).
Fallible<qint64> AddInspection(const QDate &date, const QString &inspector,
                               const QList<RoomResult> &results = {});
Outcome EditInspection(qint64 round, const QDate &date, const QString &inspector);
// A room's result in a round, added or replacing the one it had: the keyboard entry saves each
// room as it is entered.
Outcome SetInspectionResult(qint64 round, const RoomResult &result);
// A room's result taken out of a round; the round with every result.
Outcome DelInspectionResult(qint64 round, RoomId room);
Outcome DelInspection(qint64 round);

// 访客登记 (visitors). The visited student lives here; the room is the student's.
struct NewVisit
{
    QString Name;
    QString IdNumber; // kept whole, shown masked (Visits::masked)
    QString Phone;
    qint16 Student = 0;
    QDateTime In;
};
Fallible<qint64> VisitIn(const NewVisit &visit);
// 登记离开: the visitor left (at the time given, or now); Refused when already left.
Outcome VisitOut(qint64 visit, const QDateTime &out = QDateTime());
// A correction: the name, the number (none: kept as it is), the phone, the times (out invalid:
// still inside).
Outcome EditVisit(qint64 visit, const QString &name, const std::optional<QString> &idNumber,
                  const QString &phone, const QDateTime &in, const QDateTime &out);
Outcome DelVisit(qint64 visit);

// 晚归登记 (late returns), of a student living here.
struct NewLateReturn
{
    qint16 Student = 0;
    QDateTime Back;
    QString Reason;
};
Fallible<qint64> AddLateReturn(const NewLateReturn &lateReturn);
Outcome EditLateReturn(qint64 id, const QDateTime &back, const QString &reason);
Outcome DelLateReturn(qint64 id);

} // namespace DBCtrl
