/*
 * Runs SQL on a PostgreSQL server through libpq and turns the answers into snapshots, a cursor or
 * an EngineError. After open(), the statement calls settle the lock timeout, rewrite ? as $1, $2
 * and send values as text. They share one connection, so an answer has to be read to its end
 * before the next statement can go out. execute() and executeAll() also share m_statements, where
 * a text that comes again may get a name on the server; query() sends its text unnamed. Server
 * failures go through errorOf(), which picks the error's kind from the SQLSTATE and the state of
 * the connection.
 */
#include "data/engine/PostgresEngine.h"

#include "data/base/Text.h"
#include "data/engine/LockWait.h"
#include "data/engine/Recordset.h"
#include "data/engine/ServerAdvice.h"

#include <libpq-fe.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Type oids of the values we read (pg_type.h).
constexpr Oid boolOid = 16;
// The digit counts bytes, so int8 is the 64-bit integer. The three widths are all read into 64
// bits; a type not listed here, such as numeric or date, is handed on as text.
constexpr Oid int8Oid = 20;
constexpr Oid int2Oid = 21;
constexpr Oid int4Oid = 23;

// Frees a result when its ResultPtr goes. Strings from PQgetvalue, PQfname and
// PQresultErrorMessage live inside the result, so they must be copied before that happens.
struct ClearResult
{
    void operator()(PGresult *result) const { PQclear(result); }
};
using ResultPtr = std::unique_ptr<PGresult, ClearResult>;

// The caller may pass no error, as setLockTimeout() does; the failure is then told by the return
// value alone.
void setError(EngineError *error, EngineError value)
{
    if (error)
        *error = std::move(value);
}

// The connection is judged first: a deadlock code on a live connection gives Retry, but the same
// code on a broken one gives ConnectionLost, since nothing can be run again there. An unlisted or
// empty code on a live connection ends as Failed.
EngineError::Kind kindOf(const QByteArray &state, bool connectionBad)
{
    if (connectionBad || state.startsWith("08") || state == "57P01" || state == "57P02" ||
        state == "57P03")
        return EngineError::Kind::ConnectionLost;
    if (state == "23505")
        return EngineError::Kind::Conflict;
    // A serialization failure, a deadlock, or a reference that another desk's work broke
    // meanwhile (a delete that found a row added referring to what it deletes, a row written
    // referring to what was just deleted): the same work run again sees it.
    if (state == "40001" || state == "40P01" || state == "23503")
        return EngineError::Kind::Retry;
    // 55P03 is a lock not obtained in time and 57014 a cancelled statement, which includes one
    // stopped by the statement_timeout that open() sets. Both count as a wait that ran out, and
    // run() and executeAll() mark it so for the rest of the action.
    if (state == "55P03" || state == "57014")
        return EngineError::Kind::Busy;
    if (state == "53100")
        return EngineError::Kind::DiskFull;
    // A server that only reads (a standby, or one set so).
    if (state == "25006")
        return EngineError::Kind::ReadOnly;
    return EngineError::Kind::Failed;
}

// A null result means libpq has no answer to show, so the message comes from the connection and
// the state stays empty. The kind then depends only on whether the connection still stands.
EngineError errorOf(PGconn *connection, const PGresult *result, const QString &sql)
{
    const QByteArray state =
        result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
    const char *message = result ? PQresultErrorMessage(result) : PQerrorMessage(connection);
    EngineError error(1, QString::fromUtf8(message).trimmed(),
                      kindOf(state, PQstatus(connection) != CONNECTION_OK));
    if (error.description.isEmpty())
        error.description = QStringLiteral("The server gave no answer.");
    // execute() and executeAll() search the description for "(SQLSTATE 0A000)" to recognise an
    // outdated prepared plan, so this wording and theirs must change together.
    if (!state.isEmpty())
        error.description += QStringLiteral(" (SQLSTATE %1)").arg(QString::fromLatin1(state));
    error.statement = sql;
    return error;
}

// What a named statement may be: a query or a change of rows; the rest (set, begin, DDL) runs
// as it comes.
bool firstWordIs(const QByteArray &text, std::initializer_list<const char *> words)
{
    // Opening parentheses are skipped along with blanks, so that "(select 1) union ..." counts as
    // a select.
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == ' ' || text.at(i) == '\n' || text.at(i) == '('))
        ++i;
    for (const char *word : words) {
        const qsizetype length = qsizetype(std::strlen(word));
        // The word must end where the text ends or a non-letter follows: "select(1)" matches
        // "select", but "document" does not match "do", because a "c" comes next. Case is ignored.
        if (text.size() - i >= length && qstrnicmp(text.constData() + i, word, length) == 0 &&
            (text.size() - i == length || !std::isalpha(uchar(text.at(i + length)))))
            return true;
    }
    return false;
}

bool preparable(const QByteArray &text)
{
    return firstWordIs(text, {"select", "insert", "update", "delete", "with"});
}

