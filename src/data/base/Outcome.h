#pragma once

#include "data/base/EngineError.h"

#include <QString>

#include <utility>

// What an operation came to, for everything a user may be told of: the record operations and
// the office's rules, the accounts, backups, restores and upgrades, exports, spreadsheets and
// intakes. Its text is what the user is told, in the program's own words, as a box or the tool
// says it; the engine's (or the system's) error behind it is the details. The engine layer
// itself tells of failures by EngineError alone.
struct Outcome
{
    enum class Kind : quint8 {
        Done,
        Taken,     // a number or a name is another row's
        Gone,      // what it works on, or what it would refer to, is no longer there
        Invalid,   // what was given cannot be used: the text says what is wrong
        Refused,   // the account may not do it, or a rule forbids it: the text says why
        Warning,   // a rule of the office asks first: the text says what is wrong, and the same
                   // call made again with the user's yes goes ahead
        Changed,   // the database changed since what was shown: nothing was done, look again
        Cancelled, // the user stopped it
        Failed,    // a statement, a file or a module failed: the text says what, error why
    };

    Kind kind = Kind::Done;
    QString text;
    EngineError error;
    // Shown to the user already, by the data store's notices (the boxes of a failed statement,
    // a database that cannot be opened, a refused right): a window adds no box of its own.
    bool told = false;

    explicit operator bool() const { return kind == Kind::Done; }
    bool is(Kind k) const { return kind == k; }
    // The engine's reason behind the text; empty when there is none.
    QString details() const { return error.reason(); }
    // The text with the details on a line of their own, as the tool prints a failure.
    QString message() const
    {
        const QString more = details();
        if (more.isEmpty() || more == text)
            return text;
        return text.isEmpty() ? more : text + QLatin1Char('\n') + more;
    }

    static Outcome done(QString text = QString()) { return {Kind::Done, std::move(text), {}}; }
    static Outcome of(Kind kind, QString text = QString()) { return {kind, std::move(text), {}}; }
    static Outcome failed(QString text, EngineError error = EngineError())
    {
        return {Kind::Failed, std::move(text), std::move(error)};
    }
    // A failure of the system that has only words for it (a file that cannot be written).
    static Outcome failedBecause(QString text, const QString &reason)
    {
        return failed(std::move(text), reason.isEmpty() ? EngineError() : EngineError(1, reason));
    }
};

// An outcome and, whatever it was, the value that came of it: what was read or made, or as
// much of it as there is (a spreadsheet read with a problem is still shown).
template <class T> struct Fallible
{
    Outcome outcome;
    T value{};

    Fallible() = default;
    Fallible(Outcome o) : outcome(std::move(o)) {}
    Fallible(T v) : value(std::move(v)) {}
    Fallible(Outcome o, T v) : outcome(std::move(o)), value(std::move(v)) {}

    explicit operator bool() const { return bool(outcome); }
    const T &operator*() const { return value; }
    T &operator*() { return value; }
    const T *operator->() const { return &value; }
    T *operator->() { return &value; }
};
