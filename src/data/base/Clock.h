#pragma once

#include <QDate>
#include <QDateTime>

// The one place the program reads the date and the time of day from: move-in dates, stays,
// the log, backups' names, the login's waits and every printout's time go through it, so that
// a test can run the program on a day of its choosing. Waits measured with a monotonic timer
// are no readings of it.
namespace Clock {

// Now, in the desk's local time and in UTC.
QDateTime now();
QDateTime nowUtc();
// Today's date on the desk.
QDate today();

// From now on the clock reads the moment given and runs on from it as time passes; an
// invalid moment returns it to the system's clock.
void setNow(const QDateTime &moment);

// The clock set for as long as one lives (a test's day), the system's clock again after.
class SetFor
{
public:
    explicit SetFor(const QDateTime &moment) { setNow(moment); }
    explicit SetFor(const QDate &day) : SetFor(QDateTime(day, QTime(12, 0))) {}
    ~SetFor() { setNow(QDateTime()); }
    SetFor(const SetFor &) = delete;
    SetFor &operator=(const SetFor &) = delete;
};

} // namespace Clock