// execute() asks this after a success, to drop prepared statements whose result columns may have
// changed. "do" is in the list because a block can run any of the others inside it.
bool schemaChanging(const QByteArray &text)
{
    return firstWordIs(text, {"create", "alter", "drop", "comment", "do", "grant", "revoke"});
}

// The values as the server reads them: texts, a null pointer for Null.
void parameterTexts(const QList<Value> &params, std::vector<QByteArray> *texts,
                    std::vector<const char *> *values)
{
    // Both vectors get their full size before any pointer is taken, so the texts do not move while
    // values points into them. The caller must keep texts alive for as long as it uses values.
    texts->assign(size_t(params.size()), QByteArray());
    values->assign(size_t(params.size()), nullptr);
    for (int i = 0; i < params.size(); ++i) {
        const Value &v = params.at(i);
        QByteArray &text = (*texts)[size_t(i)];
        switch (v.type()) {
        case Value::Type::Null:
            // This continues the for loop, leaving the pointer null, which libpq sends as SQL
            // null. An empty text does get a pointer, to a lone terminator, so the two stay apart
            // on the server.
            continue;
        case Value::Type::Integer:
            text = QByteArray::number(v.toInt());
            break;
        case Value::Type::Boolean:
            text = v.toBool() ? "true" : "false";
            break;
        case Value::Type::Text:
            text = v.toString().toUtf8();
            break;
        }
        (*values)[size_t(i)] = text.constData();
    }
}

} // namespace

void PostgresEngine::Finish::operator()(pg_conn *connection) const
{
    PQfinish(connection);
}

// Takes over the connection, which must not be finished by the caller.
PostgresEngine::PostgresEngine(pg_conn *connection) : m_connection(connection) {}

PostgresEngine::~PostgresEngine() = default;

std::shared_ptr<PostgresEngine> PostgresEngine::open(const QString &location, EngineError *error)
{
    const QByteArray conninfo = location.toUtf8();
    // Ours first, so that the location may set them otherwise; the encoding last, as every
    // text we send and read is UTF-8.
    const char *keywords[] = {"connect_timeout", "application_name", "dbname", "client_encoding",
                              nullptr};
    const char *values[] = {"5", "tarnwick", conninfo.constData(), "UTF8", nullptr};
    // The final 1 lets dbname hold a whole connection string or URI, which libpq expands in place.
    // Of two settings for one keyword the later wins, which is what gives the order of the arrays
    // its meaning.
    PGconn *raw = PQconnectdbParams(keywords, values, 1);
    // The engine takes the connection before its status is looked at: libpq hands back an object
    // even when connecting failed, and the early returns below close it by dropping the engine.
    // Its error message is therefore copied while the engine still lives.
    std::shared_ptr<PostgresEngine> engine(new PostgresEngine(raw));
    if (!raw || PQstatus(raw) != CONNECTION_OK) {
        // libpq says what went wrong in English: what to do comes first, in Chinese.
        EngineError e(
            1,
            raw ? ServerAdvice::connectionFailure(QString::fromUtf8(PQerrorMessage(raw)).trimmed())
                : QStringLiteral("Out of memory."),
            EngineError::Kind::CantOpen);
        setError(error, e);
        return nullptr;
    }
    // The server's notices ("drop cascades to ...") are nobody's business at a desk.
    PQsetNoticeProcessor(
        raw, [](void *, const char *) {}, nullptr);
    // No action may hang on a statement, whatever the server is doing.
    if (!engine->execute(QStringLiteral("set statement_timeout = '30s'"), {}, nullptr, error) ||
        !engine->applyLockTimeout(error))
        return nullptr;
    return engine;
}

// Copies the text byte by byte and replaces each ? outside quotes and comments with the next
// number. "select '?' from t where a = ? and b = ?" becomes "select '?' from t where a = $1 and b
// = $2". Working on UTF-8 bytes is sound because the characters looked for are ASCII, which never
// occur inside a longer sequence.
QByteArray PostgresEngine::numberedParameters(const QString &sql)
{
    const QByteArray in = sql.toUtf8();
    QByteArray out;
    out.reserve(in.size() + 16);
    int number = 0;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c == '\'' || c == '"') {
            // A quoted text or name, a doubled quote inside it standing for one.
            out += c;
            for (++i; i < in.size(); ++i) {
                out += in.at(i);
                if (in.at(i) == c) {
                    // On a doubled quote the second one is copied here and the scan stays inside;
                    // otherwise the quote closes the text. In 'it''s ?' the question mark is thus
                    // still quoted and keeps its place.
                    if (i + 1 < in.size() && in.at(i + 1) == c)
                        out += in.at(++i);
                    else
                        break;
                }
            }
        } else if (c == '-' && i + 1 < in.size() && in.at(i + 1) == '-') {
            const qsizetype end = in.indexOf('\n', i);
            out += in.mid(i, end < 0 ? -1 : end - i);
            // Stops just before the newline, so the outer loop copies it next and the comment
            // stays closed. Without a newline the rest of the text is comment and the loop ends.
            i = end < 0 ? in.size() : end - 1;
        } else if (c == '/' && i + 1 < in.size() && in.at(i + 1) == '*') {
            const qsizetype end = in.indexOf("*/", i + 2);
            out += in.mid(i, end < 0 ? -1 : end + 2 - i);
            // Points at the closing slash, which was already copied; the loop's own step moves
            // past it.
            i = end < 0 ? in.size() : end + 1;
        } else if (c == '?') {
            out += '$' + QByteArray::number(++number);
        } else {
            out += c;
        }
    }
    return out;
}

