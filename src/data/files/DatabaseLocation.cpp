#include "data/files/DatabaseLocation.h"

#include "data/engine/PostgresModule.h"
#include "data/engine/SqliteEngine.h"

#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

namespace DatabaseLocation {

namespace {

QString &commandLineLocation()
{
    static QString location;
    return location;
}

// The words libpq takes in a connection string.
const QStringList &libpqKeywords()
{
    static const QStringList keywords =
        QStringLiteral(
            "host hostaddr port dbname user password passfile channel_binding connect_timeout "
            "client_encoding options application_name fallback_application_name keepalives "
            "keepalives_idle keepalives_interval keepalives_count tcp_user_timeout replication "
            "gssencmode sslmode requiressl sslcompression sslcert sslkey sslpassword sslrootcert "
            "sslcrl sslcrldir sslsni requirepeer ssl_min_protocol_version ssl_max_protocol_version "
            "krbsrvname gsslib service target_session_attrs")
            .split(QLatin1Char(' '));
    return keywords;
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isUri(const QString &location)
{
    return location.startsWith(QLatin1String("postgresql://")) ||
           location.startsWith(QLatin1String("postgres://"));
}

// A password in a URI: "postgresql://user:PASSWORD@host/db", or "?password=..." among the
// parameters. The URI is read as written, not through a URL parser: a host may be a
// socket's folder written as "%2Fpath", which is no host name.
const QRegularExpression &uriPassword()
{
    static const QRegularExpression password(
        QStringLiteral("^(postgres(?:ql)?://[^@/?#]*?:)([^@/?#]*)@"));
    return password;
}

const QRegularExpression &uriPasswordParameter()
{
    static const QRegularExpression password(QStringLiteral("([?&]password=)([^&#]*)"),
                                             QRegularExpression::CaseInsensitiveOption);
    return password;
}

// The keywords of a "key=value key=value" connection string.
QStringList conninfoKeys(const QString &location)
{
    static const QRegularExpression pair(QStringLiteral("(?:^|\\s)([A-Za-z_]+)\\s*="));
    QStringList keys;
    for (const QRegularExpressionMatch &match : pair.globalMatch(location))
        keys.append(match.captured(1).toLower());
    return keys;
}

} // namespace

bool isServer(const QString &location)
{
    const QString text = location.trimmed();
    if (isUri(text))
        return true;
    // "keyword = ...", the keyword one of libpq's. Read by hand: every start asks this, and a
    // pattern would load the regular-expression engine for it.
    qsizetype end = 0;
    while (end < text.size() && (isAsciiLetter(text.at(end)) || text.at(end) == QLatin1Char('_')))
        ++end;
    qsizetype equals = end;
    while (equals < text.size() && text.at(equals).isSpace())
        ++equals;
    return end > 0 && equals < text.size() && text.at(equals) == QLatin1Char('=') &&
           libpqKeywords().contains(text.left(end).toLower());
}

QString problem(const QString &location)
{
    if (!isServer(location))
        return QString();
    bool password = false;
    const QString text = location.trimmed();
    if (isUri(text)) {
        password =
            uriPassword().match(text).hasMatch() || uriPasswordParameter().match(text).hasMatch();
    } else {
        password = conninfoKeys(text).contains(QStringLiteral("password"));
    }
    if (password)
        return QStringLiteral("数据库位置中不能写口令:请把服务器的口令放在 ~/.pgpass(或 "
                              "PGPASSFILE 所指的文件)中,或用 pg_service.conf 中的服务。");
    return QString();
}

QString displayed(const QString &location)
{
    if (!isServer(location))
        return location;
    const QString text = location.trimmed();
    if (isUri(text)) {
        QString masked = text;
        masked.replace(uriPassword(), QStringLiteral("\\1***@"));
        masked.replace(uriPasswordParameter(), QStringLiteral("\\1***"));
        return masked;
    }
    static const QRegularExpression password(
        QStringLiteral("(password\\s*=\\s*)('(?:[^'\\\\]|\\\\.)*'|\\S*)"),
        QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    masked.replace(password, QStringLiteral("\\1***"));
    return masked;
}

std::shared_ptr<Engine> open(const QString &location, EngineError *error)
{
    const QString why = problem(location);
    if (!why.isEmpty()) {
        *error = EngineError(1, why, EngineError::Kind::CantOpen);
        return nullptr;
    }
    if (isServer(location))
        return PostgresModule::open(location, error);
    return SqliteEngine::open(location, SqliteEngine::Mode::ReadWrite, error);
}

QString configured()
{
    if (!commandLineLocation().isEmpty())
        return commandLineLocation();
    const QString environment = qEnvironmentVariable("TARNWICK_DATABASE");
    if (!environment.isEmpty())
        return environment;
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                             QStringLiteral("Tarnwick"), QStringLiteral("Tarnwick"));
    return settings.value(QStringLiteral("database")).toString();
}

void setFromCommandLine(const QString &location)
{
    commandLineLocation() = location;
}

} // namespace DatabaseLocation
