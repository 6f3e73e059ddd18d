/*
 * Turns the register settings into pairs of key and text and back, and checks a set of them.
 * Reading is lenient: fromStored starts from the usual values in Lists, lets each readable pair
 * replace one of them and reports nothing. problem is the strict side and returns the first
 * complaint it finds. Both directions depend on the same separator, which is why problem refuses
 * an entry that contains it.
 */
#include "data/base/RegisterLists.h"

#include "data/base/Text.h"

#include <QSet>

namespace RegisterSettings {

namespace {

// A list is kept as its entries joined by 、, as the log shows it on either engine.
const QString separator = QStringLiteral("、");

// Blank entries are dropped, so "水电、、门窗" reads as two entries, and a text of nothing but
// separators as an empty list.
QStringList listOf(const QString &stored)
{
    QStringList entries;
    for (const QString &entry : stored.split(separator)) {
        if (!isBlank(entry))
            entries.append(entry);
    }
    return entries;
}

} // namespace

QList<Stored> stored(const Lists &lists)
{
    return {
        {repairKindsKey, lists.repairKinds.join(separator)},
        {scoringKey, scoringText(lists.scoring)},
        {gradesKey, lists.grades.join(separator)},
        {passMarkKey, QString::number(lists.passMark)},
        {passGradeKey, lists.passGrade},
        {closingKey, lists.closing.toString(QStringLiteral("HH:mm"))},
        {lateLimitKey, QString::number(lists.lateLimit)},
    };
}

namespace {

// A number kept as text, when it is one within the bounds.
void readNumber(const QString &text, int lowest, int highest, int *number)
{
    // The target is left alone when the text is no number or lies out of bounds: a pass mark
    // stored as 120 leaves the usual 60.
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok && value >= lowest && value <= highest)
        *number = value;
}

} // namespace

Lists fromStored(const QList<Stored> &settings)
{
    Lists lists;
    for (const auto &[key, value] : settings) {
        // A list replaces the usual one only with enough entries: one repair kind, two grades. Any
        // scoring text other than 等级 reads as scores, and an unknown key is passed over.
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
    // Checked after the loop because the grades and the pass grade may come in either order. The
    // fallback is the last grade but one, so 优、良、差 gives 良; the index stays in range since the
    // list has at least two grades here.
    if (!lists.grades.contains(lists.passGrade))
        lists.passGrade = lists.grades.value(lists.grades.size() - 2);
    return lists;
}

namespace {

QString listProblem(const QStringList &entries, const QString &what, int fewest)
{
    if (entries.size() < fewest)
        return QStringLiteral("%1至少要有 %2 项!").arg(what).arg(fewest);
    QSet<QString> seen;
    for (const QString &entry : entries) {
        if (isBlank(entry))
            return QStringLiteral("%1不能有空白的项!").arg(what);
        // A separator inside an entry would split it at the next reading: 水、电 would come back as 水
        // and 电.
        if (entry.contains(separator) || entry.contains(QLatin1Char('\n')) ||
            entry.contains(QLatin1Char('\r')))
            return QStringLiteral("%1[%2]不能含有“、”或换行!").arg(what, entry);
        // size() counts UTF-16 units, so a rare character stored as a surrogate pair uses up two
        // of the 20.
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

} // namespace RegisterSettings