bool PostgresEngine::applyLockTimeout(EngineError *error)
{
    // A failed transaction takes nothing but its rollback, which waits for no lock.
    if (PQtransactionStatus(m_connection.get()) == PQTRANS_INERROR)
        return true;
    // After one wait has run out in this action, the next statements do not wait again.
    const int wanted = LockWait::waitedOut() ? 1 : m_lockTimeoutMs;
    // A transaction that failed takes nothing but its rollback: the setting waits for the next.
    if (wanted == m_lockTimeoutSet || PQtransactionStatus(m_connection.get()) == PQTRANS_INERROR)
        return true;
    // On the server a lock_timeout of 0 means waiting without end, so a wanted 0 is sent as 1
    // millisecond. With a normal wait of 5000, an action whose wait has run out sends 1 before its
    // next statement, and the first statement of the next action sends 5000 again.
    const QByteArray sql = "set lock_timeout = " + QByteArray::number(qMax(1, wanted));
    // Goes through run() and not execute(), which would call this method again.
    if (!run(Statement{sql, {}, 0}, {}, nullptr, error, QString::fromLatin1(sql)))
        return false;
    // Noted only after the server accepted it, so a failed setting is tried again before the next
    // statement.
    m_lockTimeoutSet = wanted;
    return true;
}

// Looks the text up, prepares it at its second use and runs it. Statements that come once thus
// cost one exchange, and repeated ones save the server its parsing.
bool PostgresEngine::execute(const QString &sql, const QList<Value> &params, Recordset *rows,
                             EngineError *error)
{
    if (PQstatus(m_connection.get()) != CONNECTION_OK) {
        setError(error, errorOf(m_connection.get(), nullptr, sql));
        return false;
    }
    // A failed transaction takes nothing but its rollback: setting the wait first would fail
    // too, and leave the connection stuck in it.
    if (PQtransactionStatus(m_connection.get()) != PQTRANS_INERROR && !applyLockTimeout(error))
        return false;
    // The key is the caller's text with its ? marks, so a text is rewritten once while it stays in
    // the map.
    auto found = m_statements.find(sql);
    if (found == m_statements.end()) {
        // Texts with their numbers written in come once each; they make room for the rest.
        if (m_statements.size() > 512)
            m_statements.removeIf(
                [](const auto &entry) { return entry.value().prepared.isEmpty(); });
        found = m_statements.insert(sql, Statement{numberedParameters(sql), {}, 0});
    }
    // This reference must not be used once forgetPrepared() has cleared the map, which is why that
    // call comes last. The lock timeout is settled before the lookup.
    Statement &statement = found.value();
    ++statement.uses;
    // prepare() also returns true when it declines, leaving the name empty, and the statement then
    // runs from its text. False means that the server refused the statement itself.
    if (statement.uses == 2 && !prepare(&statement, int(params.size()), error, sql))
        return false;
    // The failure is gathered locally, so that a first attempt that is made good by the second
    // leaves nothing in the caller's error.
    EngineError failure;
    bool ok = run(statement, params, rows, &failure, sql);
    if (!ok && !statement.prepared.isEmpty() && failure.description.contains(u"(SQLSTATE 0A000)")) {
        // Another desk changed a table under the prepared plan ("cached plan must not change
        // result type"): the statement goes unprepared from now on, at once outside a
        // transaction, and inside one the transaction runs again, like after a lost race.
        statement.prepared.clear();
        // Inside a transaction the failure has already spoilt everything up to the rollback, so a
        // second attempt here could only fail; the caller has to repeat the whole transaction.
        if (!inTransaction())
            ok = run(statement, params, rows, &failure, sql);
        else
            failure.kind = EngineError::Kind::Retry;
    }
    if (!ok) {
        setError(error, failure);
        return false;
    }
    // A table made, changed or dropped here may change what a prepared query returns.
    if (schemaChanging(statement.text))
        forgetPrepared();
    return true;
}

