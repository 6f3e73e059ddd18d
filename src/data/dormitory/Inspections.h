#pragma once

#include "data/base/Outcome.h"
#include "data/base/RoomId.h"
#include "data/base/TextTable.h"
#include "data/dormitory/RegisterSettings.h"
#include "data/dormitory/Registers.h"
#include "data/store/Rows.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// The hygiene inspections (卫生检查) as the windows and the tool read them: the rounds, each on a
// day by an inspector, giving every room it saw a score of 0 to 100 or a grade (as the office
// chose when the round was entered) and a remark; the sheet a round is entered on, room by room;
// each building's rooms ranked for a month; the rooms below the office's mark. The record
// operations are in RegisterOperations.h.
namespace Inspections {

using RegisterSettings::Scoring;

struct Round
{
    qint64 id = 0;
    QDate date;
    QString inspector;
    Scoring scoring = Scoring::Score;
    QString clerk;
    qint64 rooms = 0; // with a result

    static Round read(const Recordset &rows, int row);
};

inline const QString roundField = QStringLiteral("检查编号");
inline const QString dateField = QStringLiteral("检查日期");
inline const QString inspectorField = QStringLiteral("检查人");
inline const QString scoringField = QStringLiteral("评分方式");
inline const QString clerkField = QStringLiteral("登记人");
inline const QString roomsField = QStringLiteral("房间数");

const QList<Registers::Column> &roundColumns();
// The rounds of a time (all without one), the latest first.
Fallible<Rows<Round>> rounds(const Registers::Period &period = {});
Fallible<std::optional<Round>> round(qint64 id);

struct Result
{
    qint64 id = 0; // 0 on a sheet for a room without a result yet
    qint64 round = 0;
    QDate date;
    QString inspector;
    RoomId room;
    qint16 roomNo = 0;
    QString building;
    std::optional<qint16> score;
    QString grade;
    QString remark;

    bool given() const { return score || !grade.isEmpty(); }
    static Result read(const Recordset &rows, int row);
};

inline const QString idField = QStringLiteral("结果编号");
inline const QString roomField = QStringLiteral("房间标识");
inline const QString roomNoField = QStringLiteral("房间编号");
inline const QString buildingField = QStringLiteral("楼栋");
inline const QString scoreField = QStringLiteral("分数");
inline const QString gradeField = QStringLiteral("等级");
inline const QString remarkField = QStringLiteral("备注");

// The columns of a list of results; the building only where a row has one, the score or the
// grade only where a row has one.
const QList<Registers::Column> &resultColumns();
QList<Registers::Column> shownResultColumns(const Recordset &rows);

struct Filter
{
    QStringList buildings; // of the rooms of those buildings (none: of all)
    RoomId room;
    Registers::Period period; // inspected then
    qint64 round = 0;         // of that round
    // Those with a score below this, or one of these grades, when either is given.
    std::optional<qint16> scoreBelow;
    QStringList gradeIn;
};
Registers::Query select(const Filter &filter);
// The results, the latest round first, each round's by room number.
Fallible<Rows<Result>> results(const Filter &filter = {});
// A room's results, for the room manager.
Fallible<Rows<Result>> ofRoom(RoomId room);

// The sheet a round is entered on: every room (of the building, when given) by floor and
// number, each with its result in the round so far (none yet: no score, no grade).
Fallible<Rows<Result>> sheet(qint64 round, const QString &building = QString());

// A room's place among its building's rooms in a period (a month): its mean score, or the
// grade nearest its grades' mean, over the rounds that saw it; rooms that do equally well share
// a place.
struct Ranked
{
    QString building;
    int place = 0;
    RoomId room;
    qint16 roomNo = 0;
    qint64 inspections = 0;
    double mean = 0; // scores: the mean; grades: the mean of the grades' places, 0 the best
    QString grade;   // grades: the grade of that mean
    QString worst;   // the lowest score, or the worst grade
};
// Each building's rooms, ranked, by building and then place; the results of rounds that gave
// what the office gives now (scores or grades), or those of the scoring asked for.
Fallible<QList<Ranked>> ranking(const Registers::Period &period,
                                const QString &building = QString(),
                                std::optional<Scoring> scoring = std::nullopt);
// The ranking as the report and the tool show it.
TextTable rankingTable(const QList<Ranked> &ranked, Scoring scoring);
// The same from results already read (each with its building) and the office's lists.
QList<Ranked> rank(const Recordset &results, const RegisterSettings::Lists &lists, Scoring scoring);

// The results in a period below the office's mark (a score below the pass mark, a grade after
// the passing grade), for a notice: the latest round first.
Fallible<Rows<Result>> below(const Registers::Period &period, const QString &building = QString());

} // namespace Inspections
