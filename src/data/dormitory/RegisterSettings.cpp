#include "data/dormitory/RegisterSettings.h"

#include "data/accounts/AuditLog.h"
#include "data/accounts/Rights.h"
#include "data/base/Text.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/store/DBCtrl.h"
#include "data/store/OfficeSettings.h"

#include <QSet>

namespace RegisterSettings {

namespace {

const QString selectSql =
    QStringLiteral("select 设置项, 值 from 办公室设置 where 设置项 in ('%1', '%2', '%3', '%4', "
                   "'%5', '%6', '%7')")
        .arg(repairKindsKey, scoringKey, gradesKey, passMarkKey, passGradeKey, closingKey,
             lateLimitKey);

// A list is kept a line an entry.
QStringList listOf(const QString &stored)
{
    QStringList entries;
    for (const QString &line : stored.split(QLatin1Char('\n'))) {
        if (!isBlank(line))
            entries.append(line);
    }
    return entries;
}

struct Stored
{
    QString key;
    QString text;  // as kept
    QString shown; // as the log says it
};

QList<Stored> stored(const Lists &lists)
{
    return {
        {repairKindsKey, lists.repairKinds.join(QLatin1Char('\n')),
         lists.repairKinds.join(QStringLiteral("、"))},
        {scoringKey, scoringText(lists.scoring), scoringText(lists.scoring)},
        {gradesKey, lists.grades.join(QLatin1Char('\n')), lists.grades.join(QStringLiteral("、"))},
        {passMarkKey, QString::number(lists.passMark), QString::number(lists.passMark)},
        {passGradeKey, lists.passGrade, lists.passGrade},
        {closingKey, lists.closing.toString(QStringLiteral("HH:mm")),
         lists.closing.toString(QStringLiteral("HH:mm"))},
        {lateLimitKey, QString::number(lists.lateLimit), QString::number(lists.lateLimit)},
    };
}

// A number kept as text, when it is one within the bounds.
void readNumber(const QString &text, int lowest, int highest, int *number)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok && value >= lowest && value <= highest)
        *number = value;
}

Lists fromRows(const Recordset &rows)
{
    Lists lists;
    for (int row = 0; row < rows.recordCount(); ++row) {
        const QString key = rows.value(row, 0).toString();
        const QString value = rows.value(row, 1).toString();
        if (key == repairKindsKey && !listOf(value).isEmpty())
            lists.repairKinds = listOf(value);
        else if (key == scoringKey)
            lists.scoring = value == scoringText(Scoring::Grade) ? Scoring::Grade : Scoring::Score;
        else if (key == gradesKey && listOf(value).size() >= 2)
            lists.grades = listOf(value);
        else if (key == passMarkKey)
            readNumber(value, 0, 100, &lists.passMark);
        else if (key == passGradeKey)
            lists.passGrade = value;
        else if (key == closingKey && QTime::fromString(value, QStringLiteral("HH:mm")).isValid())
            lists.closing = QTime::fromString(value, QStringLiteral("HH:mm"));
        else if (key == lateLimitKey)
            readNumber(value, 0, 999, &lists.lateLimit);
    }
    if (!lists.grades.contains(lists.passGrade))
        lists.passGrade = lists.grades.value(lists.grades.size() - 2);
    return lists;
}

QString listProblem(const QStringList &entries, const QString &what, int fewest)
{
    if (entries.size() < fewest)
        return QStringLiteral("%1至少要有 %2 项!").arg(what).arg(fewest);
    QSet<QString> seen;
    for (const QString &entry : entries) {
        if (isBlank(entry))
            return QStringLiteral("%1不能有空白的项!").arg(what);
        if (entry.contains(QLatin1Char('\n')) || entry.contains(QLatin1Char('\r')))
            return QStringLiteral("%1的一项不能分成几行!").arg(what);
        if (entry.size() > 20)
            return QStringLiteral("%1[%2]太长了,每项最多 20 个字!").arg(what, entry);
        if (seen.contains(entry))
            return QStringLiteral("%1[%2]重复了!").arg(what, entry);
        seen.insert(entry);
    }
    return QString();
}

} // namespace

QString scoringText(Scoring scoring)
{
    return scoring == Scoring::Grade ? QStringLiteral("等级") : QStringLiteral("分数");
}

QString problem(const Lists &lists)
{
    if (const QString kinds = listProblem(lists.repairKinds, QStringLiteral("报修类别"), 1);
        !kinds.isEmpty())
        return kinds;
    if (const QString grades = listProblem(lists.grades, QStringLiteral("卫生等级"), 2);
        !grades.isEmpty())
        return grades;
    if (lists.passMark < 0 || lists.passMark > 100)
        return QStringLiteral("合格分应在 0 到 100 之间!");
    if (!lists.grades.contains(lists.passGrade))
        return QStringLiteral("合格等级[%1]不在卫生等级中!").arg(lists.passGrade);
    if (!lists.closing.isValid())
        return QStringLiteral("访客离开时间不是有效的时间!");
    if (lists.lateLimit < 0 || lists.lateLimit > 999)
        return QStringLiteral("晚归次数上限应在 0 到 999 之间!");
    return QString();
}

bool read(const Query &query, Lists *lists)
{
    Recordset rows;
    if (!query(selectSql, &rows))
        return false;
    *lists = fromRows(rows);
    return true;
}

Fallible<Lists> read()
{
    Lists lists;
    if (!read([](const QString &sql, Recordset *rows) { return DBCtrl::select(sql, {}, rows); },
              &lists))
        return DBCtrl::failure();
    return lists;
}

bool read(Engine &db, Lists *lists, EngineError *error)
{
    return read([&db, error](const QString &sql,
                             Recordset *rows) { return db.execute(sql, {}, rows, error); },
                lists);
}

Outcome save(const Lists &lists)
{
    return DBCtrl::inOneTransaction([&] {
        // The role as the database has it now.
        if (const Outcome allowed = Rights::check(Rights::Right::ChangeSettings); !allowed)
            return allowed;
        if (const QString wrong = problem(lists); !wrong.isEmpty())
            return Outcome::of(Outcome::Kind::Invalid, wrong);
        const Fallible<Lists> before = read();
        if (!before)
            return before.outcome;
        const QList<Stored> was = stored(*before);
        const QList<Stored> now = stored(lists);
        for (qsizetype i = 0; i < now.size(); ++i) {
            if (was.at(i).text == now.at(i).text)
                continue;
            if (!OfficeSettings::setValue(now.at(i).key, now.at(i).text) ||
                !AuditLog::write({AuditLog::changedText, AuditLog::Record::Settings, now.at(i).key,
                                  was.at(i).shown, now.at(i).shown}))
                return DBCtrl::failure();
        }
        return Outcome::done();
    });
}

} // namespace RegisterSettings
