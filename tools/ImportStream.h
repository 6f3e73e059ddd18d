#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// An old program's Access file holds the tables of the schema's first version; an import
// writes them, and the new database is then upgraded like any other.
inline constexpr int accessVersion = 1; // Schema::firstVersion, without the schema's header

// What the reading child process hands the import: the user tables of an Access file, with
// the stored bytes of each value of the tables it reads rows of. Values stay undecoded here;
// the import checks and converts them.
struct SourceColumn
{
    QString name;
    quint8 type = 0; // Jet::Type
};

using SourceRow = std::vector<std::optional<QByteArray>>; // nullopt is NULL

struct SourceTable
{
    QString name;
    QList<SourceColumn> columns;
    quint32 storedRows = 0; // the row count the file keeps for the table
    bool withRows = false;  // whether its rows were read (only those of our tables are)
    std::vector<SourceRow> rows;
    QString unreadable; // why its rows could not be read; empty when they could
};

struct SourceFile
{
    QList<SourceTable> tables;
};

// The child writes one stream on a pipe: a magic line, then frames of a tag byte, a 32-bit
// length and that many bytes. A table frame, its row frames and an end-of-table frame with
// the row count follow one another; an end frame with the table count closes the stream. A
// failure frame carries the child's own message instead. A stream cut short, with trailing
// bytes or with counts that disagree is malformed, and nothing of it is used.
namespace ImportStream {

class Writer
{
public:
    explicit Writer(int fd) : m_fd(fd) {}
    ~Writer() { flush(); }
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    bool begin();
    bool table(const SourceTable &table);
    bool row(const SourceRow &row);
    bool endTable(quint32 rows);
    bool failure(const QString &message);
    bool end(quint32 tables);
    bool flush();

private:
    bool frame(char tag, const QByteArray &payload);

    int m_fd;
    QByteArray m_buffer;
    bool m_ok = true;
};

enum class Outcome { Complete, ReaderFailed, Malformed };

// Complete: file holds the tables. ReaderFailed: message is the child's own explanation.
// Malformed: message says what is wrong with the stream.
Outcome parse(const QByteArray &stream, SourceFile *file, QString *message);

} // namespace ImportStream
