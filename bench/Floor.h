#pragma once

#include <functional>
#include <vector>

namespace benchmark {
class State;
}

// A figure and its floor, timed in one run: each round runs the figure's work and its floor's
// one after the other, the order changing from round to round, so that both meet the same
// machine. The benchmark's time (manual time, one round a repetition) is the figure's; the
// counters floor_ms and ratio (the figure over its floor in that round) go with it, and the
// run ends with their medians against the goal (BenchMain).
//
// Each work runs batch times a round and returns how long what it measures took, in
// milliseconds, so that it can leave its own preparation out.
using TimedWork = std::function<double()>;
void timeAgainstFloor(benchmark::State &state, const TimedWork &figure, const TimedWork &floor,
                      int batch = 1);

// The middle of the values (the upper one of an even count); 0 for none.
double median(std::vector<double> values);

// Milliseconds the work takes.
double millisecondsOf(const std::function<void()> &work);
// The median of 9 runs of a read, for the part of a figure that it is.
double snapshotMilliseconds(const std::function<void()> &read);

// Runs a program to its end, its output dropped; aborts the run when it cannot be started or
// fails.
void runProgram(const char *program, const std::initializer_list<const char *> &arguments);