// Gives the statement a name on the server, up to 200 of them. A text that cannot be prepared, or
// a failed transaction, is passed over without an error.
bool PostgresEngine::prepare(Statement *statement, int params, EngineError *error,
                             const QString &sql)
{
    if (m_preparedCount >= 200 || !preparable(statement->text) ||
        PQtransactionStatus(m_connection.get()) == PQTRANS_INERROR)
        return true;
    // The count goes up before the server answers, so a refused name is not used again: if tw7 is
    // refused, the next statement becomes tw8.
    const QByteArray name = "tw" + QByteArray::number(++m_preparedCount);
    ++m_exchanges;
    // No parameter types are given, so the server infers them from where each $n stands, as it
    // does for a text sent by run().
    ResultPtr result(PQprepare(m_connection.get(), name.constData(), statement->text.constData(),
                               params, nullptr));
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        setError(error, errorOf(m_connection.get(), result.get(), sql));
        return false;
    }
    statement->prepared = name;
    return true;
}

void PostgresEngine::forgetPrepared()
{
    if (m_preparedCount == 0)
        return;
    // The server goes first. Clearing the map while the server still held tw1 would make the next
    // prepare ask for a name that exists. Once it has agreed, counting starts again at tw1.
    ResultPtr result(PQexec(m_connection.get(), "deallocate all"));
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        return; // kept: they stay valid, the server replans what a change touched
    m_statements.clear();
    m_preparedCount = 0;
}

// Sends one statement, by name if it has one and by text otherwise, and waits for the full answer.
// It neither looks into m_statements nor sets the lock timeout, which lets applyLockTimeout() use
// it.
bool PostgresEngine::run(const Statement &statement, const QList<Value> &params, Recordset *rows,
                         EngineError *error, const QString &sql)
{
    PGconn *connection = m_connection.get();
    std::vector<QByteArray> texts;
    std::vector<const char *> values;
    parameterTexts(params, &texts, &values);
    // Counted before sending, so an attempt that fails is an exchange as well.
    ++m_exchanges;
    // One statement a call: the extended protocol refuses a second one in the text.
    ResultPtr result(statement.prepared.isEmpty()
                         ? PQexecParams(connection, statement.text.constData(), int(params.size()),
                                        nullptr, values.data(), nullptr, nullptr, 0)
                         : PQexecPrepared(connection, statement.prepared.constData(),
                                          int(params.size()), values.data(), nullptr, nullptr, 0));
    // A null result, as when memory or the connection is gone, is treated like a fatal error.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        EngineError e = errorOf(connection, result.get(), sql);
        // From here on LockWait::waitedOut() is true, and the next applyLockTimeout() cuts the
        // wait to 1 millisecond until a new action begins.
        if (e.kind == EngineError::Kind::Busy)
            LockWait::markWaitedOut();
        setError(error, e);
        return false;
    }
    took(result.get(), rows);
    return true;
}

// Takes in one successful result, for run() and for each statement of executeAll(): a plain
// command updates the change count, a query replaces *rows.
void PostgresEngine::took(const pg_result *result, Recordset *rows)
{
    if (PQresultStatus(result) == PGRES_COMMAND_OK) {
        // PQcmdTuples gives an empty string for commands that count no rows, such as "set
        // lock_timeout", so the count of an earlier change survives them. A delete of three rows
        // gives "3".
        const char *changed = PQcmdTuples(const_cast<PGresult *>(result));
        if (changed && *changed)
            m_changes = std::strtoll(changed, nullptr, 10);
        return;
    }
    if (!rows)
        return;
    const int columns = PQnfields(result);
    QStringList names;
    std::vector<Oid> types(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        names.append(QString::fromUtf8(PQfname(result, c)));
        types[size_t(c)] = PQftype(result, c);
    }
    RecordsetBuilder builder(names);
    const int count = PQntuples(result);
    // Widened before multiplying: 2,000,000 rows of 1,200 columns make 2,400,000,000 cells, more
    // than an int holds.
    builder.reserve(qsizetype(count) * columns, 0);
    for (int r = 0; r < count; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Null has to be asked for first, as PQgetvalue returns an empty string for it, which
            // would read as an empty text or as 0.
            if (PQgetisnull(result, r, c)) {
                builder.addNull();
                continue;
            }
            const char *text = PQgetvalue(result, r, c);
            switch (types[size_t(c)]) {
            case int2Oid:
            case int4Oid:
            case int8Oid:
                builder.addInteger(std::strtoll(text, nullptr, 10));
                break;
            case boolOid:
                builder.addBoolean(text[0] == 't');
                break;
            default:
                builder.addText(text, PQgetlength(result, r, c));
            }
        }
        builder.endRow();
    }
    *rows = builder.finish();
}

