#pragma once

#include "data/base/Outcome.h"
#include "data/base/TextTable.h"
#include "data/engine/Recordset.h"

#include "data/engine/Value.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Recordset;

// The stays as every place lists them (the window, its export and printout, the tool's
// history and export): the same columns, texts, filters and order, so that they agree row for
// row.
namespace StayHistory {

struct Column
{
    QString header;
    QString field;         // in the rows of select()
    bool optional = false; // shown only where a stay of the listing has one
};
// The columns every listing of stays has had: who, which room, when, and the registrar's
// numbers where a stay has one.
const QList<Column> &columns();
// Those and the building (楼栋) and bed (床位) beside the room, where a stay has one: every
// column a listing may show, in its order.
const QList<Column> &allColumns();
// Whether the column holds dates (入住日期, 迁出日期).
bool isDate(const Column &column);
// Whether a cell of the column may be shown otherwise than as it is stored: the dates, and
// the building (of a room of none).
bool hasShownText(const Column &column);
// The columns a listing shows: of allColumns(), the optional ones only where a stay of it has
// one.
QList<Column> shownColumns(const Recordset &rows);
// A cell as it is shown: dates in the Chinese short form, an unknown move-in as "不详", a
// stay that lasts without a move-out date, a stay in a room of no building as 未分楼栋.
QString text(const Column &column, const Value &value);
// Every shown cell of a snapshot row of select().
QStringList rowTexts(const Recordset &rows, int row);
// Every row of select() as it is shown, the columns of numbers marked.
TextTable table(const Recordset &rows);

// The stays asked for; an empty filter asks for all.
struct Filter
{
    std::optional<qint16> studentNo;
    QString name;      // contained in the name
    QString className; // contained in the class
    std::optional<qint16> roomNo;
    // Lived there at some time in this range; either end may be open. A stay of unknown start
    // may have begun at any time before its end.
    QDate from, to;
    // In the buildings of these names (the stays keep the name of then; 未分楼栋 for the
    // stays of rooms in none); any when empty.
    QStringList buildings = {};
};

// The filter as typed, each text possibly empty. False, with what is wrong in the program's
// words, when a number or a date cannot be read, or the range ends before it starts.
bool readFilter(const QString &studentNo, const QString &name, const QString &className,
                const QString &roomNo, const QString &from, const QString &to, Filter *filter,
                QString *message);

// A time range as typed, either end possibly empty (an invalid date then). False, with what
// is wrong, when a date cannot be read or the range ends before it starts.
bool readPeriod(const QString &from, const QString &to, QDate *fromDate, QDate *toDate,
                QString *message);

struct Query
{
    QString sql;
    QList<Value> params;
};
// The stays the filter asks for, in the order they were recorded. A time range alone is looked
// up from the end of the history it is nearer to, as the earliest move-in there is tells;
// without one, from the present. Of a database of an older version, the columns it has (the
// building and the bed Null before buildingsVersion).
Query select(const Filter &filter, const QDate &earliest = QDate(), int version = 0);

// For a listing read as it comes (row by row): the query telling, for each optional column
// of allColumns() in its order, whether a stay of the listing has one (1 or 0).
Query optionalColumnsQuery(const Query &listing);
// allColumns() without the optional ones that the answer to optionalColumnsQuery() says no
// stay has.
QList<Column> shownColumnsOf(const Recordset &answer);

// The query of the earliest move-in, which a time range alone needs before select(); none
// (an empty text) when the filter needs none.
Query earliestQuery(const Filter &filter);
// The earliest move-in as earliestQuery() gives it.
QDate earliestOf(const Value &value);

// Runs one query and returns its rows, valid until it runs the next; null when it failed (it
// has said why).
using Run = std::function<const Recordset *(const Query &query)>;
// Finds the stays: the filter's query, the small one before it that a time range alone needs,
// and when nothing was found, whether the student or room asked for ever existed (message:
// what the user is then told, else empty). The stays found, or null when a query failed.
const Recordset *find(const Filter &filter, const Run &run, QString *message);
// The same through the data store.
Fallible<Recordset> find(const Filter &filter, QString *message);
// When the filter found nothing: whether the student or the room asked for never existed, in
// the words find() uses. False when its query failed.
bool whyNoneFound(const Filter &filter, const Run &run, QString *message);

} // namespace StayHistory
