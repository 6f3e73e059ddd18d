#pragma once

#include <QString>

#include <functional>

namespace benchmark {
class State;
}

// Generated dormitories for the benchmarks, made by the same code as the database tool.
struct DormitoryShape
{
    int types = 10;
    int roomsPerType = 100;
    int students = 32767;
    // Students living in the rooms of type 1; the rest share the other types' rooms.
    int studentsOfFirstType = 3000;
    // The number of the first student; the others follow it.
    int firstStudentNo = 1;
    // Entries of the log of changes: students moved in, edited and moved out by five users.
    int logEntries = 0;
};

// Writes the dormitory afresh to a file of that name in the benchmark's directory, beside the
// binary on the disk the program would use, and returns its path; aborts the run on failure.
QString makeDormitory(const QString &name, const DormitoryShape &shape);

// The program pointed at a dormitory of 32,767 students, on a file or a server, each of these
// times one thing in it:
// reading every student through ExecuteSQL and every field of each from Rs, connected first
// as the direct reads they are compared with are;
void timeReadingEveryStudent(benchmark::State &state);
// refilling the student list with all of them, from the click on "所有房间" to the list
// painted, after another entry each time.
void timeRefillingTheStudentList(benchmark::State &state, int students = 32767);

// Points the program at a fresh copy of the file, with no window open and the connection
// closed, so that every run starts alike.
void useCopyOf(const QString &source);

// What the entry in the log of changes adds to a move-in (each its own durable commit): on a
// database that fresh() provides, without students, 1,000 move-ins in blocks of 50 taking
// turns with and without the entry, so that both see the same disk and the same machine. The
// time reported is that of the 500 with their entries; the counters give the 500 without and
// the ratio.
void timeMoveInsBesideTheirLogEntries(benchmark::State &state, const std::function<void()> &fresh);
