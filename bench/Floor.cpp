/*
 * Times benchmark work against a floor and gives the helpers for it: a stopwatch, a median and a
 * runner for outside programs. Figure and floor report their own milliseconds, which are summed
 * over a batch, averaged, and handed to the benchmark state as manual time and counters.
 */
#include "Floor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double millisecondsOf(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void timeAgainstFloor(benchmark::State &state, const TimedWork &figure, const TimedWork &floor,
                      int batch)
{
    // Static, so the order keeps alternating across calls; with one iteration a call, a local
    // would start every call the same way round.
    static bool floorFirst = false;
    double figureMs = 0, floorMs = 0;
    for (auto _ : state) {
        // Reset each round, so the counters set after the loop hold the last round's averages.
        figureMs = floorMs = 0;
        floorFirst = !floorFirst;
        for (int i = 0; i < batch; ++i) {
            if (floorFirst) {
                floorMs += floor();
                figureMs += figure();
            } else {
                figureMs += figure();
                floorMs += floor();
            }
        }
        figureMs /= batch;
        floorMs /= batch;
        // Manual time is taken in seconds: 250 ms is passed as 0.25.
        state.SetIterationTime(figureMs / 1000);
    }
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = floorMs > 0 ? figureMs / floorMs : 0;
}

void runProgram(const char *program, const std::initializer_list<const char *> &arguments)
{
    std::vector<char *> argv{const_cast<char *>(program)};
    for (const char *argument : arguments)
        argv.push_back(const_cast<char *>(argument));
    // posix_spawnp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    // What the program prints is not the benchmark's business.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = 0;
    const int spawned = posix_spawnp(&pid, program, &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    // The exit status means something only after a normal exit, hence the order of these tests.
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", program);
        std::exit(1);
    }
}

double snapshotMilliseconds(const std::function<void()> &read)
{
    std::vector<double> runs;
    // Nine sorted runs give index 9 / 2 = 4, with four on either side.
    for (int round = 0; round < 9; ++round)
        runs.push_back(millisecondsOf(read));
    return median(runs);
}
