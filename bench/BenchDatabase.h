#pragma once

#include <QString>

// Generated dormitories for the benchmarks, made by the same code as the database tool.
struct DormitoryShape
{
    int types = 10;
    int roomsPerType = 100;
    int students = 32767;
    // Students living in the rooms of type 1; the rest share the other types' rooms.
    int studentsOfFirstType = 3000;
};

// Writes the dormitory to path (which must not exist); aborts the run on failure.
void makeDormitory(const QString &path, const DormitoryShape &shape);

// A directory for the benchmark's files beside the binary, on the disk the program would use.
QString benchDirectory();

// Copies a file, replacing the target.
void copyFile(const QString &from, const QString &to);