// Sends the whole list before reading any answer, then reads the answers in the order of sending.
// What is sent for each statement is noted in prepared and preparing, because the reading loop
// must know how many answers to expect.
bool PostgresEngine::executeAll(const QList<Queued> &statements, Recordset *rows, int *failed,
                                EngineError *error)
{
    PGconn *connection = m_connection.get();
    *failed = 0;
    // One statement gains nothing from a pipeline, and a broken connection or failed transaction
    // is left to the plain loop, where execute() reports it.
    if (statements.size() < 2 || PQstatus(connection) != CONNECTION_OK ||
        PQtransactionStatus(connection) == PQTRANS_INERROR)
        return Engine::executeAll(statements, rows, failed, error);
    // Has to happen before pipeline mode begins, since libpq refuses the waiting calls that run()
    // makes while it is on.
    if (!applyLockTimeout(error))
        return false;
    if (!PQenterPipelineMode(connection))
        return Engine::executeAll(statements, rows, failed, error);
    // Each statement sent as it would be on its own: by the name the server prepared it under,
    // or its text, prepared among the others the second time it comes.
    std::vector<std::vector<QByteArray>> texts(size_t(statements.size()));
    std::vector<std::vector<const char *>> values(size_t(statements.size()));
    std::vector<QByteArray> sent(size_t(statements.size()));
    // prepared marks what was sent by name, preparing what also had its prepare sent in this batch
    // and so has one more answer to read.
    std::vector<bool> prepared(size_t(statements.size()), false);
    std::vector<bool> preparing(size_t(statements.size()), false);
    bool sending = true;
    for (qsizetype i = 0; i < statements.size() && sending; ++i) {
        const Queued &q = statements.at(i);
        parameterTexts(q.params, &texts[size_t(i)], &values[size_t(i)]);
        auto found = m_statements.find(q.sql);
        if (found == m_statements.end()) {
            // Making room drops unnamed entries only, so the reading loop still finds those
            // prepared in this batch by their text.
            if (m_statements.size() > 512)
                m_statements.removeIf(
                    [](const auto &entry) { return entry.value().prepared.isEmpty(); });
            found = m_statements.insert(q.sql, Statement{numberedParameters(q.sql), {}, 0});
        }
        Statement &statement = found.value();
        ++statement.uses;
        if (statement.prepared.isEmpty() && statement.uses >= 2 && m_preparedCount < 200 &&
            preparable(statement.text)) {
            // The name is used before the server has confirmed it. For a new text listed three
            // times, the first goes as text, the second sends the prepare for tw1 and then runs
            // it, and the third only runs it. If the prepare fails, the reading loop takes the
            // name away again.
            statement.prepared = "tw" + QByteArray::number(++m_preparedCount);
            preparing[size_t(i)] = true;
            sending = PQsendPrepare(connection, statement.prepared.constData(),
                                    statement.text.constData(), int(q.params.size()), nullptr);
        }
        prepared[size_t(i)] = !statement.prepared.isEmpty();
        sent[size_t(i)] = prepared[size_t(i)] ? statement.prepared : statement.text;
        // A prepare that could not be sent keeps sending false and stops the statement after it
        // from going out.
        sending =
            sending &&
            (prepared[size_t(i)]
                 ? PQsendQueryPrepared(connection, sent[size_t(i)].constData(),
                                       int(q.params.size()), values[size_t(i)].data(), nullptr,
                                       nullptr, 0)
                 : PQsendQueryParams(connection, sent[size_t(i)].constData(), int(q.params.size()),
                                     nullptr, values[size_t(i)].data(), nullptr, nullptr, 0));
    }
    // The sync marks the end of the batch and flushes it to the server, which also ends there its
    // skipping of statements after a failure.
    if (!sending || !PQpipelineSync(connection)) {
        // Only a connection gone fails to send: the data store connects afresh.
        EngineError lost = errorOf(connection, nullptr, statements.first().sql);
        lost.kind = EngineError::Kind::ConnectionLost;
        setError(error, lost);
        return false;
    }
    // The batch counts as one exchange, however many statements and prepares it holds.
    ++m_exchanges;
    // One result a statement (each followed by a null), then the sync's. After one fails, the
    // rest are aborted unrun.
    int failedAt = -1;
    EngineError failure;
    for (qsizetype i = 0; i < statements.size(); ++i) {
        if (preparing[size_t(i)]) {
            // A prepare's answer comes before that of the statement it was made for, so it is read
            // first.
            ResultPtr made(PQgetResult(connection));
            if (!made || PQresultStatus(made.get()) != PGRES_COMMAND_OK) {
                // Clears the name also when the prepare was only skipped after an earlier failure,
                // since the server does not know it in that case either. The number stays used.
                m_statements[statements.at(i).sql].prepared.clear();
                // What the server said of the statement, not that the rest was left unrun.
                if (failedAt < 0 && made && PQresultStatus(made.get()) != PGRES_PIPELINE_ABORTED) {
                    failedAt = int(i);
                    failure = errorOf(connection, made.get(), statements.at(i).sql);
                }
            }
            if (made) {
                // Reads the null that closes this answer. Left unread, it would be taken for the
                // statement's own result. When made itself is null, that null has already been
                // consumed.
                while (PGresult *end = PQgetResult(connection))
                    PQclear(end);
            }
        }
        ResultPtr result(PQgetResult(connection));
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            // Each query that succeeds replaces *rows, so the last one's rows remain, even if it
            // found none.
            took(result.get(), rows);
        } else if (failedAt < 0) {
            // Only the first failure is kept. If the second of three fails, the answers are
            // success, error and aborted: failedAt becomes 1 and the aborted third leaves it
            // alone.
            failedAt = int(i);
            failure = errorOf(connection, result.get(), statements.at(i).sql);
            // Another desk changed a table under the prepared plan: sent unprepared from now
            // on, the transaction run again.
            if (prepared[size_t(i)] && failure.description.contains(u"(SQLSTATE 0A000)")) {
                m_statements[statements.at(i).sql].prepared.clear();
                failure.kind = EngineError::Kind::Retry;
            }
        }
        if (result) {
            while (PGresult *end = PQgetResult(connection))
                PQclear(end);
        }
    }
    // The sync's answer has no null after it. It must be read before leaving pipeline mode, which
    // libpq refuses while results are still waiting.
    ResultPtr sync(PQgetResult(connection));
    PQexitPipelineMode(connection);
    if (failedAt >= 0) {
        if (failure.kind == EngineError::Kind::Busy)
            LockWait::markWaitedOut();
        *failed = failedAt;
        setError(error, failure);
        return false;
    }
    return true;
}

