#pragma once

#include <QString>

// The error state of an engine call: a number (0 when there was none), what kind of failure
// it was, the engine's own description and the statement it came from.
struct EngineError
{
    enum class Kind : quint8 {
        None,
        Failed,         // the engine refused the statement
        CantOpen,       // no database at the location, or not one that can be opened
        NotOurs,        // a database, but not one of ours
        Busy,           // another program held the database for longer than the time-out
        Conflict,       // a row with that key exists already
        ConnectionLost, // the server went away, or the open file was replaced
        Retry,          // lost a race with another desk; the same work run again may succeed
        Version,        // ours, but of a version this program cannot work with: the description
                        // says why, in words for the user
        DiskFull,       // the disk that holds the database is full
        ReadOnly,       // the database may be read but not written
    };

    int number = 0;
    Kind kind = Kind::None;
    QString description;
    QString statement;

    EngineError() = default;
    EngineError(int n, const QString &text, Kind k = Kind::Failed)
        : number(n), kind(n == 0 ? Kind::None : k), description(text)
    {
    }

    explicit operator bool() const { return number != 0; }
    void clear() { *this = EngineError(); }
    // The description, with the statement that failed when there was one.
    QString message() const
    {
        return statement.isEmpty()
                   ? description
                   : description + QStringLiteral(" [") + statement + QLatin1Char(']');
    }
    // Why it failed, for the user's details: the description; with the beginning of the
    // statement only when the engine refused the statement itself, not when it was the
    // database that failed (full, held, gone) or another desk's work.
    QString reason() const
    {
        constexpr qsizetype shown = 120;
        if (kind != Kind::Failed || statement.isEmpty())
            return description;
        const QString start = statement.simplified();
        return description + QStringLiteral(" [") + start.left(shown) +
               (start.size() > shown ? QStringLiteral("…]") : QStringLiteral("]"));
    }
};
