// tarnwick-db intake LOCATION FILE [--allocate] [--dry-run]: new students brought in from a
// spreadsheet, as 批量入住… of the program does: every row's problems and rooms printed, and
// the whole batch written in one transaction, or nothing.

#include "CommandLine.h"
#include "Commands.h"
#include "DataStoreLocation.h"
#include "ToolOutput.h"

#include "data/dormitory/IntakePlan.h"
#include "sheets/IntakeSheet.h"

namespace {

QString entryLine(const Intake::Entry &e)
{
    QString number = e.number ? QString::number(*e.number) : QStringLiteral("?");
    if (!e.registrar.isEmpty())
        number += QStringLiteral("(学籍号 %1)").arg(e.registrar);
    QString line =
        QStringLiteral("第 %1 行  学号 %2  %3  %4").arg(e.sheetRow).arg(number, e.name, e.sex);
    if (e.room)
        line += QStringLiteral("  → 房间 %1%2")
                    .arg(*e.room)
                    .arg(e.roomAllocated ? QStringLiteral("(分配)") : QString());
    if (!e.problems.isEmpty())
        line += QStringLiteral("\n    问题: ") + e.problems.join(QStringLiteral(";"));
    return line;
}

QString roomCounts(const Intake::Plan &plan)
{
    QStringList rooms;
    const QMap<qint16, int> counts = plan.rooms();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        rooms.append(QStringLiteral("%1(%2 名)").arg(it.key()).arg(it.value()));
    return rooms.join(QStringLiteral("、"));
}

} // namespace

int runIntake(const Invocation &invocation)
{
    const QString location = invocation.operands.at(0);
    const QString file = invocation.operands.at(1);
    const bool dryRun = invocation.has(QStringLiteral("--dry-run"));
    const Fallible<Intake::Sheet> read = Intake::readSheet(file);
    if (!done(read.outcome))
        return 1;
    const Intake::Sheet &sheet = *read;
    if (!useDataStore(location, dryRun ? DataStoreUse::LookingOnly : DataStoreUse::Changing))
        return 1;

    Intake::Options options;
    options.allocate = invocation.has(QStringLiteral("--allocate"));
    const Fallible<Intake::Dormitory> dormitory = Intake::readDormitory();
    if (!dormitory)
        return 1;
    const Intake::Plan plan = Intake::makePlan(sheet.rows, *dormitory, options);

    out(QStringLiteral("%1:工作表[%2],表头在第 %3 行。")
            .arg(file, sheet.book->table.name)
            .arg(sheet.book->table.rows.at(sheet.mapping.headerRow).number));
    for (const Intake::Entry &entry : plan.entries)
        out(entryLine(entry));
    out(QStringLiteral("共 %1 行:可以入住 %2 名,有问题 %3 行。")
            .arg(plan.entries.size())
            .arg(plan.ready())
            .arg(plan.withProblems()));
    if (plan.withProblems() > 0) {
        err(QStringLiteral("有问题的行请在表中改正后再导入;没有写入任何学生。"));
        return 1;
    }
    if (dryRun) {
        out(QStringLiteral("--dry-run:没有写入任何学生。"));
        return 0;
    }
    const Fallible<Intake::Plan> written = Intake::write(sheet.rows, options, plan);
    if (written) {
        out(QStringLiteral("已入住 %1 名学生:房间 %2。")
                .arg(written->ready())
                .arg(roomCounts(*written)));
        return 0;
    }
    if (written.outcome.is(Outcome::Kind::Changed))
        err(QStringLiteral(
            "数据库在检查之后有了变化(别的电脑刚刚改过),没有写入任何学生;请再运行一次。"));
    else if (written.outcome.is(Outcome::Kind::Refused))
        err(written.outcome.text + QStringLiteral("\n没有写入任何学生。"));
    // The office's rule asks, and the command line cannot: nothing is written.
    else if (written.outcome.is(Outcome::Kind::Warning))
        err(written.outcome.text.section(QStringLiteral("。\r\n"), 0, 0) +
            QStringLiteral("。\n办公室设置为入住前询问,命令行不能询问;没有写入任何学生。"));
    else
        err(QStringLiteral("批量入住失败,没有写入任何学生。"));
    return 1;
}
