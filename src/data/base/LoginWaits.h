#pragma once

#include <QtGlobal>

// How long a name waits after wrong passwords in a row, as the program counts it on a file and
// a server's own code counts it (LoginThrottle).
namespace LoginThrottle {

inline constexpr int triesBeforeWaiting = 5;
// How long the name waits after that many wrong passwords in a row.
constexpr int waitAfter(int failures)
{
    constexpr int first = 30, longest = 15 * 60;
    if (failures < triesBeforeWaiting)
        return 0;
    const int doublings = failures - triesBeforeWaiting;
    return doublings >= 5 ? longest : qMin(longest, first << doublings);
}

} // namespace LoginThrottle
