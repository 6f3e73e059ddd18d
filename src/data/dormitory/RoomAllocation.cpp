#include "data/dormitory/RoomAllocation.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace RoomAllocation {

namespace {

struct Beds
{
    int room; // its place in the rooms given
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

// A group's students into the beds, from the lowest room: the rest into the lowest room that
// takes it whole. Rooms left without a bed are taken out.
void fill(std::vector<Beds> &beds, const QList<int> &students, qsizetype *placed,
          QList<std::optional<int>> *result)
{
    while (*placed < students.size() && !beds.empty()) {
        const int rest = int(students.size() - *placed);
        int at = firstWith(beds, rest);
        if (at < 0)
            at = 0; // the lowest room with any bed: the class goes on in the next
        const int taken = qMin(rest, beds[size_t(at)].free);
        for (int k = 0; k < taken; ++k)
            (*result)[students[(*placed)++]] = beds[size_t(at)].room;
        if ((beds[size_t(at)].free -= taken) == 0)
            beds.erase(beds.begin() + at);
    }
}

// Where a room stands: building (none first), floor (none last), number.
auto placeOf(const Room &room)
{
    return std::tuple(room.building.value(), room.floor.has_value() ? 0 : 1, room.floor.value_or(0),
                      room.number);
}

bool sameFloor(const Room &a, const Room &b)
{
    return a.building == b.building && a.floor == b.floor;
}

} // namespace

QList<std::optional<int>> place(const QList<Room> &rooms, const QList<Student> &students,
                                std::optional<qint16> type)
{
    QList<std::optional<int>> result(students.size());
    // Students of each sex go to rooms of that sex only: one allocation per sex.
    QHash<QString, QList<int>> bySex;
    for (int i = 0; i < students.size(); ++i)
        bySex[students[i].sex].append(i);
    for (auto sex = bySex.cbegin(); sex != bySex.cend(); ++sex) {
        std::vector<Beds> beds;
        for (int r = 0; r < rooms.size(); ++r) {
            const Room &room = rooms[r];
            if (room.open && room.freeBeds > 0 && room.sex == sex.key() &&
                (!type || room.type == *type))
                beds.push_back({r, room.freeBeds});
        }
        std::sort(beds.begin(), beds.end(), [&](const Beds &a, const Beds &b) {
            return placeOf(rooms[a.room]) < placeOf(rooms[b.room]);
        });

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
            // The first floor whose free beds take the whole class, its rooms on their own.
            for (size_t from = 0; from < beds.size();) {
                size_t to = from;
                int free = 0;
                while (to < beds.size() && sameFloor(rooms[beds[to].room], rooms[beds[from].room]))
                    free += beds[to++].free;
                if (free >= group.students.size()) {
                    std::vector<Beds> floor(beds.begin() + qsizetype(from),
                                            beds.begin() + qsizetype(to));
                    fill(floor, group.students, &placed, &result);
                    beds.erase(beds.begin() + qsizetype(from), beds.begin() + qsizetype(to));
                    beds.insert(beds.begin() + qsizetype(from), floor.begin(), floor.end());
                    break;
                }
                from = to;
            }
            fill(beds, group.students, &placed, &result);
        }
    }
    return result;
}

QList<std::optional<qint16>> allocate(const QList<Room> &rooms, const QList<Student> &students,
                                      std::optional<qint16> type)
{
    QList<std::optional<qint16>> numbers;
    for (const std::optional<int> room : place(rooms, students, type))
        numbers.append(room ? std::optional(rooms[*room].number) : std::nullopt);
    return numbers;
}

} // namespace RoomAllocation
