// tarnwick-db repair-add, visit-in and visit-out: an entry of the registers made by a script,
// through the same record operations as the windows (the checks, the rights, the log).

#include "CommandLine.h"
#include "Commands.h"
#include "DataStoreLocation.h"
#include "PasswordInput.h"
#include "ToolOutput.h"

#include "data/base/Session.h"
#include "data/dormitory/RegisterOperations.h"
#include "data/dormitory/Registers.h"
#include "data/dormitory/Repairs.h"
#include "data/dormitory/Rooms.h"
#include "data/dormitory/Students.h"
#include "data/dormitory/Visits.h"

namespace {

// A number an option gives: none when it is not given; false, having said why, when it is no
// 16-bit number (or below the lowest).
bool readNumber(const Invocation &invocation, const QString &option, int lowest,
                std::optional<qint16> *number)
{
    // Cleared first, so an option that is not given leaves no number whatever the caller's
    // variable held; that case counts as success.
    number->reset();
    if (!invocation.has(option))
        return true;
    const QString text = invocation.value(option).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    // With a lowest of 1, "0" is refused, while with -32768 "-5" passes; "40000" is too large
    // either way, and an empty value fails the conversion. The test comes before the cast to
    // qint16, which would otherwise wrap.
    if (!ok || value < lowest || value > 32767) {
        err(QStringLiteral("%1 的值[%2]不是 %3 到 32767 之间的整数。")
                .arg(option, text)
                .arg(lowest));
        return false;
    }
    *number = qint16(value);
    return true;
}

// An entry's outcome, as the tool says it: done, or its text on standard error.
int finish(const Outcome &outcome, const QString &doneText)
{
    // Gives the status of the command as well: 0 after the success text, otherwise what notDone
    // returns.
    if (!outcome)
        return notDone(outcome);
    out(doneText);
    return 0;
}

} // namespace

// Checks the numbers, finds the room, settles who reported the fault and then adds the entry.
// Status 2 is kept for bad numbers, found before the data store is opened.
int runRepairAdd(const Invocation &invocation)
{
    std::optional<qint16> roomNo, bed, student;
    if (!readNumber(invocation, QStringLiteral("--room"), -32768, &roomNo) ||
        !readNumber(invocation, QStringLiteral("--bed"), 1, &bed) ||
        !readNumber(invocation, QStringLiteral("--student"), -32768, &student))
        return 2;
    if (!useDataStore(invocation.operands.at(0), DataStoreUse::Changing))
        return 1;
    // The command line gives the number on the door, while the repair refers to the room by its
    // RoomId, so it is looked up first. A failed lookup and an unknown room are told apart.
    const Fallible<RoomId> room = Rooms::numbered(*roomNo);
    if (!room)
        return 1;
    if (!*room) {
        err(QStringLiteral("没有房间[%1]。").arg(*roomNo));
        return 1;
    }
    DBCtrl::NewRepair repair;
    repair.Room = *room;
    // Bed and student are handed on as optionals, so one that was not given stays absent and does
    // not turn into 0.
    repair.Bed = bed;
    repair.Kind = invocation.value(QStringLiteral("--kind"));
    repair.Description = invocation.value(QStringLiteral("--text"));
    repair.Student = student;
    // Who reported it: as given, else the student, else whoever runs the tool.
    repair.Reporter = invocation.value(QStringLiteral("--reporter"));
    // The student is looked up only when no reporter was given. A failed lookup ends the command,
    // but a number that belongs to nobody leaves the name empty, and the session's user is taken
    // below.
    if (repair.Reporter.isEmpty() && student) {
        const Fallible<std::optional<Students::Student>> found = Students::withNumber(*student);
        if (!found)
            return 1;
        if (*found)
            repair.Reporter = (*found)->name;
    }
    if (repair.Reporter.isEmpty())
        repair.Reporter = Session::user();
    const Fallible<qint64> added = DBCtrl::AddRepair(repair);
    return finish(added.outcome,
                  QStringLiteral("报修单 %1 已登记:房间 %2,%3%4,待处理。")
                      .arg(added.value)
                      .arg(*roomNo)
                      .arg(repair.Kind, repair.Description.isEmpty()
                                            ? QString()
                                            : QStringLiteral("(%1)").arg(repair.Description)));
}

// The visitor's document number comes from standard input and everything else from options. The
// entry is made first and then read back by its new number, so the message shows the visit as it
// is stored.
int runVisitIn(const Invocation &invocation)
{
    std::optional<qint16> student;
    if (!readNumber(invocation, QStringLiteral("--student"), -32768, &student))
        return 2;
    // Read first, so that a script's input is taken however the rest goes.
    const std::optional<QString> number = readLineFromStdin();
    if (!number) {
        err(QStringLiteral("标准输入上没有访客的证件号码。"));
        return 1;
    }
    // Opened after the input is read, so missing input ends the command before the store is
    // touched.
    if (!useDataStore(invocation.operands.at(0), DataStoreUse::Changing))
        return 1;
    DBCtrl::NewVisit visit;
    visit.Name = invocation.value(QStringLiteral("--name"));
    visit.IdNumber = *number;
    visit.Phone = invocation.value(QStringLiteral("--phone"));
    visit.Student = *student;
    const Fallible<qint64> added = DBCtrl::VisitIn(visit);
    // Failure is handled here because the number is needed for the lookup below; finish does not
    // use its text in that case.
    if (!added)
        return finish(added.outcome, QString());
    const Fallible<std::optional<Visits::Visit>> entered = Visits::withId(*added);
    if (!entered || !*entered)
        return 1;
    const Visits::Visit &v = **entered;
    // The message uses shownId from the stored visit, not the number that was read from standard
    // input.
    return finish(added.outcome,
                  QStringLiteral("访客编号 %1:%2(%3)%4 来访,看望学号 %5 %6(房间 %7)。")
                      .arg(v.id)
                      .arg(v.name, v.shownId, v.in.toString(QStringLiteral("yyyy/M/d HH:mm")))
                      .arg(v.student)
                      .arg(v.studentName)
                      .arg(v.roomNo));
}

// Closes a visit by the number that visit-in printed, then reads it back for the name and the time
// of leaving.
int runVisitOut(const Invocation &invocation)
{
    const QString text = invocation.operands.at(1).trimmed();
    bool ok = false;
    const qint64 visit = text.toLongLong(&ok);
    // Visit numbers are 64-bit and start above zero here, so "0", "-3" and "12a" all end with
    // status 2 before the data store is opened.
    if (!ok || visit <= 0) {
        err(QStringLiteral("访客编号[%1]不是正整数。").arg(text));
        return 2;
    }
    if (!useDataStore(invocation.operands.at(0), DataStoreUse::Changing))
        return 1;
    const Outcome left = DBCtrl::VisitOut(visit);
    if (!left)
        return finish(left, QString());
    // Read after VisitOut, so that the leaving time in the message is the recorded one.
    const Fallible<std::optional<Visits::Visit>> entered = Visits::withId(visit);
    if (!entered || !*entered)
        return 1;
    return finish(left, QStringLiteral("访客编号 %1:%2(%3)已登记离开(%4)。")
                            .arg(visit)
                            .arg((*entered)->name, (*entered)->shownId,
                                 (*entered)->out.toString(QStringLiteral("yyyy/M/d HH:mm"))));
}