namespace {

// The rows as the server sends them, one result of one row at a time (libpq's single-row mode).
class PostgresCursor : public Cursor
{
public:
    // The connection is borrowed from the engine and is read from even in the destructor, so the
    // engine must outlive the cursor.
    explicit PostgresCursor(PGconn *connection) : m_connection(connection) {}
    ~PostgresCursor() override
    {
        // What is left of the answer is read and dropped, so that the connection takes the
        // next statement (a cancel would fail the transaction it may be in).
        if (!m_done) {
            // PQgetResult returns null only once the command is finished, so this loop reads
            // however many rows are left.
            while (PGresult *rest = PQgetResult(m_connection))
                PQclear(rest);
        }
    }
    // Reads the first answer ahead: a statement the server refuses is told at once.
    bool start(EngineError *error)
    {
        // The result is kept in m_first for next() to hand out, so the first row is not lost. A
        // query without rows answers at once with PGRES_TUPLES_OK and no rows, which still carries
        // the column names.
        m_first.reset(PQgetResult(m_connection));
        const ExecStatusType status = m_first ? PQresultStatus(m_first.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK) {
            setError(error, errorOf(m_connection, m_first.get(), m_sql));
            return false;
        }
        // The columns are known before the first row is read.
        for (int c = 0; c < PQnfields(m_first.get()); ++c) {
            m_names.append(QString::fromUtf8(PQfname(m_first.get(), c)));
            m_types.push_back(PQftype(m_first.get(), c));
        }
        return true;
    }
    bool next() override
    {
        if (m_done)
            return false;
        // The result read by start() is used up first. For two rows, the first call returns that
        // one, the second reads the other, and the third meets the closing PGRES_TUPLES_OK and
        // returns false.
        m_row.reset(m_first ? m_first.release() : PQgetResult(m_connection));
        const ExecStatusType status = m_row ? PQresultStatus(m_row.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_SINGLE_TUPLE)
            return true;
        // A failure can also come after rows were handed out, so a caller has to ask failed() once
        // next() returns false.
        if (status != PGRES_TUPLES_OK) {
            m_error = errorOf(m_connection, m_row.get(), m_sql);
            if (m_error.kind == EngineError::Kind::Busy)
                LockWait::markWaitedOut();
        }
        // With no current row, type() gives Null and the other readers follow it, instead of
        // repeating the last row.
        m_row.reset();
        // Reads on to the closing null now, so the connection is free for other statements even
        // while the cursor object still exists.
        while (PGresult *rest = PQgetResult(m_connection))
            PQclear(rest);
        m_done = true;
        return false;
    }
    Value::Type type(int column) const override
    {
        // Row 0 is the only one, as each result holds a single row. Before the first next() there
        // is none, and the column reads as Null.
        if (!m_row || PQgetisnull(m_row.get(), 0, column))
            return Value::Type::Null;
        switch (m_types[size_t(column)]) {
        case int2Oid:
        case int4Oid:
        case int8Oid:
            return Value::Type::Integer;
        case boolOid:
            return Value::Type::Boolean;
        default:
            return Value::Type::Text;
        }
    }
    Value value(int column) const override
    {
        // The empty string only stands in when there is no row; type() then says Null and it is
        // not read.
        const char *text = m_row ? PQgetvalue(m_row.get(), 0, column) : "";
        switch (type(column)) {
        case Value::Type::Null:
            return Value();
        case Value::Type::Integer:
            return Value::integer(std::strtoll(text, nullptr, 10));
        case Value::Type::Boolean:
            return Value(text[0] == 't');
        case Value::Type::Text:
            break;
        }
        return Value(textFromUtf8(text, PQgetlength(m_row.get(), 0, column)));
    }
    // Integers and texts go out as the bytes the server sent, already UTF-8 by the client_encoding
    // set in open(). Only booleans are reworded, from "t" and "f", and Null adds nothing.
    void appendText(int column, QByteArray *out) const override
    {
        const Value::Type kind = type(column);
        if (kind == Value::Type::Null)
            return;
        const char *text = PQgetvalue(m_row.get(), 0, column);
        if (kind == Value::Type::Boolean)
            out->append(text[0] == 't' ? "True" : "False");
        else
            out->append(text, PQgetlength(m_row.get(), 0, column));
    }

