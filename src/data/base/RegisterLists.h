#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

// The office's lists and settings for the building's registers as values: as the settings keep
// them (one row a setting) and as the record operations, the windows and a server's own log
// read them (RegisterSettings reads and saves them).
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

// A setting never set reads as the office's usual one, as given here.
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

// Each setting as it is kept (a list as its entries joined by 、), in the order of the keys
// above; and the lists from what is kept, a setting missing or unreadable as the usual one.
struct Stored
{
    QString key;
    QString text;
};
QList<Stored> stored(const Lists &lists);
Lists fromStored(const QList<Stored> &settings);

} // namespace RegisterSettings
