// tarnwick-db moveout LOCATION --class NAME [--dry-run]: a whole class moves out at once, as
// 批量退宿… of the program does it.

#include "CommandLine.h"
#include "Commands.h"
#include "DataStoreLocation.h"
#include "ToolOutput.h"

#include "data/dormitory/StudentMoves.h"

// The list the store gives for the class is both what is printed and what is moved: each printed
// student's number goes into the batch, so a dry run shows the students a real run would take at
// that moment.
int runMoveout(const Invocation &invocation)
{
    const QString location = invocation.operands.at(0);
    const QString className = invocation.value(QStringLiteral("--class"));
    const bool dryRun = invocation.has(QStringLiteral("--dry-run"));
    // The StudentMoves calls below are given no location, so the data store has to be chosen
    // before them. A dry run opens it for looking only.
    if (!useDataStore(location, dryRun ? DataStoreUse::LookingOnly : DataStoreUse::Changing))
        return 1;
    const Fallible<QList<StudentMoves::Student>> ofClass = StudentMoves::ofClass(className);
    if (!ofClass)
        return 1;
    const QList<StudentMoves::Student> &students = *ofClass;
    // A class name that matches nobody ends with status 1, so a script notices a misspelt name.
    if (students.isEmpty()) {
        err(QStringLiteral("没有班级为[%1]的学生。").arg(className));
        return 1;
    }
    QList<qint16> numbers;
    for (const StudentMoves::Student &s : std::as_const(students)) {
        out(QStringLiteral("学号 %1  %2  %3  房间 %4  入住时间 %5")
                .arg(s.number)
                .arg(s.name, s.sex)
                .arg(s.room)
                .arg(s.inDate));
        numbers.append(s.number);
    }
    if (dryRun) {
        out(QStringLiteral("班级[%1]共 %2 名学生;--dry-run:没有迁出任何学生。")
                .arg(className)
                .arg(students.size()));
        return 0;
    }
    // One call takes the whole list, so the failure message can speak for all the students
    // together.
    const Fallible<int> moved = StudentMoves::moveOut(numbers, StudentMoves::Leaving::AsABatch);
    if (!moved) {
        err(QStringLiteral("批量退宿失败,没有迁出任何学生。"));
        return 1;
    }
    out(QStringLiteral("班级[%1]的 %2 名学生已退宿。").arg(className).arg(*moved));
    return 0;
}
