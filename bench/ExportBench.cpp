// The exports of the 32,767 students against their floors, each pair in the same run,
// alternating round by round, medians of 9 rounds and their ratio:
//   .xlsx: the export of the student list's cells against libxlsxwriter writing the same
//          cells, given ready as UTF-8 texts, numbers and dates, in its constant-memory mode
//          (row by row, texts inline, as Tarnwick writes);
//   .csv:  `tarnwick-db export DB students OUT.csv` against `sqlite3 -csv DB "select ..."`
//          writing the same rows and columns (学籍号 included), both as whole processes.

#include "BenchDatabase.h"
#include "Floor.h"

#include "common/Forms.h"
#include "common/ListExport.h"
#include "common/ReportView.h"
#include "data/files/ProgramDirectory.h"
#include "export/ColumnKind.h"
#include "export/TableExport.h"
#include "forms/FrmMain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int rounds = 9;

QString dormitory()
{
    static const QString path = makeDormitory(QStringLiteral("export-32767.mdb"), {});
    return path;
}

// CPU time of this process and of the children it waited for, in milliseconds.
double cpuMilliseconds()
{
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        ::getrusage(who, &usage);
        total += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                 double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    }
    return total;
}

struct Timing
{
    double wall, cpu;
};

Timing timingOf(const std::function<void()> &run)
{
    QElapsedTimer timer;
    const double cpu = cpuMilliseconds();
    timer.start();
    run();
    return {double(timer.nsecsElapsed()) / 1e6, cpuMilliseconds() - cpu};
}

// Ours and its floor alternately, each first in every other round; before each, `prepare`
// (untimed) and the heap handed back to the system, so that neither runs in what the other
// left. The counters are the medians of the elapsed times and their ratio, and of the
// CPU times (which a busy machine disturbs less; the rest is waiting, for the disk above
// all: an export is synced to the disk before it takes the place of its file, the floor's
// output is not).
void sideBySide(benchmark::State &state, const std::function<void()> &prepare,
                const std::function<void()> &ours, const std::function<void()> &floor,
                const char *what)
{
    std::vector<double> ourWall, floorWall, ourCpu, floorCpu;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            Timing f, o;
            auto runFloor = [&] {
                prepare();
                ::malloc_trim(0);
                f = timingOf(floor);
            };
            auto runOurs = [&] {
                prepare();
                ::malloc_trim(0);
                o = timingOf(ours);
            };
            if (round % 2 == 0) {
                runFloor();
                runOurs();
            } else {
                runOurs();
                runFloor();
            }
            floorWall.push_back(f.wall);
            floorCpu.push_back(f.cpu);
            ourWall.push_back(o.wall);
            ourCpu.push_back(o.cpu);
        }
    }
    const double a = median(ourWall), b = median(floorWall);
    const double ac = median(ourCpu), bc = median(floorCpu);
    state.counters["ours_ms"] = a;
    state.counters["floor_ms"] = b;
    state.counters["ratio"] = b > 0 ? a / b : 0;
    state.counters["cpu_ratio"] = bc > 0 ? ac / bc : 0;
    std::printf("%s: ours %.1f ms, floor %.1f ms, ratio %.2f; CPU ours %.1f ms, floor %.1f ms, "
                "ratio %.2f (medians of %d rounds)\n",
                what, a, b, b > 0 ? a / b : 0, ac, bc, bc > 0 ? ac / bc : 0, rounds);
}

// The student list as the window shows and saves it.
TextTable studentList()
{
    useCopyOf(dormitory());
    FrmMain *window = Forms::show<FrmMain>();
    QCoreApplication::processEvents();
    TextTable table = ListExport::shownRows(window->LstStuInfo);
    Forms::destroyAll();
    return table;
}

// The floor: the same cells straight into libxlsxwriter, texts already UTF-8.
struct ReadyCells
{
    std::vector<std::string> texts; // row-major, empty for an empty cell
    std::vector<double> numbers;
    std::vector<char> isNumber;
    std::vector<lxw_datetime> dates;
    std::vector<char> isDate;
    int columns = 0;
    int rows = 0;
};

ReadyCells ready(const TextTable &table)
{
    ReadyCells cells;
    cells.columns = int(table.headers.size());
    cells.rows = int(table.rows.size()) + 1;
    const QList<ColumnKind> kinds = ColumnKind::of(table);
    auto add = [&](const QString &text, bool number, bool date) {
        const QDate day = date ? QDate::fromString(text, QStringLiteral("yyyy/M/d")) : QDate();
        cells.texts.push_back(text.toStdString());
        cells.numbers.push_back(number ? ColumnKind::valueOf(text) : 0);
        cells.isNumber.push_back(number ? 1 : 0);
        cells.dates.push_back({day.year(), day.month(), day.day(), 0, 0, 0});
        cells.isDate.push_back(day.isValid() ? 1 : 0);
    };
    for (const QString &header : table.headers)
        add(header, false, false);
    for (const QStringList &row : table.rows) {
        for (int c = 0; c < cells.columns; ++c)
            add(row.value(c), kinds.at(c).number && ColumnKind::isPlainNumber(row.value(c)),
                table.isDateColumn(c));
    }
    return cells;
}

