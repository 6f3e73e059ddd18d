/*
 * Reads students by class, move-in day or number, and moves them out, into another room or into
 * each other's. The lists share one select, which readStudents() copies out of the data store's
 * shared result set straight after it has run. The writing itself is left to the record operations
 * of DBCtrl; the functions here add what surrounds them: one transaction, a fresh read of the
 * students inside it, the move-in rule, and the names the stays and the log give the work. Those
 * names are objects that have to live until the transaction is over.
 */
#include "data/dormitory/StudentMoves.h"

#include "data/base/RoomNames.h"
#include "data/dormitory/RecordOperations.h"
#include "data/dormitory/Stays.h"
#include "data/schema/LogEntries.h"

#include <optional>

namespace StudentMoves {

namespace {

using DBCtrl::Rs;

// readStudents() takes these columns by position, so the two change together. The last one,
// position 8, is the room's name, or the bare room number as text when the student's 房间标识 matches
// no room.
const QString columns =
    QStringLiteral(
        "select 学号, 姓名, 性别, 班级, 日期, 房间编号, 房间标识, 床位, coalesce((select "
        "%1 from 房间信息 r where r.房间标识 = 学生信息.房间标识), cast(房间编号 as "
        "text)) from 学生信息")
        .arg(roomNameSql(QStringLiteral("r")));

// Reads whatever the shared result set holds now, so it has to follow a select of `columns` with
// no other statement between. The list it returns no longer depends on that set.
QList<Student> readStudents()
{
    QList<Student> students;
    for (int r = 0; r < Rs.recordCount(); ++r) {
        const Value bed = Rs.value(r, 7);
        students.append({qint16(Rs.value(r, 0).toInt()), Rs.value(r, 1).toString(),
                         Rs.value(r, 2).toString(), Rs.value(r, 3).toString(),
                         Rs.value(r, 4).toString(), qint16(Rs.value(r, 5).toInt()),
                         RoomId(Rs.value(r, 6).toInt()), Rs.value(r, 8).toString(),
                         bed.isNull() ? std::nullopt : std::optional(qint16(bed.toInt()))});
    }
    return students;
}

// For an "in (...)" condition: 3 and 12 give "3,12". The numbers are integers, so they can stand
// in the statement's text unbound.
QString numberList(const QList<qint16> &numbers)
{
    QStringList texts;
    for (const qint16 number : numbers)
        texts.append(QString::number(number));
    return texts.join(QLatin1Char(','));
}

// The student's row as it is now, for an edit that changes the room only.
struct Row
{
    QString name, sex, phone, className;
    qint16 age = 0;
    RoomId room;
    std::optional<qint16> bed;
};

// Held until the transaction ends: another desk moving the student meanwhile waits, and then
// this one reads where it moved the student.
bool readRow(qint16 number, Row *row, bool *found)
{
    if (!DBCtrl::ExecuteSQL(
            QStringLiteral(
                "select 姓名, 性别, 年龄, 电话, 班级, 房间标识, 床位 from 学生信息 where 学号=") +
            QString::number(number) + DBCtrl::rowHold()))
        return false;
    *found = Rs.recordCount() > 0;
    // A student who is gone is no failure: the result is still true, `found` is false and `row`
    // stays as it was.
    if (*found) {
        // The values fill Row in the order of its fields, where the phone and the class come
        // before the age; hence columns 0, 1, 3, 4, 2, 5, 6.
        const Value bed = Rs.value(0, 6);
        *row = {Rs.value(0, 0).toString(),
                Rs.value(0, 1).toString(),
                Rs.value(0, 3).toString(),
                Rs.value(0, 4).toString(),
                qint16(Rs.value(0, 2).toInt()),
                RoomId(Rs.value(0, 5).toInt()),
                bed.isNull() ? std::nullopt : std::optional(qint16(bed.toInt()))};
    }
    return true;
}

Outcome moveTo(qint16 number, const Row &row, RoomId room, MoveInRules::Consent consent,
               std::optional<qint16> bed = std::nullopt)
{
    // A blank phone or class keeps what is stored, which is what it is.
    return DBCtrl::EditStuInfo(number, row.name, row.sex, room, row.age, row.phone, row.className,
                               consent, bed);
}

} // namespace

Fallible<QList<Student>> ofClass(const QString &className)
{
    if (!DBCtrl::ExecuteSQL(columns + QStringLiteral(" where 班级=? order by 学号"), {className}))
        return DBCtrl::failure();
    return readStudents();
}

Fallible<Before> movedInBefore(const QDate &day)
{
    // Every student is read and the dates are compared here, because they are stored as text in
    // several forms that a statement could not put in order. The day itself is not included: for
    // 2024-09-01, a student of 2024/8/31 is listed and one of 2024/9/1 is not.
    if (!DBCtrl::ExecuteSQL(columns + QStringLiteral(" order by 学号")))
        return DBCtrl::failure();
    Before before;
    for (const Student &student : readStudents()) {
        const QDate date = Stays::readDate(student.inDate);
        if (!date.isValid())
            ++before.unreadable;
        else if (date < day)
            before.students.append(student);
    }
    return before;
}

Fallible<QList<Student>> withNumbers(const QList<qint16> &numbers)
{
    // No numbers would leave an empty "in ()", so the answer is given without a statement.
    if (numbers.isEmpty())
        return QList<Student>();
    // A number given twice still yields its student once.
    if (!DBCtrl::ExecuteSQL(
            columns + QStringLiteral(" where 学号 in (%1) order by 学号").arg(numberList(numbers))))
        return DBCtrl::failure();
    return readStudents();
}

Fallible<QList<QPair<QString, int>>> classes()
{
    // Students whose class is Null are in no group, so the counts can add up to fewer than all
    // students.
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select 班级, count(*) from 学生信息 where 班级 is not "
                                           "null group by 班级 order by 班级")))
        return DBCtrl::failure();
    QList<QPair<QString, int>> classes;
    for (int r = 0; r < Rs.recordCount(); ++r)
        classes.append({Rs.value(r, 0).toString(), int(Rs.value(r, 1).toInt())});
    return classes;
}

