#pragma once

#include "data/base/EngineError.h"
#include "data/base/Money.h"
#include "data/base/TextTable.h"
#include "data/dormitory/RegisterSettings.h"
#include "data/dormitory/Registers.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class Engine;
class Recordset;

// The month's figures of the building's registers (月报), for the report window, its printout
// and export, and the tool: per building, the repairs opened and finished in the month of each
// kind with their mean time to finish and what they cost; the hygiene inspections' results; the
// visitors; the late returns; and what needs attention now (visitors the closing hour has passed
// on, students over the term's limit of late returns). Read with a few plain queries of the
// month's rows and summed here, so that it costs the same on both engines.
class MonthReport
{
public:
    struct RepairLine
    {
        QString building; // empty: rooms without a building
        QString kind;
        qint64 opened = 0;   // reported in the month
        qint64 finished = 0; // finished in the month
        qint64 finishSeconds = 0;
        Money cost; // of those finished
        // Hours from report to finish, of those finished; none without one.
        bool hasMean() const { return finished > 0; }
        double meanHours() const { return finished > 0 ? finishSeconds / 3600.0 / finished : 0; }
    };
    struct InspectionLine
    {
        QString building;
        qint64 rounds = 0;  // rounds that saw a room of it
        qint64 results = 0; // rooms seen, a room once a round
        qint64 scored = 0;  // results with a score
        qint64 scoreTotal = 0;
        int lowest = -1;        // the lowest score; -1 without one
        QList<qint64> grades;   // results of each of the office's grades, in its order
        qint64 otherGrades = 0; // of a grade the office no longer has
        qint64 belowMark = 0;   // below the office's mark
    };
    struct VisitLine
    {
        QString building;
        qint64 visits = 0;
        qint64 students = 0;    // visited
        qint64 pastClosing = 0; // left after the closing hour, or still inside past it
        qint64 inside = 0;      // not registered as left
    };
    struct LateLine
    {
        QString building;
        qint64 returns = 0;
        qint64 students = 0;
        qint64 overLimit = 0; // students over the office's limit in the term, to the month's end
    };
    struct Attention
    {
        QString what;
        QString building;
        qint16 roomNo = 0;
        qint16 student = 0;
        QString name;
        QString details;
    };

    Registers::Period month;
    Registers::Period term; // the month's term, up to the month's end
    RegisterSettings::Lists lists;
    QList<RepairLine> repairs; // by building, then kind in the office's order
    RepairLine repairTotal;
    QList<InspectionLine> inspections; // by building
    InspectionLine inspectionTotal;
    QList<VisitLine> visits;
    VisitLine visitTotal;
    QList<LateLine> lateReturns;
    LateLine lateTotal;
    QList<Attention> attention;

    // Runs one query with its values and hands over its rows; false when it failed.
    using Query =
        std::function<bool(const QString &sql, const QList<Value> &params, Recordset *rows)>;
    // The month of the day given, with what needs attention at the moment given (invalid: now).
    bool compute(const QDate &day, const QDateTime &now, const Query &query);
    bool compute(const QDate &day, const QDateTime &now, Engine &db, EngineError *error);
    // Through the data store (its failure told).
    bool compute(const QDate &day, const QDateTime &now);

    // As the report shows them.
    QString title() const; // 2026年12月月报
    TextTable repairTable() const;
    TextTable inspectionTable() const;
    TextTable visitTable() const;
    TextTable lateTable() const;
    TextTable attentionTable() const;
    struct Section
    {
        QString title;
        TextTable table;
    };
    QList<Section> sections() const;
};