void writeWithLibxlsxwriter(const ReadyCells &cells, const QByteArray &path)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *workbook = workbook_new_opt(path.constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format *date = workbook_add_format(workbook);
    format_set_num_format(date, "yyyy/m/d");
    for (int r = 0; r < cells.rows; ++r) {
        for (int c = 0; c < cells.columns; ++c) {
            const size_t i = size_t(r) * size_t(cells.columns) + size_t(c);
            if (cells.isDate[i]) {
                lxw_datetime day = cells.dates[i];
                worksheet_write_datetime(sheet, lxw_row_t(r), lxw_col_t(c), &day, date);
            } else if (cells.isNumber[i])
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), cells.numbers[i],
                                       nullptr);
            else if (!cells.texts[i].empty())
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), cells.texts[i].c_str(),
                                       nullptr);
        }
    }
    if (workbook_close(workbook) != LXW_NO_ERROR)
        std::fprintf(stderr, "libxlsxwriter failed\n");
}

void BM_XlsxExportAgainstLibxlsxwriter(benchmark::State &state)
{
    const TextTable table = studentList();
    const ReadyCells cells = ready(table);
    const QString ours = programDirectory() + QStringLiteral("/学生名单.xlsx");
    const QByteArray floor = QFile::encodeName(programDirectory() + QStringLiteral("/floor.xlsx"));
    sideBySide(
        state, [] {},
        [&] {
            if (!TableExport::write(ours, table, QStringLiteral("学生名单")))
                state.SkipWithError("the export failed");
        },
        [&] { writeWithLibxlsxwriter(cells, floor); }, ".xlsx of 32,767 students");
    state.counters["rows"] = double(table.rows.size());
}
BENCHMARK(BM_XlsxExportAgainstLibxlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same, as the user saves the list: read through the list's model, then written.
void BM_XlsxSaveListAgainstLibxlsxwriter(benchmark::State &state)
{
    const ReadyCells cells = ready(studentList());
    useCopyOf(dormitory());
    FrmMain *window = Forms::show<FrmMain>();
    QCoreApplication::processEvents();
    const QString ours = programDirectory() + QStringLiteral("/学生名单.xlsx");
    const QByteArray floor = QFile::encodeName(programDirectory() + QStringLiteral("/floor.xlsx"));
    sideBySide(
        state, [] {},
        [&] {
            if (!ListExport::saveList(window->LstStuInfo, ours, QStringLiteral("学生名单")))
                state.SkipWithError("the export failed");
        },
        [&] { writeWithLibxlsxwriter(cells, floor); }, ".xlsx of the student list, as saved");
    Forms::destroyAll();
}
BENCHMARK(BM_XlsxSaveListAgainstLibxlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(1);

bool run(const QString &program, const QStringList &args, const QString &output = QString())
{
    QProcess process;
    if (!output.isEmpty())
        process.setStandardOutputFile(output);
    process.start(program, args);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

void BM_CsvExportAgainstSqlite3(benchmark::State &state)
{
    const QString database = dormitory();
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/../tarnwick-db");
    const QString ours = programDirectory() + QStringLiteral("/学生名单.csv");
    const QString floor = programDirectory() + QStringLiteral("/floor.csv");
    // The rows and columns the tool writes.
    const QString select = QStringLiteral(
        "select s.学号, 姓名, 房间编号, 性别, 年龄, 班级, 电话, 日期, r.学籍号 from 学生信息 s "
        "left join 学生学籍号 r on r.学号 = s.学号 order by s.学号");
    sideBySide(
        state,
        [&] {
            QFile::remove(ours);
            QFile::remove(floor);
        },
        [&] {
            if (!run(tool, {QStringLiteral("export"), database, QStringLiteral("students"), ours}))
                state.SkipWithError("tarnwick-db export failed");
        },
        [&] {
            if (!run(QStringLiteral("sqlite3"),
                     {QStringLiteral("-csv"), QStringLiteral("-header"), database, select}, floor))
                state.SkipWithError("sqlite3 failed");
        },
        "tarnwick-db export ... .csv");
    state.counters["bytes"] = double(QFile(ours).size());
}
BENCHMARK(BM_CsvExportAgainstSqlite3)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
