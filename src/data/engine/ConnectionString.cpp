/*
 * Writes a database location into a connection string and reads single values back out of one, the
 * reader undoing the quoting that the writer applies.
 */
#include "data/engine/ConnectionString.h"

namespace ConnectionString {

namespace {

// A single quote matters only in first place, where value() would take it for an opening quote:
// it's.mdb stays bare, while a;b.mdb is quoted. The empty check must come before front() and
// back(), which need a character.
bool needsQuotes(const QString &value)
{
    return value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('"')) ||
           value.startsWith(QLatin1Char('\'')) ||
           (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
}

QString quoted(const QString &value)
{
    if (!needsQuotes(value))
        return value;
    QString text = value;
    // Doubling comes before the outer quotes are added, or those would be doubled too: a"b becomes
    // "a""b".
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QString forLocation(const QString &location)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + quoted(location) +
           QStringLiteral(";Persist Security Info=False");
}

QString value(const QString &connectionString, const QString &key)
{
    const QString &s = connectionString;
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype eq = s.indexOf(QLatin1Char('='), i);
        if (eq < 0)
            break;
        const QString name = s.mid(i, eq - i).trimmed();
        qsizetype p = eq + 1;
        while (p < s.size() && s.at(p) == QLatin1Char(' '))
            ++p;
        QString text;
        if (p < s.size() && (s.at(p) == QLatin1Char('"') || s.at(p) == QLatin1Char('\''))) {
            // Quoted: a doubled quote stands for one; the value ends at the lone closing one.
            const QChar quote = s.at(p++);
            while (p < s.size()) {
                if (s.at(p) == quote) {
                    if (p + 1 < s.size() && s.at(p + 1) == quote) {
                        text += quote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                text += s.at(p++);
            }
            // Anything between the closing quote and the next semicolon is skipped, so the next
            // key starts cleanly.
            const qsizetype end = s.indexOf(QLatin1Char(';'), p);
            i = end < 0 ? s.size() : end + 1;
        } else {
            const qsizetype end = s.indexOf(QLatin1Char(';'), eq + 1);
            text = s.mid(eq + 1, (end < 0 ? s.size() : end) - eq - 1);
            i = end < 0 ? s.size() : end + 1;
        }
        // The first match wins when a key is repeated.
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return text;
    }
    return QString();
}

} // namespace ConnectionString
