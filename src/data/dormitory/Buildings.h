#pragma once

#include "data/base/BuildingId.h"
#include "data/base/Outcome.h"

#include <QList>
#include <QString>

#include <optional>

// The buildings (楼栋) as the windows and the tool read them, through the data store; what
// changes them is in RecordOperations (AddBuilding, EditBuilding, DelBuilding,
// PutRoomsInBuilding).
namespace Buildings {

struct Building
{
    BuildingId id;
    QString name;
    QString sex;      // 男 or 女 for a building of one sex; empty when it takes either
    QString note;     // empty when none
    qint64 rooms = 0; // how many rooms it has
};

// How long a name and a note may be, in characters.
inline constexpr int nameLimit = 20;
inline constexpr int noteLimit = 200;

// Every building, in the order they were registered, each with its rooms counted.
Fallible<QList<Building>> list();
// The building of the identity, or of the name (exactly as stored); none when there is none.
Fallible<std::optional<Building>> withId(BuildingId id);
Fallible<std::optional<Building>> named(const QString &name);
// The buildings of the names, in the order given; Invalid, naming those there are not, when
// any name is none's ("未分楼栋" stands for the rooms of no building, BuildingId()).
Fallible<QList<BuildingId>> namedAll(const QStringList &names);

// What is wrong with a building's name as given (it is stored trimmed), in the program's words;
// empty when it can be used. Whether another building has it is the record operation's to say.
QString nameProblem(const QString &name);
// The same for its sex (empty, 男 or 女) and its note.
QString sexProblem(const QString &sex);
QString noteProblem(const QString &note);

} // namespace Buildings
