#pragma once

#include <QString>

namespace benchmark {
class State;
}

// Generated dormitories for the benchmarks, made by the same code as the database tool.
struct DormitoryShape
{
    int types = 10;
    int roomsPerType = 100;
    int students = 32767; // numbered 1 up, then 0 and down: 65,536 at most
    // Students living in the rooms of type 1; the rest share the other types' rooms.
    int studentsOfFirstType = 3000;
    // Each student's open stay (from September 2025), as in a database in use; and stays that
    // ended before, begun over the twenty-five years up to 2025-09-01, each lasting 60 to 420
    // days.
    bool stays = true;
    int pastStays = 0;
};

// Writes the dormitory afresh to a file of that name in the benchmark's directory, beside the
// binary on the disk the program would use, and returns its path; aborts the run on failure.
QString makeDormitory(const QString &name, const DormitoryShape &shape);

// The program pointed at a dormitory of 32,767 students, on a file or a server, each of these
// times one thing in it:
// reading every student through ExecuteSQL and every field of each from Rs, connected first
// as the direct reads they are compared with are;
void timeReadingEveryStudent(benchmark::State &state);
// refilling the student list with all of them (as many as it holds), from the click on
// "所有房间" to the list painted, after another entry each time.
void timeRefillingTheStudentList(benchmark::State &state, int students = 32767);

// Points the program at a fresh copy of the file, with no window open and the connection
// closed, so that every run starts alike.
void useCopyOf(const QString &source);
