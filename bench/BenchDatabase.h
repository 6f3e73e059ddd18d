#pragma once

#include <QString>

#include <functional>

class FrmMain;
namespace benchmark {
class State;
}

class FrmMain;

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
    // The number of the first student; the others follow it.
    int firstStudentNo = 1;
    // Entries of the log of changes: students moved in, edited and moved out by five users.
    int logEntries = 0;
    // Buildings the rooms are spread over, as many rooms in each, on floors of 50 rooms
    // numbered 101.. in each; none: every room in no building, numbered from 1000.
    int buildings = 0;
    // Each student in a bed of the room, numbered in the room from 1.
    bool beds = false;
};

// Writes the dormitory afresh to a file of that name in the benchmark's directory, beside the
// binary on the disk the program would use, and returns its path; aborts the run on failure.
QString makeDormitory(const QString &name, const DormitoryShape &shape);

// A dormitory of 10 types of 100 rooms with that many students, made once a run.
QString dormitoryWith(int students);
// The sizes the reads and the opening are measured at: up to the most a file can hold.
#define DORMITORY_SIZES Arg(1000)->Arg(8000)->Arg(32767)

// The program pointed at a dormitory, on a file or a server:
// reads every student through ExecuteSQL and every field of each from Rs (connected first,
// as the direct reads they are compared with are) and returns the milliseconds it took;
double readEveryStudent();
// refills the student list of the window with all of them, from the click on "所有房间" to
// the list painted, after another entry each time; returns the milliseconds of the refill.
double refillTheStudentList(FrmMain *window, int students);
// A dormitory of 2,000 rooms and 32,767 students with a year of the building's registers:
// 20,000 repair requests, 50 rounds of 2,000 rooms, 100,000 visits, 10,000 late returns.
QString yearOfRegisters();
// The student list, shown and painted.
FrmMain *showStudentList();

// Points the program at a fresh copy of the file, with no window open and the connection
// closed, so that every run starts alike.
void useCopyOf(const QString &source);

// What the entry in the log of changes adds to a move-in (each its own durable commit): on a
// database that fresh() provides, without students, 1,000 move-ins in blocks of 50 taking
// turns with and without the entry, so that both see the same disk and the same machine. The
// time reported is that of the 500 with their entries; the counters give the 500 without and
// the ratio.
void timeMoveInsBesideTheirLogEntries(benchmark::State &state, const std::function<void()> &fresh);

// The benchmarks' own PostgreSQL server, started on first use and stopped at the end; empty,
// having said why, when none can run here. A schema of it holding a copy of a dormitory file,
// and its location.
QString benchServer();
QString copyOntoServer(const QString &schema, const QString &dormitory);
