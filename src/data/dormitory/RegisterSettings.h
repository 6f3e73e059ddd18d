#pragma once

#include "data/base/EngineError.h"
#include "data/base/Outcome.h"

#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>

class Engine;
class Recordset;

// The office's lists and settings for the building's registers, shared by every desk (kept as
// office settings): the kinds of repair, whether hygiene inspections give scores or grades, the
// grades (best first), the marks below which a room is listed for a notice, the hour by which
// visitors leave, and how many late returns a term the office lets pass. A setting never set
// reads as the office's usual one. Only an administrator changes them.
namespace RegisterSettings {

enum class Scoring { Score, Grade };
// As stored and shown: 分数, 等级.
QString scoringText(Scoring scoring);

inline const QString repairKindsKey = QStringLiteral("报修类别");
inline const QString scoringKey = QStringLiteral("卫生评分方式");
inline const QString gradesKey = QStringLiteral("卫生等级");
inline const QString passMarkKey = QStringLiteral("卫生合格分");
inline const QString passGradeKey = QStringLiteral("卫生合格等级");
inline const QString closingKey = QStringLiteral("访客离开时间");
inline const QString lateLimitKey = QStringLiteral("晚归次数上限");

struct Lists
{
    QStringList repairKinds = {QStringLiteral("水电"), QStringLiteral("门窗"),
                               QStringLiteral("家具"), QStringLiteral("网络"),
                               QStringLiteral("其他")};
    Scoring scoring = Scoring::Score;
    QStringList grades = {QStringLiteral("优"), QStringLiteral("良"), QStringLiteral("中"),
                          QStringLiteral("差")};
    // A score below it, or a grade after it, is listed among the rooms below the mark.
    int passMark = 60;
    QString passGrade = QStringLiteral("中");
    QTime closing = QTime(22, 0);
    // A student with more late returns in a term than this is listed.
    int lateLimit = 3;

    bool operator==(const Lists &) const = default;
    // Where a grade stands, 0 the best; -1 for one that is not in the list.
    int gradeRank(const QString &grade) const { return int(grades.indexOf(grade)); }
};

// What is wrong with the lists, in the program's words; empty when nothing is.
QString problem(const Lists &lists);

// The lists as the database keeps them now, through the data store (a failed statement has
// told its notice), or through the query given (the tool's, on an engine).
Fallible<Lists> read();
using Query = std::function<bool(const QString &sql, Recordset *rows)>;
bool read(const Query &query, Lists *lists);
bool read(Engine &db, Lists *lists, EngineError *error);

// The lists saved in one transaction, each setting that changed with its entry in the log:
// Refused (told) for a clerk, Invalid (the text says what) for lists that cannot be used.
Outcome save(const Lists &lists);

} // namespace RegisterSettings