    // Set by query() before start(), which already needs it for its error.
    QString m_sql;

private:
    PGconn *m_connection;
    // Filled only between start() and the first next().
    ResultPtr m_first;
    ResultPtr m_row;
    std::vector<Oid> m_types;
    // True once the closing null has been read; nothing may be fetched after that, and the
    // destructor has nothing to drain.
    bool m_done = false;
};

} // namespace

std::unique_ptr<Cursor> PostgresEngine::query(const QString &sql, const QList<Value> &params,
                                              EngineError *error)
{
    PGconn *connection = m_connection.get();
    if (PQstatus(connection) != CONNECTION_OK) {
        setError(error, errorOf(connection, nullptr, sql));
        return nullptr;
    }
    if (PQtransactionStatus(connection) != PQTRANS_INERROR && !applyLockTimeout(error))
        return nullptr;
    std::vector<QByteArray> texts;
    std::vector<const char *> values;
    parameterTexts(params, &texts, &values);
    const QByteArray text = numberedParameters(sql);
    // Single-row mode can only be chosen right after sending and before the first result is
    // fetched; otherwise libpq would gather the whole answer in memory.
    if (!PQsendQueryParams(connection, text.constData(), int(params.size()), nullptr, values.data(),
                           nullptr, nullptr, 0) ||
        !PQsetSingleRowMode(connection)) {
        // The error is taken before draining, which could change the connection's message.
        setError(error, errorOf(connection, nullptr, sql));
        while (PGresult *rest = PQgetResult(connection))
            PQclear(rest);
        return nullptr;
    }
    auto cursor = std::make_unique<PostgresCursor>(connection);
    cursor->m_sql = sql;
    // Returning here destroys the cursor, and its destructor reads off what is left of the refused
    // statement's answer.
    if (!cursor->start(error))
        return nullptr;
    return cursor;
}

QString PostgresEngine::passwordVerifier(const QString &role, const QString &password)
{
    // The server's own choice of algorithm (scram-sha-256 unless it says otherwise).
    char *made = PQencryptPasswordConn(m_connection.get(), password.toUtf8().constData(),
                                       role.toUtf8().constData(), nullptr);
    if (!made)
        return QString();
    // Copied before PQfreemem, which must release it because libpq allocated it.
    const QString verifier = QString::fromUtf8(made);
    PQfreemem(made);
    return verifier;
}

bool PostgresEngine::inTransaction() const
{
    // Anything but idle counts: an open transaction, a failed one awaiting its rollback, a query
    // whose rows are still being read, and a broken connection, whose state is unknown.
    return PQtransactionStatus(m_connection.get()) != PQTRANS_IDLE;
}

void PostgresEngine::setLockTimeout(int seconds)
{
    // Kept in milliseconds: 5 becomes 5000, and a negative number becomes 0, the shortest wait.
    m_lockTimeoutMs = qMax(0, seconds) * 1000;
    // No error is passed, because a setting that fails here is tried again, and reported, by the
    // next statement.
    applyLockTimeout(nullptr);
}

