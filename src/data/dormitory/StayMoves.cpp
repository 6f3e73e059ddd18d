/*
 * Counts move-ins, move-outs and changes of room over a period and lays them out as two tables,
 * per month and per room type. The work is in the compute() that takes a query function; the other
 * two only supply one, over the data store or over a given engine. It runs one grouped statement
 * per kind of move and adds each row to a month line, a type line and the total, so one pass fills
 * both tables. The tables read these members and are meaningful only after compute() has returned
 * true.
 */
#include "data/dormitory/StayMoves.h"

#include "data/dormitory/Stays.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/store/DBCtrl.h"

#include <QHash>

namespace {

enum class Move { In, Out, Change };

// Each kind of move counted per month (yyyy-MM) and type; plain SQL that both engines run.
QString countsBy(const QString &dateColumn, const QString &condition)
{
    // Dates are compared as ISO text, both ends included. A Null or empty date fails the lower
    // bound, so stays that still last are in no count of move-outs.
    return QStringLiteral("select substr(s.%1, 1, 7), s.类型名称, count(*) from 住宿记录 s where "
                          "s.%1 >= ? and s.%1 <= ? and %2 group by substr(s.%1, 1, 7), "
                          "s.类型名称")
        .arg(dateColumn, condition);
}

const QString noTypeText = QStringLiteral("(房间类型不详)");
const QString totalText = QStringLiteral("合计");

void add(StayMoves::Counts *counts, Move move, qint64 number)
{
    switch (move) {
    case Move::In:
        counts->movedIn += number;
        break;
    case Move::Out:
        counts->movedOut += number;
        break;
    case Move::Change:
        counts->changedRoom += number;
        break;
    }
}

QStringList cells(const QString &name, const StayMoves::Counts &counts)
{
    return {name, QString::number(counts.movedIn), QString::number(counts.movedOut),
            QString::number(counts.changedRoom)};
}

// Both tables end in the same total line, which is passed in and not summed from the lines here.
TextTable table(const QString &first, const QList<StayMoves::Line> &lines,
                const StayMoves::Counts &total)
{
    TextTable result;
    result.headers = {first, QStringLiteral("迁入人数"), QStringLiteral("迁出人数"),
                      QStringLiteral("调换房间人数")};
    for (const StayMoves::Line &line : lines)
        result.rows.append(cells(line.name, line));
    result.rows.append(cells(totalText, total));
    result.endsWithTotal = true;
    // One entry per header, in the same order: the name, then the three counts.
    result.numberColumns = {false, true, true, true};
    return result;
}

} // namespace

QString StayMoves::monthText(const QDate &month)
{
    return QStringLiteral("%1年%2月").arg(month.year()).arg(month.month());
}

QString StayMoves::periodText() const
{
    return Stays::shownDate(Stays::isoText(from)) + QStringLiteral(" - ") +
           Stays::shownDate(Stays::isoText(to));
}

// On false the object keeps what was gathered before the query that failed.
bool StayMoves::compute(const QDate &periodFrom, const QDate &periodTo, const Query &query)
{
    *this = StayMoves();
    from = periodFrom;
    to = periodTo;
    const QString changed = Stays::endText(Stays::End::ChangedRoom);
    const QList<Value> period{Stays::isoText(from), Stays::isoText(to)};
    struct Kind
    {
        Move move;
        QString sql;
    };
    // Each condition must hold exactly one placeholder, after the two dates, since all three
    // statements are bound alike. A change is read from the stay it ended, so it counts under the
    // type of the room left.
    const QList<Kind> kinds = {
        // A stay that a change of room opened began the day the one before ended so.
        {Move::In,
         countsBy(QStringLiteral("入住日期"),
                  QStringLiteral("not exists (select 1 from 住宿记录 p where p.学号 = "
                                 "s.学号 and p.迁出日期 = s.入住日期 and p.结束方式 = ?)"))},
        {Move::Out, countsBy(QStringLiteral("迁出日期"), QStringLiteral("s.结束方式 <> ?"))},
        {Move::Change, countsBy(QStringLiteral("迁出日期"), QStringLiteral("s.结束方式 = ?"))},
    };

    // Starting from the first of the month keeps the last month in: 2026-11-15 to 2027-01-10 gives
    // three lines.
    for (QDate month(from.year(), from.month(), 1); month <= to; month = month.addMonths(1))
        months.append({{}, monthText(month)});
    Recordset rows;
    if (!query(QStringLiteral("select 类型名称 from 房间类型 order by 类型编号"), {}, &rows))
        return false;
    QHash<QString, qsizetype> typeAt;
    for (const QString &name : rows.columnTexts(rows.fieldNames().value(0))) {
        if (!typeAt.contains(name)) {
            typeAt.insert(name, types.size());
            types.append({{}, name});
        }
    }
    // Types met only in the stays wait here, so that types keeps its size while the rows are read
    // and the indexes in typeAt stay valid.
    QList<Line> gone;
    for (const Kind &kind : kinds) {
        if (!query(kind.sql, period + QList<Value>{changed}, &rows))
            return false;
        for (rows.moveFirst(); !rows.isEof(); rows.moveNext()) {
            const QDate month =
                QDate::fromString(rows.field(0).toString() + QStringLiteral("-01"), Qt::ISODate);
            const qint64 number = rows.field(2).toInt();
            // Months since the first line: for a period from 2026-11, January 2027 is 12 + 1 - 11
            // = 2.
            const qsizetype at = (month.year() - from.year()) * 12 + month.month() - from.month();
            if (at >= 0 && at < months.size())
                add(&months[at], kind.move, number);
            const QString type = rows.field(1).isNull() ? noTypeText : rows.field(1).toString();
            if (!typeAt.contains(type)) {
                // Numbered on from the present types: with three of those, the first gone type
                // gets 3 and is gone[0].
                typeAt.insert(type, types.size() + gone.size());
                gone.append({{}, type});
            }
            const qsizetype line = typeAt.value(type);
            add(line < types.size() ? &types[line] : &gone[line - types.size()], kind.move, number);
            add(&total, kind.move, number);
        }
    }
    // Sorting breaks the indexes in typeAt, so it has to follow the last lookup.
    std::sort(gone.begin(), gone.end(),
              [](const Line &a, const Line &b) { return a.name < b.name; });
    types += gone;
    return true;
}

bool StayMoves::compute(const QDate &periodFrom, const QDate &periodTo)
{
    return compute(periodFrom, periodTo,
                   [](const QString &sql, const QList<Value> &params, Recordset *rows) {
                       return DBCtrl::select(sql, params, rows);
                   });
}

bool StayMoves::compute(const QDate &periodFrom, const QDate &periodTo, Engine &db,
                        EngineError *error)
{
    return compute(periodFrom, periodTo,
                   [&db, error](const QString &sql, const QList<Value> &params, Recordset *rows) {
                       return db.execute(sql, params, rows, error);
                   });
}

TextTable StayMoves::monthTable() const
{
    return table(QStringLiteral("月份"), months, total);
}

TextTable StayMoves::typeTable() const
{
    return table(QStringLiteral("房间类型"), types, total);
}
