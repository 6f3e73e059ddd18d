#include "data/dormitory/StudentMoves.h"

#include "data/dormitory/Stays.h"

#include <optional>

namespace StudentMoves {

namespace {

using DBCtrl::Rs;

const QString columns =
    QStringLiteral("select 学号, 姓名, 性别, 班级, 日期, 房间编号 from 学生信息");

void readStudents(QList<Student> *students)
{
    students->clear();
    for (int r = 0; r < Rs.recordCount(); ++r)
        students->append({qint16(Rs.value(r, 0).toInt()), Rs.value(r, 1).toString(),
                          Rs.value(r, 2).toString(), Rs.value(r, 3).toString(),
                          Rs.value(r, 4).toString(), qint16(Rs.value(r, 5).toInt())});
}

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
    qint16 age = 0, room = 0;
};

bool readRow(qint16 number, Row *row, bool *found)
{
    if (!DBCtrl::ExecuteSQL(
            QStringLiteral(
                "select 姓名, 性别, 年龄, 电话, 班级, 房间编号 from 学生信息 where 学号=") +
            QString::number(number)))
        return false;
    *found = Rs.recordCount() > 0;
    if (*found)
        *row = {Rs.value(0, 0).toString(),      Rs.value(0, 1).toString(),
                Rs.value(0, 3).toString(),      Rs.value(0, 4).toString(),
                qint16(Rs.value(0, 2).toInt()), qint16(Rs.value(0, 5).toInt())};
    return true;
}

DBCtrl::Result moveTo(qint16 number, const Row &row, qint16 room)
{
    // A blank phone or class keeps what is stored, which is what it is.
    return DBCtrl::EditStuInfo(number, row.name, row.sex, room, row.age, row.phone, row.className);
}

using Kind = DBCtrl::Result::Kind;

DBCtrl::Result outcome(bool ok, Kind refused)
{
    if (ok)
        return {};
    if (refused != Kind::Done)
        return {refused, EngineError()};
    return {Kind::Failed, DBCtrl::lastError()};
}

} // namespace

bool ofClass(const QString &className, QList<Student> *students)
{
    if (!DBCtrl::ExecuteSQL(columns + QStringLiteral(" where 班级=? order by 学号"), {className}))
        return false;
    readStudents(students);
    return true;
}

bool movedInBefore(const QDate &day, QList<Student> *students, int *unreadable)
{
    if (!DBCtrl::ExecuteSQL(columns + QStringLiteral(" order by 学号")))
        return false;
    QList<Student> all;
    readStudents(&all);
    students->clear();
    *unreadable = 0;
    for (const Student &student : std::as_const(all)) {
        const QDate date = Stays::readDate(student.inDate);
        if (!date.isValid())
            ++*unreadable;
        else if (date < day)
            students->append(student);
    }
    return true;
}

bool withNumbers(const QList<qint16> &numbers, QList<Student> *students)
{
    students->clear();
    if (numbers.isEmpty())
        return true;
    if (!DBCtrl::ExecuteSQL(
            columns + QStringLiteral(" where 学号 in (%1) order by 学号").arg(numberList(numbers))))
        return false;
    readStudents(students);
    return true;
}

bool classes(QList<QPair<QString, int>> *classes)
{
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select 班级, count(*) from 学生信息 where 班级 is not "
                                           "null group by 班级 order by 班级")))
        return false;
    classes->clear();
    for (int r = 0; r < Rs.recordCount(); ++r)
        classes->append({Rs.value(r, 0).toString(), int(Rs.value(r, 1).toInt())});
    return true;
}

DBCtrl::Result moveOut(const QList<qint16> &numbers, Leaving leaving, int *moved)
{
    // The stays of a batch end as a batch move-out.
    std::optional<Stays::Ending> ending;
    if (leaving == Leaving::AsABatch)
        ending.emplace(Stays::End::BatchMoveOut);
    int count = 0;
    const bool ok = DBCtrl::inOneTransaction(
        [&] {
            count = 0;
            QList<Student> here;
            if (!withNumbers(numbers, &here))
                return false;
            if (!DBCtrl::backedUpBefore(QStringLiteral("select %1").arg(here.size())))
                return false;
            for (const Student &student : std::as_const(here)) {
                if (!DBCtrl::DelStuInfo(student.number, true))
                    return false;
            }
            count = int(here.size());
            return true;
        },
        Stays::deleting);
    if (moved)
        *moved = ok ? count : 0;
    return outcome(ok, Kind::Done);
}

DBCtrl::Result changeRoom(qint16 student, qint16 room)
{
    Kind refused = Kind::Done;
    const bool ok = DBCtrl::inOneTransaction([&] {
        refused = Kind::Done;
        Row row;
        bool found = false;
        if (!readRow(student, &row, &found))
            return false;
        if (!found) {
            refused = Kind::Gone;
            return false;
        }
        const DBCtrl::Result moved = moveTo(student, row, room);
        refused = moved.kind == Kind::Failed ? Kind::Done : moved.kind;
        return bool(moved);
    });
    return outcome(ok, refused);
}

DBCtrl::Result swapRooms(qint16 one, qint16 other)
{
    Kind refused = Kind::Done;
    const bool ok = DBCtrl::inOneTransaction([&] {
        refused = Kind::Done;
        Row first, second;
        bool found = false, alsoFound = false;
        if (!readRow(one, &first, &found) || !readRow(other, &second, &alsoFound))
            return false;
        if (!found || !alsoFound) {
            refused = Kind::Gone;
            return false;
        }
        for (const auto &[number, row, room] :
             {std::tuple{one, first, second.room}, std::tuple{other, second, first.room}}) {
            const DBCtrl::Result moved = moveTo(number, row, room);
            if (!moved) {
                refused = moved.kind == Kind::Failed ? Kind::Done : moved.kind;
                return false;
            }
        }
        return true;
    });
    return outcome(ok, refused);
}

} // namespace StudentMoves
