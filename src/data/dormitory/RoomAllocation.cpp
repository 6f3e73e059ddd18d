#include "data/dormitory/RoomAllocation.h"

#include <QHash>

#include <algorithm>

namespace RoomAllocation {

namespace {

struct Beds
{
    qint16 number;
    int free;
};

struct Group
{
    int first; // the position of its first student, for a stable order
    QList<int> students;
};

// The first room, from the lowest, with at least `wanted` free beds; -1 when none has.
int firstWith(const std::vector<Beds> &beds, int wanted)
{
    for (size_t i = 0; i < beds.size(); ++i) {
        if (beds[i].free >= wanted)
            return int(i);
    }
    return -1;
}

} // namespace

QList<std::optional<qint16>> allocate(const QList<Room> &rooms, const QList<Student> &students,
                                      std::optional<qint16> type)
{
    QList<std::optional<qint16>> result(students.size());
    // Students of each sex go to rooms of that sex only: one allocation per sex.
    QHash<QString, QList<int>> bySex;
    for (int i = 0; i < students.size(); ++i)
        bySex[students[i].sex].append(i);
    for (auto sex = bySex.cbegin(); sex != bySex.cend(); ++sex) {
        std::vector<Beds> beds;
        for (const Room &room : rooms) {
            if (room.open && room.freeBeds > 0 && room.sex == sex.key() &&
                (!type || room.type == *type))
                beds.push_back({room.number, room.freeBeds});
        }
        std::sort(beds.begin(), beds.end(),
                  [](const Beds &a, const Beds &b) { return a.number < b.number; });

        QHash<QString, int> groupOf;
        QList<Group> groups;
        for (const int i : sex.value()) {
            auto found = groupOf.constFind(students[i].group);
            if (found == groupOf.cend()) {
                found = groupOf.insert(students[i].group, int(groups.size()));
                groups.append(Group{i, {}});
            }
            groups[*found].students.append(i);
        }
        std::stable_sort(groups.begin(), groups.end(), [](const Group &a, const Group &b) {
            return a.students.size() > b.students.size();
        });

        for (const Group &group : std::as_const(groups)) {
            qsizetype placed = 0;
            while (placed < group.students.size() && !beds.empty()) {
                const int rest = int(group.students.size() - placed);
                int at = firstWith(beds, rest);
                if (at < 0)
                    at = 0; // the lowest room with any bed: the class goes on in the next
                const int taken = qMin(rest, beds[size_t(at)].free);
                for (int k = 0; k < taken; ++k)
                    result[group.students[placed++]] = beds[size_t(at)].number;
                if ((beds[size_t(at)].free -= taken) == 0)
                    beds.erase(beds.begin() + at);
            }
        }
    }
    return result;
}

} // namespace RoomAllocation
