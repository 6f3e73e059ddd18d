// tarnwick-db intake LOCATION FILE [--allocate] [--sheet NAME|N] [--column FIELD=HEADER]...
// [--notes HEADER]... [--skip-problems] [--skip-hidden] [--building NAME]... [--dry-run]: new
// students brought in from a spreadsheet, as 批量入住… of the program does: every row's problems
// and rooms printed, and the whole batch written in one transaction, or nothing.

#include "CommandLine.h"
#include "Commands.h"
#include "DataStoreLocation.h"
#include "ToolOutput.h"

#include "data/base/RoomNames.h"
#include "data/dormitory/Buildings.h"
#include "data/dormitory/IntakePlan.h"
#include "sheets/IntakeSheet.h"

namespace {

// One row of the sheet for the terminal, with its problems on a second, indented line. A row
// without a usable number shows "?", and a room without a name of its own in the entry gets one
// made from its building and number.
QString entryLine(const Intake::Entry &e)
{
    QString number = e.number ? QString::number(*e.number) : QStringLiteral("?");
    if (!e.registrar.isEmpty())
        number += QStringLiteral("(学籍号 %1)").arg(e.registrar);
    QString line =
        QStringLiteral("第 %1 行  学号 %2  %3  %4").arg(e.sheetRow).arg(number, e.name, e.sex);
    if (e.hidden)
        line += QStringLiteral("  (隐藏的行)");
    if (!e.included)
        line += QStringLiteral("  (不导入)");
    if (e.room)
        line += QStringLiteral("  → 房间 %1%2")
                    .arg(!e.roomName.isEmpty() ? e.roomName : roomName(e.roomBuilding, *e.room),
                         e.roomAllocated ? QStringLiteral("(分配)") : QString());
    if (!e.problems.isEmpty())
        line += QStringLiteral("\n    问题: ") + e.problems.join(QStringLiteral(";"));
    return line;
}

// Joins the plan's rooms and their student counts into one phrase, for the closing message.
QString roomCounts(const Intake::Plan &plan, const Intake::Dormitory &dormitory)
{
    QStringList rooms;
    for (const auto &[room, count] : plan.rooms(dormitory))
        rooms.append(QStringLiteral("%1(%2 名)").arg(room).arg(count));
    return rooms.join(QStringLiteral("、"));
}

} // namespace

namespace {

// Hints handed to readSheet, worded for the command line, so that its messages can point to the
// options that help.
const Intake::Choosing toolChoosing{
    QStringLiteral("可用 --column 指定,如 --column 姓名=学生名字。"),
    QStringLiteral("可用 --sheet 选择(名称,或从 1 数起的序号)。")};

// The sheet --sheet names, by its name or its number from 1; -1, having said why, for none.
int sheetNamed(const QString &file, const Spreadsheet::Book &book, const QString &wanted)
{
    // The name is tried before the number: in a book whose first sheet is called "2", --sheet 2
    // means that one and not the second. Otherwise "3" gives index 2, and 0 or a number past the
    // last sheet is refused.
    const qsizetype byName = book.sheetNames.indexOf(wanted);
    if (byName >= 0)
        return int(byName);
    bool number = false;
    const int n = wanted.toInt(&number);
    if (number && n >= 1 && n <= book.sheetNames.size())
        return n - 1;
    err(QStringLiteral("%1 中没有工作表[%2];它的工作表: %3。")
            .arg(file, wanted, book.sheetNames.join(QStringLiteral("、"))));
    return -1;
}

// The rows of the plan left out, and the plan made again without them, until none is left
// with a problem (leaving one out may free a bed or a number another needed).
Intake::Plan withoutProblems(QList<Intake::RawRow> *rows, const Intake::Dormitory &dormitory,
                             const Intake::Options &options, Intake::Plan plan)
{
    // Entry i of the plan belongs to row i, so a problem found in the plan can be marked on the
    // row. The caller's rows are changed on purpose, since the same rows are written later. After
    // eight rounds problems may remain, which the caller has to check.
    for (int round = 0; round < 8 && plan.withProblems() > 0; ++round) {
        for (int i = 0; i < plan.entries.size(); ++i) {
            if (plan.entries[i].included && !plan.entries[i].problems.isEmpty())
                (*rows)[i].included = false;
        }
        plan = Intake::makePlan(*rows, dormitory, options);
    }
    return plan;
}

} // namespace

