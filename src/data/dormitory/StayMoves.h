#pragma once

#include "data/base/EngineError.h"
#include "data/base/TextTable.h"
#include "data/engine/Value.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class Engine;
class Recordset;

// The moves of a period, from the stays: students who moved in, who moved out (by any end
// but a change of room) and who changed room, per month and per room type (the type of the
// room the stay was in). A stay opened by a change of room is no move-in; a stay of unknown
// start is in no month.
class StayMoves
{
public:
    struct Counts
    {
        qint64 movedIn = 0;
        qint64 movedOut = 0;
        qint64 changedRoom = 0;
    };
    struct Line : Counts
    {
        QString name; // the month as shown, or the type's name
    };

    QDate from, to;
    QList<Line> months; // every month of the period, the first first
    QList<Line> types;  // every type there is now, by 类型编号, then those there are no more
    Counts total;

    // Runs one query and hands over its rows; false when it failed.
    using Query =
        std::function<bool(const QString &sql, const QList<Value> &params, Recordset *rows)>;
    bool compute(const QDate &periodFrom, const QDate &periodTo, const Query &query);
    bool compute(const QDate &periodFrom, const QDate &periodTo, Engine &db, EngineError *error);
    // Through the data store (its failure told).
    bool compute(const QDate &periodFrom, const QDate &periodTo);

    TextTable monthTable() const;
    TextTable typeTable() const;
    // The period as shown: 2026/1/1 - 2026/12/31.
    QString periodText() const;
    static QString monthText(const QDate &month);
};
