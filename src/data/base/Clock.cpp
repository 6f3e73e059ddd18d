#include "data/base/Clock.h"

#include <atomic>

namespace Clock {

namespace {
// How far the clock is set from the system's, in milliseconds; 0 when it is not set.
std::atomic<qint64> offset{0};
} // namespace

QDateTime nowUtc()
{
    const QDateTime system = QDateTime::currentDateTimeUtc();
    const qint64 by = offset.load(std::memory_order_relaxed);
    return by == 0 ? system : system.addMSecs(by);
}

QDateTime now()
{
    return nowUtc().toLocalTime();
}

QDate today()
{
    return now().date();
}

void setNow(const QDateTime &moment)
{
    offset.store(moment.isValid() ? QDateTime::currentDateTimeUtc().msecsTo(moment) : 0,
                 std::memory_order_relaxed);
}

} // namespace Clock