// Reads the sheet, applies the options that choose sheet and columns, plans, prints the plan and
// only then writes. Status 2 answers a --sheet, --column or --notes value that does not fit; other
// failures give 1, and a dry run without problems gives 0.
int runIntake(const Invocation &invocation)
{
    const QString location = invocation.operands.at(0);
    const QString file = invocation.operands.at(1);
    const bool dryRun = invocation.has(QStringLiteral("--dry-run"));
    // Connected first: the columns the office chose for such a sheet before are read there.
    if (!useDataStore(location, dryRun ? DataStoreUse::LookingOnly : DataStoreUse::Changing))
        return 1;
    // The outcome is not judged yet: as long as the book could be opened, --sheet, --column and
    // --notes may still change what was read. The done call after them is what decides.
    Fallible<Intake::Sheet> read = Intake::readSheet(file, 0, toolChoosing);
    if (invocation.has(QStringLiteral("--sheet")) && read->book) {
        const int chosen =
            sheetNamed(file, *read->book, invocation.value(QStringLiteral("--sheet")));
        if (chosen < 0)
            return 2;
        // The first sheet has been read already, so only another one costs a second reading.
        if (chosen != read->book->sheet)
            read = Intake::readSheet(file, chosen, toolChoosing);
    }
    if (invocation.has(QStringLiteral("--column")) && read->book) {
        Intake::Mapping mapping = read->mapping;
        // Without a header row there is nothing to match a header name against, so the message
        // from the reading is given instead.
        if (mapping.headerRow < 0) {
            done(read.outcome);
            return 1;
        }
        const Outcome applied = Intake::applyChoices(
            read->book->table, invocation.value(QStringLiteral("--column")), &mapping);
        if (!applied) {
            err(QStringLiteral("--column: ") + applied.text);
            return 2;
        }
        Intake::remap(&read, mapping);
    }
    if (invocation.has(QStringLiteral("--notes")) && read->book && read->mapping.headerRow >= 0) {
        // Starts from the mapping as --column left it, so the two options add up. A column named
        // twice, or already among the notes, is taken once.
        Intake::Mapping mapping = read->mapping;
        for (const QString &header : invocation.values(QStringLiteral("--notes"))) {
            const int column = Intake::columnOfHeader(read->book->table, mapping, header);
            if (column < 0) {
                err(QStringLiteral("--notes: 表头中没有[%1]一列。").arg(header));
                return 2;
            }
            if (!mapping.notesColumns.contains(column))
                mapping.notesColumns.append(column);
        }
        Intake::remap(&read, mapping);
    }
    if (!done(read.outcome))
        return 1;
    const Intake::Sheet &sheet = *read;

    Intake::Options options;
    options.allocate = invocation.has(QStringLiteral("--allocate"));
    if (invocation.has(QStringLiteral("--building"))) {
        const Fallible<QList<BuildingId>> buildings =
            Buildings::namedAll(invocation.values(QStringLiteral("--building")));
        if (!buildings) {
            err(QStringLiteral("--building: ") + buildings.outcome.text);
            return 1;
        }
        options.buildings = *buildings;
    }
    const Fallible<Intake::Dormitory> dormitory = Intake::readDormitory();
    if (!dormitory)
        return 1;
    QList<Intake::RawRow> rows = sheet.rows;
    // Hidden rows are only marked, not removed: they stay in the listing as not imported, and the
    // positions of rows and entries keep matching. A row that was already excluded stays so.
    if (invocation.has(QStringLiteral("--skip-hidden"))) {
        for (Intake::RawRow &row : rows)
            row.included = row.included && !row.hidden;
    }
    Intake::Plan plan = Intake::makePlan(rows, *dormitory, options);

    // headerRow is an index into the table's rows; the number printed is the one the row itself
    // carries.
    out(QStringLiteral("%1:工作表[%2],表头在第 %3 行。")
            .arg(file, sheet.book->table.name)
            .arg(sheet.book->table.rows.at(sheet.mapping.headerRow).number));
    // At once: a sheet is thousands of lines.
    QStringList lines;
    for (const Intake::Entry &entry : plan.entries)
        lines.append(entryLine(entry));
    if (!lines.isEmpty())
        out(lines.join(QLatin1Char('\n')));
    // These totals describe the plan before --skip-problems takes effect, so the rows it is about
    // to drop are still counted as problems here.
    out(QStringLiteral("共 %1 行:可以入住 %2 名,有问题 %3 行。")
            .arg(plan.entries.size())
            .arg(plan.ready())
            .arg(plan.withProblems()) +
        (plan.leftOut() > 0 ? QStringLiteral("不导入 %1 行。").arg(plan.leftOut()) : QString()));
    if (plan.withProblems() > 0 && invocation.has(QStringLiteral("--skip-problems"))) {
        plan = withoutProblems(&rows, *dormitory, options, plan);
        QStringList left;
        // Lists every row that is not included, so those dropped by --skip-hidden appear beside
        // those with problems.
        for (const Intake::Entry &e : std::as_const(plan.entries)) {
            if (!e.included)
                left.append(QString::number(e.sheetRow));
        }
        out(QStringLiteral("--skip-problems:不导入第 %1 行;其余 %2 名入住。")
                .arg(left.join(QStringLiteral("、")))
                .arg(plan.ready()));
        if (plan.ready() == 0) {
            err(QStringLiteral("没有可以入住的学生;没有写入任何学生。"));
            return 1;
        }
    }
    // Reached without --skip-problems, and also with it if problems were left after the last
    // round. One such row stops the whole batch.
    if (plan.withProblems() > 0) {
        err(QStringLiteral("有问题的行请在表中改正后再导入(或加 --skip-problems 不导入这些行);"
                           "没有写入任何学生。"));
        return 1;
    }
    // Comes after the check for problems, so a dry run ends with status 1 for a sheet that the
    // real run would refuse for them.
    if (dryRun) {
        out(QStringLiteral("--dry-run:没有写入任何学生。"));
        return 0;
    }
    // The plan that was printed goes along with the rows and options, so that a database changed
    // since the check is answered with Changed instead of students being put where nobody saw them
    // go.
    const Fallible<Intake::Plan> written = Intake::write(rows, options, plan);
    if (written) {
        // Remembered only once the students are in, and only if the columns used differ from those
        // found in the sheet.
        if (sheet.mapping.columns != sheet.found.columns)
            Intake::rememberMapping(sheet);
        out(QStringLiteral("已入住 %1 名学生:房间 %2。")
                .arg(written->ready())
                .arg(roomCounts(*written, *dormitory)));
        return 0;
    }
    // Each of these messages ends by saying that nothing was written. A Warning's text is cut at
    // its first full stop followed by a line break, and the stop is put back by the sentence added
    // after it.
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
