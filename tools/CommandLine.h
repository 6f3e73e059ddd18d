#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The command line of the tool: each command with its operands and the options it takes.
struct Invocation
{
    QString command;
    QStringList operands;
    QHash<QString, QString> options; // "--user" -> "NAME"; a flag maps to an empty text

    bool has(const QString &option) const { return options.contains(option); }
    QString value(const QString &option, const QString &otherwise = QString()) const
    {
        return options.value(option, otherwise);
    }
};

struct CommandOption
{
    QString name;      // "--user"
    QString valueName; // "NAME"; empty for a flag
    // Given more than once, each value is kept, a line each; otherwise the last is.
    bool repeatable = false;
};

struct Command
{
    QString name;
    QStringList operands; // their names, as the usage shows them
    QList<CommandOption> options;
    QString description; // lines of the usage, Chinese then English
    int (*run)(const Invocation &);
    QStringList optionalOperands = {}; // after the others, each may be left out
};

const QList<Command> &commands();

// The usage text: every command with its operands, options and what it does.
QString usage();

struct Parsed
{
    enum class Kind { Run, Help, Version, Error } kind = Kind::Error;
    Invocation invocation;
    const Command *command = nullptr;
    QString error; // one line saying what is wrong
};
// Reads the arguments (without the program's name). Nothing is run or touched here.
Parsed parseCommandLine(const QStringList &arguments);
