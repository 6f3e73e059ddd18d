#pragma once

#include "Value.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class Recordset;

// The stays as every place lists them (the window, its export and printout, the tool's
// history and export): the same columns, texts, filters and order, so that they agree row for
// row.
namespace StayHistory {

struct Column
{
    QString header;
    QString field; // in the rows of select()
};
const QList<Column> &columns();
// A cell as it is shown: dates in the Chinese short form, an unknown move-in as "不详", a
// stay that lasts without a move-out date.
QString text(const Column &column, const Value &value);
// Every shown cell of a snapshot row of select().
QStringList rowTexts(const Recordset &rows, int row);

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
};

// The filter as typed, each text possibly empty. False, with what is wrong in the program's
// words, when a number or a date cannot be read, or the range ends before it starts.
bool readFilter(const QString &studentNo, const QString &name, const QString &className,
                const QString &roomNo, const QString &from, const QString &to, Filter *filter,
                QString *message);

struct Query
{
    QString sql;
    QList<Value> params;
};
// The stays the filter asks for, in the order they were recorded.
Query select(const Filter &filter);

// When a filter found nothing, whether its student or room is one that never existed: the
// query, and from its one row what the user is told (empty when both are known).
Query known(const Filter &filter);
QString unknownMessage(const Filter &filter, const Recordset &known);

} // namespace StayHistory
