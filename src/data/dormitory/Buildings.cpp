/*
 * Reads the buildings and checks what a user typed for one. A query goes through
 * DBCtrl::ExecuteSQL, which leaves its rows in the shared recordset Rs; read() turns them into
 * Building values at once, and a failed query is returned as DBCtrl::failure(). The checks at the
 * end touch no database: they return the message to show, or an empty string when the text can be
 * used.
 */
#include "data/dormitory/Buildings.h"

#include "data/base/RoomNames.h"
#include "data/base/Text.h"
#include "data/store/DBCtrl.h"

#include <QRegularExpression>

namespace Buildings {

namespace {

using DBCtrl::Rs;

// read() takes these columns by position, so both must change together. The rooms are counted in a
// subquery, so a building without rooms still gives its row, with 0. The text ends after the table
// so that a caller can add its own where or order by.
const QString columns =
    QStringLiteral("select b.楼栋标识, b.楼栋名称, b.楼栋性别, b.备注, (select count(*) from "
                   "房间信息 r where r.楼栋标识 = b.楼栋标识) from 楼栋 b");

// Rs holds the rows of the latest query, so this has to run straight after the ExecuteSQL it
// belongs to.
QList<Building> read()
{
    QList<Building> buildings;
    for (int row = 0; row < Rs.recordCount(); ++row)
        buildings.append({BuildingId(Rs.value(row, 0).toInt()), Rs.value(row, 1).toString(),
                          Rs.value(row, 2).toString(), Rs.value(row, 3).toString(),
                          Rs.value(row, 4).toInt()});
    return buildings;
}

// The condition becomes part of the SQL text, so callers pass a fixed one with a single ?, and
// what the user gave travels only as the bound value.
Fallible<std::optional<Building>> first(const QString &where, const Value &value)
{
    if (!DBCtrl::ExecuteSQL(columns + QStringLiteral(" where ") + where, {value}))
        return DBCtrl::failure();
    const QList<Building> found = read();
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

} // namespace

Fallible<QList<Building>> list()
{
    if (!DBCtrl::ExecuteSQL(columns + QStringLiteral(" order by b.楼栋标识")))
        return DBCtrl::failure();
    return read();
}

Fallible<std::optional<Building>> withId(BuildingId id)
{
    return first(QStringLiteral("b.楼栋标识 = ?"), id);
}

Fallible<std::optional<Building>> named(const QString &name)
{
    return first(QStringLiteral("b.楼栋名称 = ?"), trimSpaces(name));
}

Fallible<QList<BuildingId>> namedAll(const QStringList &names)
{
    // One read serves all the names, which are then matched in memory.
    const Fallible<QList<Building>> all = list();
    if (!all)
        return all.outcome;
    QList<BuildingId> ids;
    QStringList unknown;
    for (const QString &name : names) {
        const QString wanted = trimSpaces(name);
        // nameProblem() refuses this text as a building's name, so it can stand for "no building"
        // here without hiding a real one.
        if (wanted == noBuildingText) {
            ids.append(BuildingId());
            continue;
        }
        const auto found = std::find_if(all->cbegin(), all->cend(),
                                        [&](const Building &b) { return b.name == wanted; });
        if (found == all->cend())
            unknown.append(wanted);
        else
            ids.append(found->id);
    }
    // Unknown names are gathered first so that one message lists them all: A and B give
    // 没有楼栋[A]、[B]!. No identities are returned then, not even those found.
    if (!unknown.isEmpty())
        return Outcome::of(
            Outcome::Kind::Invalid,
            QStringLiteral("没有楼栋[%1]!").arg(unknown.join(QStringLiteral("]、["))));
    return ids;
}

QString nameProblem(const QString &name)
{
    const QString trimmed = trimSpaces(name);
    if (trimmed.isEmpty())
        return QStringLiteral("请输入楼栋名称!");
    // "3 512" would read as room 3512 as well.
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (digits.match(trimmed).hasMatch())
        return QStringLiteral("楼栋名称不能只有数字(例如写成“%1号楼”)!").arg(trimmed);
    if (trimmed.size() > nameLimit)
        return QStringLiteral("楼栋名称不能超过 %1 个字!").arg(nameLimit);
    if (trimmed == noBuildingText)
        return QStringLiteral("“%1”表示不属于任何楼栋的房间,不能用作楼栋名称!").arg(noBuildingText);
    // Goes through the whole name, as trimming only reaches its ends. The line and paragraph
    // separators are named because Unicode does not class them as control characters.
    for (const QChar c : trimmed) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return QStringLiteral("楼栋名称不能含有换行或控制字符!");
    }
    return QString();
}

QString sexProblem(const QString &sex)
{
    if (sex.isEmpty() || sex == QStringLiteral("男") || sex == QStringLiteral("女"))
        return QString();
    return QStringLiteral("楼栋的性别只能是“男”或“女”,或不限!");
}

QString noteProblem(const QString &note)
{
    if (note.size() > noteLimit)
        return QStringLiteral("备注不能超过 %1 个字!").arg(noteLimit);
    return QString();
}

} // namespace Buildings