bool PostgresEngine::readCatalog(Catalog *catalog, EngineError *error)
{
    *catalog = Catalog();
    // Put into most of the queries for %1, so that only the schema new objects would go to is
    // read.
    const QString inSchema = QStringLiteral("n.nspname = current_schema()");
    Recordset rows;
    if (!execute(QStringLiteral("select c.relname, c.relkind, c.oid from pg_class c join "
                                "pg_namespace n on n.oid = c.relnamespace where %1 and c.relkind "
                                "in ('r', 'p', 'v', 'm', 'f') order by c.relname")
                     .arg(inSchema),
                 {}, &rows, error))
        return false;
    // Runs parallel to catalog->tables: oids.at(t) belongs to tables[t], so both are appended
    // together. An oid is not among the integer types that took() knows; it arrives as text and
    // goes back as text, hence the ?::oid cast below.
    QList<QString> oids;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext()) {
        const QString kind = rows.field(1).toString();
        // Ordinary and partitioned tables count as tables; views, materialized views and foreign
        // tables are all listed under views.
        if (kind == QLatin1String("r") || kind == QLatin1String("p")) {
            catalog->tables.append({rows.field(0).toString(), {}, QString()});
            oids.append(rows.field(2).toString());
        } else {
            catalog->views.append(rows.field(0).toString());
        }
    }
    for (qsizetype t = 0; t < catalog->tables.size(); ++t) {
        Recordset columns;
        // The text is the same for each table, so from its second use execute() can prepare it and
        // only the oid changes. System columns have numbers below 1, and dropped columns keep
        // their entry, so both are filtered out.
        if (!execute(QStringLiteral(
                         "select a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
                         "exists (select 1 from pg_index i where i.indrelid = a.attrelid and "
                         "i.indisprimary and a.attnum = any (i.indkey)) from pg_attribute a where "
                         "a.attrelid = ?::oid and a.attnum > 0 and not a.attisdropped order by "
                         "a.attnum"),
                     {Value(oids.at(t))}, &columns, error))
            return false;
        for (columns.moveFirst(); !columns.isEof(); columns.moveNext())
            catalog->tables[t].columns.append(
                {columns.field(0).toString(), columns.field(1).toString(),
                 columns.field(2).toBool(), columns.field(3).toBool()});
    }
    // The ordinality keeps the columns in the order of the index and not of the table: an index on
    // (b, a) gives "b,a", split below into b and a. Primary keys are left out, as readCatalog()
    // notes those on the columns.
    if (!execute(QStringLiteral(
                     "select ic.relname, tc.relname, i.indisunique, (select string_agg(a.attname, "
                     "',' order by k.n) from unnest(i.indkey) with ordinality k(attnum, n) join "
                     "pg_attribute a on a.attrelid = i.indrelid and a.attnum = k.attnum), "
                     "i.indpred is not null from "
                     "pg_index i join pg_class ic on ic.oid = i.indexrelid join pg_class tc on "
                     "tc.oid = i.indrelid join pg_namespace n on n.oid = tc.relnamespace where %1 "
                     "and not i.indisprimary order by ic.relname")
                     .arg(inSchema),
                 {}, &rows, error))
        return false;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext())
        catalog->indexes.append({rows.field(0).toString(), rows.field(1).toString(),
                                 rows.field(3).toString().split(QLatin1Char(',')),
                                 rows.field(2).toBool(), rows.field(4).toBool()});
    // Code the server would run on our rows: triggers (not those behind a key), rules, and
    // functions kept in our schema, each with what it does.
    if (!execute(
            QStringLiteral(
                "select t.tgname, c.relname, t.tgtype::text || '|' || t.tgenabled::text || '|' "
                "|| case when t.tgdeferrable then '1' else '0' end || case when "
                "t.tginitdeferred then '1' else '0' end || '|' || p.proname::text || "
                "'|' || coalesce(t.tgoldtable::text, '') || '|' || "
                "coalesce(t.tgnewtable::text, '') || '|' || encode(t.tgargs, 'hex') || case when "
                "t.tgqual is "
                "null and cardinality(t.tgattr::int2[]) = 0 then '' else '|when' "
                "end from pg_trigger t "
                "join pg_class c on c.oid = t.tgrelid join pg_namespace n on n.oid "
                "= c.relnamespace join pg_proc p on p.oid = t.tgfoid where %1 and "
                "not t.tgisinternal union all select 'rule ' || r.rulename, "
                "r.tablename, r.definition from pg_rules r where r.schemaname = "
                "current_schema() order by 2, 1")
                .arg(inSchema),
            {}, &rows, error))
        return false;
    // The third field packs a trigger's properties between bars, its arguments in hex. One of type
    // 7, enabled as O, not deferrable, calling f without arguments, reads "7|O|00|f|||"; a
    // condition or a column list adds "|when". Rules share the list, their names starting with
    // "rule ".
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext())
        catalog->triggers.append(
            {rows.field(0).toString(), rows.field(1).toString(), rows.field(2).toString()});
    if (!execute(QStringLiteral("select p.proname, l.lanname || '|' || case when p.prosecdef then "
                                "'1' else '0' end || '|' || p.prosrc from pg_proc p join "
                                "pg_namespace n on n.oid = p.pronamespace join pg_language l on "
                                "l.oid = p.prolang where %1 order by 1, 2")
                     .arg(inSchema),
                 {}, &rows, error))
        return false;
    // The definition is the language, a 1 or 0 for running with its owner's rights, and the
    // source, as in "sql|0|select 1". Ordering by name and then definition keeps functions of one
    // name in a steady order.
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext())
        catalog->functions.append({rows.field(0).toString(), QString(), rows.field(1).toString()});
    // The checks of each table, by name.
    if (!execute(QStringLiteral("select c.relname, string_agg(k.conname, ',' order by k.conname) "
                                "from pg_constraint k join pg_class c on c.oid = k.conrelid join "
                                "pg_namespace n on n.oid = c.relnamespace where %1 and k.contype = "
                                "'c' group by c.relname")
                     .arg(inSchema),
                 {}, &rows, error))
        return false;
    // A table without checks has no row here and keeps its empty definition. The others get their
    // names sorted and joined, such as "a_check,b_check".
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext()) {
        for (Catalog::Table &table : catalog->tables) {
            if (table.name == rows.field(0).toString())
                table.definition = rows.field(1).toString();
        }
    }
    return true;
}
