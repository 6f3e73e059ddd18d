// Starting the program up to its login window, against a minimal Qt Widgets program showing
// one dialog with two line edits: the time from starting the process to its window mapped on
// an X server of the run's own, and the process's peak memory (VmHWM) once the window is up
// and painted. A small waiter on the X server sees the map event.

#include "BenchDatabase.h"

#include "data/files/ProgramDirectory.h"

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

pid_t spawn(const std::vector<std::string> &command, const std::vector<std::string> &environment,
            int keepFd = -1)
{
    std::vector<char *> argv, envp;
    for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    for (const std::string &entry : environment)
        envp.push_back(const_cast<char *>(entry.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (keepFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, keepFd, 3);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// An X server of the run's own (Xvfb), for as long as the run lasts; its display name, or
// empty when none could be started.
std::string display()
{
    static const std::string name = [] {
        int fds[2];
        if (pipe(fds) != 0)
            return std::string();
        const pid_t server =
            spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                  {"PATH=/usr/bin:/bin"}, fds[1]);
        close(fds[1]);
        char number[32] = {};
        ssize_t got = 0;
        pollfd wait{fds[0], POLLIN, 0};
        if (server > 0 && poll(&wait, 1, 10000) == 1)
            got = read(fds[0], number, sizeof number - 1);
        close(fds[0]);
        if (got <= 0) {
            std::fprintf(stderr, "no X server (Xvfb) for the start benchmark\n");
            return std::string();
        }
        static pid_t stop = server;
        std::atexit([] {
            kill(stop, SIGTERM);
            waitpid(stop, nullptr, 0);
        });
        return ":" + std::string(number, strcspn(number, "\n"));
    }();
    return name;
}

struct Start
{
    double ms = 0;     // from starting the process to its first window mapped
    double peakMb = 0; // VmHWM once the window is up and painted
};

double peakMegabytes(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", pid);
    FILE *status = std::fopen(path, "r");
    char line[256];
    long kb = -1;
    while (status && std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::atol(line + 6);
    }
    if (status)
        std::fclose(status);
    return double(kb) / 1024;
}

// Starts the command on the run's X server and waits for its window: the waiter.
Start startAndWaitForWindow(const std::vector<std::string> &command, const QString &home)
{
    // The server tells its number a moment before it takes connections.
    xcb_connection_t *x = xcb_connect(display().c_str(), nullptr);
    for (int attempt = 0; xcb_connection_has_error(x) && attempt < 100; ++attempt) {
        xcb_disconnect(x);
        usleep(20000);
        x = xcb_connect(display().c_str(), nullptr);
    }
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "cannot reach the X server %s (%d)\n", display().c_str(),
                     xcb_connection_has_error(x));
        std::exit(1);
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    // Round trip: the server has the mask before the program starts.
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));

    const std::string homeDir = QFile::encodeName(home).toStdString();
    const std::vector<std::string> environment = {"PATH=/usr/bin:/bin",
                                                  "DISPLAY=" + display(),
                                                  "HOME=" + homeDir,
                                                  "XDG_CONFIG_HOME=" + homeDir + "/.config",
                                                  "XDG_RUNTIME_DIR=" + homeDir + "/runtime",
                                                  "LANG=C.UTF-8"};
    const Clock::time_point started = Clock::now();
    const pid_t pid = spawn(command, environment);
    if (pid < 0) {
        std::fprintf(stderr, "cannot start %s\n", command.front().c_str());
        std::exit(1);
    }
    Start start;
    pollfd events{xcb_get_file_descriptor(x), POLLIN, 0};
    while (start.ms == 0) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(x)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            std::free(event);
            if (mapped) {
                start.ms =
                    std::chrono::duration<double, std::milli>(Clock::now() - started).count();
                break;
            }
        }
        if (start.ms == 0 && poll(&events, 1, 20000) != 1) {
            std::fprintf(stderr, "%s showed no window\n", command.front().c_str());
            std::exit(1);
        }
    }
    // Painted and idle by then: the peak of the window as the user sees it.
    usleep(300000);
    start.peakMb = peakMegabytes(pid);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    xcb_disconnect(x);
    return start;
}

void BM_StartToLoginWindow(benchmark::State &state)
{
    if (display().empty())
        return state.SkipWithError("no X server");
    useCopyOf(dormitoryWith(32767));
    const std::string database =
        QFile::encodeName(programDirectory() + QStringLiteral("/db.mdb")).toStdString();
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const std::vector<std::string> program = {TARNWICK_PROGRAM, "--database", database};
    const std::vector<std::string> minimal = {MINIMAL_LOGIN_PROGRAM};
    const std::vector<std::string> chinese = {MINIMAL_LOGIN_PROGRAM, "--chinese"};
    // Once each first: the caches of the font configuration and the disk.
    for (const auto *command : {&program, &minimal, &chinese})
        startAndWaitForWindow(*command, home.path());
    static bool floorFirst = false;
    Start figure, floor, chineseFloor;
    for (auto _ : state) {
        floorFirst = !floorFirst;
        if (floorFirst)
            floor = startAndWaitForWindow(minimal, home.path());
        figure = startAndWaitForWindow(program, home.path());
        if (!floorFirst)
            floor = startAndWaitForWindow(minimal, home.path());
        chineseFloor = startAndWaitForWindow(chinese, home.path());
        state.SetIterationTime(figure.ms / 1000);
    }
    state.counters["floor_ms"] = floor.ms;
    state.counters["ratio"] = figure.ms / floor.ms;
    state.counters["rss_mb"] = figure.peakMb;
    state.counters["floor_rss_mb"] = floor.peakMb;
    state.counters["rss_ratio"] = figure.peakMb / floor.peakMb;
    // For comparison: the minimal program with the login window's Chinese text.
    state.counters["chinese_ms"] = chineseFloor.ms;
    state.counters["chinese_rss_mb"] = chineseFloor.peakMb;
}
BENCHMARK(BM_StartToLoginWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(11)
    ->ReportAggregatesOnly(true);

} // namespace
