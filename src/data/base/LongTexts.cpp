#include "data/base/LongTexts.h"

#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/schema/Schema.h"

namespace LongTexts {

namespace {

// Where a text is cut, without splitting a character outside the basic plane.
qsizetype cutAt(const QString &text, qsizetype most)
{
    return most > 0 && most < text.size() && text.at(most).isLowSurrogate() ? most - 1 : most;
}

} // namespace

QString forList(const QString &text)
{
    if (text.size() <= inList)
        return text;
    return text.left(cutAt(text, inList)) + QChar(0x2026);
}

QString forTooltip(const QString &text)
{
    if (text.size() <= inTooltip)
        return text;
    return text.left(cutAt(text, inTooltip)) +
           QStringLiteral("…\n(共 %1 个字符,只显示前 %2 个)").arg(text.size()).arg(inTooltip);
}

bool find(Engine &db, QStringList *found, EngineError *error)
{
    found->clear();
    int version = Schema::firstVersion;
    if (!Schema::storedVersion(db, &version, error))
        return false;
    for (const Schema::Table &table : Schema::tablesAt(version)) {
        const Schema::Column &key = table.keyColumn();
        // A key that is a text (a user's name) is named by its start.
        const QString keyName = quoteIdentifier(key.name);
        const bool numbered = key.kind == Schema::Kind::Int16 || key.kind == Schema::Kind::Serial;
        const QString keyShown =
            numbered ? keyName : QStringLiteral("substr(%1, 1, 20)").arg(keyName);
        for (const Schema::Column &column : table.columns) {
            if (column.kind == Schema::Kind::Int16 || column.kind == Schema::Kind::Boolean ||
                column.kind == Schema::Kind::PasswordHash || column.kind == Schema::Kind::Serial ||
                column.kind == Schema::Kind::OptionalDate ||
                column.kind == Schema::Kind::OptionalNumber)
                continue;
            const QString name = quoteIdentifier(column.name);
            Recordset rows;
            if (!db.execute(QStringLiteral("select %1, length(%2) from %3 where length(%2) > %4 "
                                           "order by %5")
                                .arg(keyShown, name, quoteIdentifier(table.name))
                                .arg(inTooltip)
                                .arg(keyName),
                            {}, &rows, error))
                return false;
            for (rows.moveFirst(); !rows.isEof(); rows.moveNext())
                found->append(QStringLiteral("%1 (%2 %3) 的 %4 有 %5 个字符,比窗口能显示的长:"
                                             "列表中只显示前 %6 个,提示中前 %7 个")
                                  .arg(table.name, key.name, rows.field(0).toString(), column.name,
                                       rows.field(1).toString())
                                  .arg(inList)
                                  .arg(inTooltip));
        }
    }
    return true;
}

} // namespace LongTexts
