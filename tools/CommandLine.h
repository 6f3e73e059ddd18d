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
    // A repeatable option's values, in the order given; none when it is not given.
    QStringList values(const QString &option) const
    {
        return has(option) ? value(option).split(QLatin1Char('\n')) : QStringList();
    }
};

struct CommandOption
{
    QString name;          // "--user"
    QString valueName;     // "NAME"; empty for a flag
    bool required = false; // the command cannot run without it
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
    bool needsEventLoop = false;       // it runs a child process: a core application is made
};

const QList<Command> &commands();

// The usage text: every command with its operands, options and what it does.
QString usage();
// One command's usage: its line, what it does, and the notes that concern it.
QString usageOf(const Command &command);
// What a command line the tool cannot take gets on standard error: what is wrong, the
// command's usage line, and where the whole usage is (the command's --help).
QString usageErrorText(const QString &why, const Command *command);

struct Parsed
{
    enum class Kind { Run, Help, Version, Error } kind = Kind::Error;
    Invocation invocation;
    // With Help: the command whose usage was asked for, null for the whole usage. With Error:
    // the command, when the line got as far as naming one.
    const Command *command = nullptr;
    QString error; // one line saying what is wrong
};
// Reads the arguments (without the program's name). Nothing is run or touched here.
Parsed parseCommandLine(const QStringList &arguments);