Fallible<int> moveOut(const QList<qint16> &numbers, Leaving leaving)
{
    // The stays of a batch end as a batch move-out, and the log says its students moved out.
    std::optional<Stays::Ending> ending;
    // Both are declared outside the `if` so that they still live while the transaction below runs.
    // For EachOnTheirOwn they stay empty, and each deletion gives its own reason.
    std::optional<AuditLog::Naming> naming;
    if (leaving == Leaving::AsABatch) {
        ending.emplace(Stays::End::BatchMoveOut);
        naming.emplace(AuditLog::Move::MoveOut);
    }
    int count = 0;
    Outcome outcome = DBCtrl::inOneTransaction(
        [&] {
            // The body can run again when another desk's work got in between, so the count starts
            // afresh each time.
            count = 0;
            // Read inside the transaction, so that students who have left since they were chosen
            // drop out: of 5 chosen with 1 gone, 4 are moved out and the value is 4.
            const Fallible<QList<Student>> here = withNumbers(numbers);
            if (!here)
                return here.outcome;
            // The number of students is already known, so the statement handed over only returns
            // it, as in "select 4". A backup that fails stops the work before any deletion.
            if (const Outcome backedUp =
                    DBCtrl::backedUpBefore(QStringLiteral("select %1").arg(here->size()));
                !backedUp)
                return backedUp;
            for (const Student &student : *here) {
                if (const Outcome out = DBCtrl::DelStuInfo(student.number); !out)
                    return out;
            }
            count = int(here->size());
            return Outcome::done();
        },
        Stays::deleting);
    return {std::move(outcome), outcome ? count : 0};
}

Outcome changeRoom(qint16 student, RoomId room, MoveInRules::Consent consent,
                   std::optional<qint16> bed)
{
    // Made before the transaction and alive until it ends, so that the log calls this edit a
    // change of room.
    const AuditLog::Naming naming(AuditLog::Move::ChangeOfRoom);
    return DBCtrl::inOneTransaction([&] {
        Row row;
        bool found = false;
        if (!readRow(student, &row, &found))
            return DBCtrl::failure();
        if (!found)
            return Outcome::of(Outcome::Kind::Gone);
        // The rule is asked about the new room with the sex just read from the student's row, not
        // with one the caller may have seen earlier.
        if (const Outcome rule = MoveInRules::apply({{room, row.sex, student}}, consent,
                                                    MoveInRules::Move::ChangeOfRoom);
            !rule)
            return rule;
        // The rule was applied above, and AppliedToTheWhole tells the record operation so.
        return moveTo(student, row, room, MoveInRules::Consent::AppliedToTheWhole, bed);
    });
}

namespace {

// A swap leaves every room as full as it was: only the rooms' sex and state count.
QList<MoveInRules::Target> swapTargets(qint16 one, const Row &first, qint16 other,
                                       const Row &second)
{
    // Whether a room is full is left out on purpose: two full rooms of 4 still have 4 each after
    // the swap, and counting it would object to every swap between full rooms.
    const MoveInRules::Issues counted =
        MoveInRules::Issues(MoveInRules::Issue::Closed) | MoveInRules::Issue::OtherSex;
    // Crosswise: each student, with their own sex, is set against the room the other one is in
    // now.
    return {{second.room, first.sex, one, counted}, {first.room, second.sex, other, counted}};
}

} // namespace

// Only looks and changes nothing, so that a window can put the question first. swapRooms() does
// not rely on its answer: it hands the consent on to the record operation.
Outcome checkSwap(qint16 one, qint16 other)
{
    Row first, second;
    bool found = false, alsoFound = false;
    if (!readRow(one, &first, &found) || !readRow(other, &second, &alsoFound))
        return DBCtrl::failure();
    if (!found || !alsoFound)
        return Outcome::of(Outcome::Kind::Gone);
    const QList<MoveInRules::Target> targets = swapTargets(one, first, other, second);
    const MoveInRules::Rule rule = MoveInRules::changeRule();
    // Comes after the look for both students, so a student who has left gives Gone even where the
    // rule accepts everything.
    if (rule == MoveInRules::Rule::Accept)
        return Outcome::done();
    MoveInRules::Found issues;
    // The return value says only whether the statements ran; what is wrong with the rooms is in
    // `issues`.
    if (!MoveInRules::check(targets, &issues))
        return DBCtrl::failure();
    if (!issues.issues)
        return Outcome::done();
    return rule == MoveInRules::Rule::Refuse
               ? Outcome::of(Outcome::Kind::Refused, MoveInRules::refusedText(issues))
               : Outcome::of(Outcome::Kind::Warning, issues.text);
}

// Opens no transaction and makes no check of its own: SwapStuInfo is given the consent and the
// kind of move, which picks the rule for changes.
Outcome swapRooms(qint16 one, qint16 other, MoveInRules::Consent consent)
{
    const AuditLog::Naming naming(AuditLog::Move::ChangeOfRoom);
    return DBCtrl::SwapStuInfo(one, other, consent, MoveInRules::Move::ChangeOfRoom);
}

} // namespace StudentMoves
