/*
 * Turns typed search texts into a filter, the filter into SQL, and the rows found into shown
 * texts. readFilter checks the input, and select builds the query whose rows rowTexts formats by
 * way of columns(). When nothing was found, known asks whether the student and room exist, and
 * unknownMessage reads its answer with the same filter.
 */
#include "StayHistory.h"

#include "Recordset.h"
#include "Stays.h"

#include <QStringList>

namespace StayHistory {

namespace {

const QString startField = QStringLiteral("入住日期");
const QString endField = QStringLiteral("迁出日期");

bool readNumber(const QString &typed, const QString &what, std::optional<qint16> *number,
                QString *message)
{
    const QString text = typed.trimmed();
    // Empty input succeeds and leaves no number, which means no condition on it.
    number->reset();
    if (text.isEmpty())
        return true;
    bool ok = false;
    const int value = text.toInt(&ok);
    // Text such as 40000 parses as an int but would not fit the qint16, hence the range test
    // before the cast.
    if (!ok || value < -32768 || value > 32767) {
        *message = QStringLiteral("%1[%2]不是 -32768 到 32767 之间的整数!").arg(what, text);
        return false;
    }
    *number = qint16(value);
    return true;
}

bool readDay(const QString &typed, QDate *date, QString *message)
{
    const QString text = typed.trimmed();
    *date = QDate();
    // Empty input succeeds with an invalid date, which the rest of the code takes as an open end.
    if (text.isEmpty())
        return true;
    *date = Stays::readDate(text);
    if (!date->isValid()) {
        *message = QStringLiteral("[%1]不是有效的日期!").arg(text);
        return false;
    }
    return true;
}

// A LIKE pattern for a text contained anywhere, its own % and _ taken literally.
QString containing(const QString &text)
{
    QString escaped = text;
    // The backslash goes first, or it would double those added for % and _. The text 5%_a becomes
    // %5\%\_a%.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace

const QList<Column> &columns()
{
    static const QList<Column> all = {
        {QStringLiteral("学号"), QStringLiteral("学号")},
        {QStringLiteral("姓名"), QStringLiteral("姓名")},
        {QStringLiteral("性别"), QStringLiteral("性别")},
        {QStringLiteral("班级"), QStringLiteral("班级")},
        {QStringLiteral("电话"), QStringLiteral("电话")},
        {QStringLiteral("房间"), QStringLiteral("房间编号")},
        {QStringLiteral("房间类型"), QStringLiteral("类型名称")},
        {QStringLiteral("入住日期"), startField},
        {QStringLiteral("迁出日期"), endField},
        {QStringLiteral("结束方式"), QStringLiteral("结束方式")},
        {QStringLiteral("入住登记人"), QStringLiteral("入住登记人")},
        {QStringLiteral("迁出登记人"), QStringLiteral("迁出登记人")},
    };
    return all;
}

QString text(const Column &column, const Value &value)
{
    // Only a missing start means unknown; a missing end goes on to shownDate as an empty text.
    if (column.field == startField && value.isNull())
        return Stays::unknownDate;
    if (column.field == startField || column.field == endField)
        return Stays::shownDate(value.toString());
    return value.toString();
}

QStringList rowTexts(const Recordset &rows, int row)
{
    QStringList cells;
    for (const Column &column : columns())
        cells.append(text(column, rows.value(row, rows.fieldIndex(column.field))));
    return cells;
}

bool readFilter(const QString &studentNo, const QString &name, const QString &className,
                const QString &roomNo, const QString &from, const QString &to, Filter *filter,
                QString *message)
{
    Filter read;
    // Stops at the first input that cannot be read, so message tells of that one. The caller's
    // filter is assigned only once everything has passed.
    if (!readNumber(studentNo, QStringLiteral("学号"), &read.studentNo, message) ||
        !readNumber(roomNo, QStringLiteral("房间编号"), &read.roomNo, message) ||
        !readDay(from, &read.from, message) || !readDay(to, &read.to, message))
        return false;
    // A range of a single day is allowed.
    if (read.from.isValid() && read.to.isValid() && read.to < read.from) {
        *message = QStringLiteral("结束日期[%1]早于开始日期[%2]!")
                       .arg(Stays::shownDate(Stays::isoText(read.to)),
                            Stays::shownDate(Stays::isoText(read.from)));
        return false;
    }
    read.name = name.trimmed();
    read.className = className.trimmed();
    *filter = read;
    return true;
}

Query select(const Filter &filter)
{
    QStringList conditions;
    QList<Value> params;
    // The numbers are qint16 values and go into the SQL directly; typed names and dates are bound
    // as parameters.
    if (filter.studentNo)
        conditions.append(QStringLiteral("学号 = %1").arg(*filter.studentNo));
    if (filter.roomNo)
        conditions.append(QStringLiteral("房间编号 = %1").arg(*filter.roomNo));
    for (const auto &[column, typed] : {std::pair{QStringLiteral("姓名"), filter.name},
                                        std::pair{QStringLiteral("班级"), filter.className}}) {
        if (typed.isEmpty())
            continue;
        conditions.append(QStringLiteral("lower(%1) like lower(?) escape '\\'").arg(column));
        params.append(containing(typed));
    }
    // Two ranges overlap when each starts no later than the other ends. For 1 to 31 May, a stay
    // from 3 April to 1 May is found, one that ended on 30 April is not. A null start or end
    // passes its test.
    if (filter.to.isValid()) {
        conditions.append(QStringLiteral("(入住日期 is null or 入住日期 <= ?)"));
        params.append(Stays::isoText(filter.to));
    }
    if (filter.from.isValid()) {
        conditions.append(QStringLiteral("(迁出日期 is null or 迁出日期 >= ?)"));
        params.append(Stays::isoText(filter.from));
    }
    QString sql =
        QStringLiteral("select 记录编号, 学号, 姓名, 性别, 班级, 电话, 房间编号, 类型名称, "
                       "入住日期, 迁出日期, 结束方式, 入住登记人, 迁出登记人 from 住宿记录");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    // Conditions and parameters were appended in step, so each placeholder meets its own value.
    return {sql + QStringLiteral(" order by 记录编号"), params};
}

Query known(const Filter &filter)
{
    // Without a number the comparison is with null, which is never true, so that column comes back
    // 0. unknownMessage must therefore look at the filter before it trusts a 0.
    const QString student =
        filter.studentNo ? QString::number(*filter.studentNo) : QStringLiteral("null");
    const QString room = filter.roomNo ? QString::number(*filter.roomNo) : QStringLiteral("null");
    return {QStringLiteral("select case when exists (select 1 from 住宿记录 where 学号 = %1) or "
                           "exists (select 1 from 学生信息 where 学号 = %1) then 1 else 0 end, "
                           "case when exists (select 1 from 住宿记录 where 房间编号 = %2) or "
                           "exists (select 1 from 房间信息 where 房间编号 = %2) then 1 else 0 end")
                .arg(student, room),
            {}};
}

QString unknownMessage(const Filter &filter, const Recordset &known)
{
    if (known.recordCount() == 0)
        return QString();
    // If both are unknown, only the student is reported.
    if (filter.studentNo && known.value(0, 0).toInt() == 0)
        return QStringLiteral("学号为[%1]的学生不存在,也没有住宿记录!").arg(*filter.studentNo);
    if (filter.roomNo && known.value(0, 1).toInt() == 0)
        return QStringLiteral("房间编号为[%1]的房间不存在,也没有住宿记录!").arg(*filter.roomNo);
    return QString();
}

} // namespace StayHistory
