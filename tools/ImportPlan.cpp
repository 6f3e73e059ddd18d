/*
 * Turns the raw tables read from an Access file into rows for a new database, and then inserts
 * them. planImport touches no database: it looks up each table of the schema's first version in
 * the file, and planTable matches the columns and passes the stored values through convert. What
 * does not fit is named in leftOut and the rest goes on, while a set failure means that nothing
 * should be written. writeImport takes such a plan after the caller has looked at both, and hashes
 * the passwords only then.
 */
#include "ImportPlan.h"

#include "JetValue.h"

#include "data/base/Password.h"
#include "data/base/Text.h"
#include "data/engine/Engine.h"
#include "data/schema/Schema.h"

#include <QHash>

#include <optional>

namespace {

using Schema::Kind;

// A primary key of another kind, such as text, does not count here, so planTable looks for
// duplicates among 16-bit keys only.
bool isKey(const Schema::Column &column)
{
    return column.kind == Kind::Int16 && column.primaryKey;
}

bool isNumberType(int type)
{
    return type == Jet::Byte || type == Jet::Integer || type == Jet::LongInteger;
}

bool isTextType(int type)
{
    return type == Jet::Text || type == Jet::Memo;
}

// Whether a column of the old type can fill a column of this kind at all.
bool converts(Kind kind, int type)
{
    // There is no default: a kind that is not convertible leaves the switch by break and is
    // refused below.
    switch (kind) {
    case Kind::Int16:
        return isNumberType(type);
    case Kind::Text:
    case Kind::OptionalText:
    case Kind::PasswordHash:
        // Numbers may fill text columns, and passwords too: convert writes them out in digits, so
        // 1001 becomes "1001".
        return isTextType(type) || isNumberType(type);
    case Kind::Boolean:
        return type == Jet::Boolean || isNumberType(type);
    case Kind::DateText:
        return type == Jet::DateTime || isTextType(type);
    case Kind::Serial:
    case Kind::OptionalDate:
    case Kind::Number:
    case Kind::OptionalNumber:
    case Kind::OptionalInt16:
    case Kind::Date:
    case Kind::Time:
    case Kind::OptionalTime:
        break; // no table of the old files has them
    }
    return false;
}

// One stored value as the new column holds it, or why it cannot be.
std::optional<Value> convert(Kind kind, int type, const std::optional<QByteArray> &stored,
                             QString *why)
{
    // NULL is settled before the type is looked at. Only OptionalText takes it over; for the other
    // kinds it is a problem that costs the whole row. An empty text is not NULL and goes on to the
    // text branch.
    if (!stored) {
        if (kind == Kind::OptionalText)
            return Value();
        *why = QStringLiteral("为空");
        return std::nullopt;
    }
    // From here the old type picks the branch, and the kind matters only among numbers. This
    // relies on converts having accepted the pair: a Jet::Boolean reaches this point only for a
    // Boolean column, a DateTime only for a DateText one.
    if (type == Jet::Boolean) {
        if (stored->size() != 1) {
            *why = QStringLiteral("无法读取");
            return std::nullopt;
        }
        return Value(stored->at(0) != 0);
    }
    if (isNumberType(type)) {
        const std::optional<qint64> number = Jet::integer(*stored);
        if (!number) {
            *why = QStringLiteral("无法读取");
            return std::nullopt;
        }
        if (kind == Kind::Boolean)
            return Value(*number != 0);
        if (kind == Kind::Int16) {
            // The range has to be checked before the cast, which would otherwise wrap: 40000 would
            // be stored as -25536 and could pass for another row's key.
            if (*number < -32768 || *number > 32767) {
                *why = QStringLiteral("%1 超出 -32768..32767").arg(*number);
                return std::nullopt;
            }
            return Value(qint16(*number));
        }
        // The kinds left for a number are the text ones, so its digits become the text.
        return Value(QString::number(*number));
    }
    if (type == Jet::DateTime) {
        const std::optional<double> days = Jet::real(*stored);
        const std::optional<Jet::Moment> moment =
            days ? Jet::moment(*days) : std::optional<Jet::Moment>();
        // Bytes that are no number and a number that is no moment both end here, with the same
        // message.
        if (!moment) {
            *why = QStringLiteral("不是有效的日期");
            return std::nullopt;
        }
        // The time of day has no place in the program: a move-in writes the date alone.
        return Value(shortDateText(moment->date));
    }
    // Text and Memo are what is left. A DateText column filled from them keeps the wording it had,
    // unlike a DateTime, which is rewritten as a short date.
    const std::optional<QString> text = Jet::text(*stored);
    if (!text) {
        *why = QStringLiteral("不是有效的文本");
        return std::nullopt;
    }
    return Value(*text);
}

// Letter case is ignored, and the first table that matches wins. The pointer points into file, so
// it is good only while file lives and its list is unchanged.
const SourceTable *findTable(const SourceFile &file, const QString &name)
{
    for (const SourceTable &table : file.tables) {
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

int findColumn(const SourceTable &table, const QString &name)
{
    for (int i = 0; i < table.columns.size(); ++i) {
        if (table.columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Fills one table of ours from the old table of that name.
void planTable(const Schema::Table &schema, const SourceTable &source, ImportPlan *plan)
{
    // The caller must have appended this table's entry just before the call, because the rows go
    // to whichever entry is last.
    ImportTable &result = plan->tables.last();
    struct Source
    {
        Kind kind;
        bool key;
        int index; // in the old table, -1 when there is none to use
    };
    QList<Source> sources;
    bool complete = true; // whether every column that needs a value has a source
    // Builds one Source for each schema column, in schema order, so that position c means the same
    // column in sources, columnNames and a finished row.
    for (const Schema::Column &column : schema.columns) {
        int index = findColumn(source, column.name);
        if (index < 0) {
            plan->leftOut.append(QStringLiteral("缺少列 %1.%2").arg(schema.name, column.name));
        } else if (!converts(column.kind, source.columns.at(index).type)) {
            plan->leftOut.append(
                QStringLiteral("列 %1.%2 的类型是%3,无法转换")
                    .arg(schema.name, column.name, Jet::typeName(source.columns.at(index).type)));
            // A column of the wrong type is treated like a missing one from here on, but has been
            // named with its own reason.
            index = -1;
        }
        // A nullable column without a source becomes NULL in each row. One that needs a value
        // makes the whole table impossible to fill, yet the loop runs on so that every missing
        // column is named.
        if (index < 0 && !column.nullable())
            complete = false;
        sources.append({column.kind, isKey(column), index});
    }
    const QStringList columnNames = schema.columnNames();
    for (const SourceColumn &column : source.columns) {
        if (!columnNames.contains(column.name, Qt::CaseInsensitive))
            plan->leftOut.append(QStringLiteral("列 %1.%2 在新数据库中没有位置,其内容未导入")
                                     .arg(schema.name, column.name));
    }
    // The table stays in the plan with no rows; the number of rows lost is reported only if there
    // were some.
    if (!complete) {
        if (!source.rows.empty())
            plan->leftOut.append(QStringLiteral("%1 的 %2 行因缺少上述列都未导入")
                                     .arg(schema.name)
                                     .arg(source.rows.size()));
        return;
    }

    // The first column names a row in messages: its key, or for a user the name.
    constexpr int keyColumn = 0;
    QHash<qint64, int> keyRows; // key -> the row (1-based) that has it
    int rowNumber = 0;
    for (const SourceRow &stored : source.rows) {
        ++rowNumber;
        QList<Value> row;
        QString problem;
        for (int c = 0; c < sources.size(); ++c) {
            const Source &from = sources.at(c);
            if (from.index < 0) {
                row.append(Value());
                continue;
            }
            QString why;
            const std::optional<Value> value =
                convert(from.kind, source.columns.at(from.index).type, stored.at(from.index), &why);
            // A value that fails is replaced by NULL and the loop goes on, which keeps the row's
            // positions aligned and lets the key still be read for the message. Only the first
            // problem of a row is reported.
            if (!value) {
                if (problem.isEmpty())
                    problem = QStringLiteral("%1 %2").arg(columnNames.at(c), why);
                row.append(Value());
                continue;
            }
            if (from.key && problem.isEmpty()) {
                // The row numbers in keyRows are those of rows already taken. If row 3 with key 5
                // was left out for an empty name, row 7 with key 5 is accepted; a row 9 with key 5
                // is then reported as repeating row 7.
                const auto seen = keyRows.constFind(value->toInt());
                if (seen != keyRows.constEnd())
                    problem = QStringLiteral("%1 与第 %2 行重复").arg(columnNames.at(c)).arg(*seen);
            }
            row.append(*value);
        }
        if (!problem.isEmpty()) {
            const Value &key = row.at(keyColumn);
            const QString name =
                key.isNull()
                    ? QString()
                    : QStringLiteral(" (%1 %2)").arg(columnNames.at(keyColumn), key.toString());
            // The name and the problem are filled in by one arg call, because both can hold stored
            // text: with chained calls, a user named "%4" would have the problem put into the
            // name.
            plan->leftOut.append(QStringLiteral("%1 第 %2 行%3: %4")
                                     .arg(schema.name)
                                     .arg(rowNumber)
                                     .arg(name, problem));
            continue;
        }
        // Entered only now that the row is known to be kept.
        if (sources.at(keyColumn).key)
            keyRows.insert(row.at(keyColumn).toInt(), rowNumber);
        result.rows.push_back(row);
    }
}

} // namespace

ImportPlan planImport(const SourceFile &file)
{
    ImportPlan plan;
    bool anyOfOurs = false;
    for (const Schema::Table &schema : Schema::tablesAt(accessVersion)) {
        // The entry is added before the source is looked for, so the plan lists every table in
        // schema order even when the file lacks one, and planTable finds its entry last.
        plan.tables.append({schema.name, schema.columnNames(), {}});
        const SourceTable *source = findTable(file, schema.name);
        if (!source) {
            plan.leftOut.append(QStringLiteral("缺少表 %1").arg(schema.name));
            continue;
        }
        anyOfOurs = true;
        if (!source->unreadable.isEmpty()) {
            // The reason is set in brackets inside a sentence, so its own closing full stops are
            // taken off.
            QString why = source->unreadable;
            while (why.endsWith(u'。'))
                why.chop(1);
            plan.leftOut.append(QStringLiteral("表 %1 无法读取(%2),其 %3 行都未导入")
                                    .arg(schema.name, why, QString::number(source->storedRows)));
            continue;
        }
        // An unreadable table is left out and the import goes on, but a count that disagrees with
        // the file's own ends it: 200 rows recorded and 180 read would otherwise lose 20 without a
        // name for them.
        if (!source->withRows || source->rows.size() != source->storedRows) {
            plan.failure = QStringLiteral("表 %1 记有 %2 行,读到的却是 %3 行,文件可能已损坏。")
                               .arg(schema.name)
                               .arg(source->storedRows)
                               .arg(source->rows.size());
            return plan;
        }
        planTable(schema, *source, &plan);
    }
    for (const SourceTable &table : file.tables) {
        if (!Schema::table(table.name, accessVersion))
            plan.leftOut.append(QStringLiteral("表 %1 不属于 Tarnwick,未导入(%2 行)")
                                    .arg(table.name, QString::number(table.storedRows)));
    }
    // Asked first, since a file with none of our tables also leaves the last one empty and would
    // get the less helpful message. The last table in schema order is taken to be the users' one.
    if (!anyOfOurs)
        plan.failure =
            QStringLiteral("文件中没有 Tarnwick 的表(房间类型、房间信息、学生信息、Users)。");
    else if (plan.tables.last().rows.empty())
        plan.failure = QStringLiteral("导入后没有任何用户,没有人能登录。");
    return plan;
}

bool writeImport(Engine &db, const ImportPlan &plan, EngineError *error)
{
    for (const ImportTable &table : plan.tables) {
        const Schema::Table *schema = Schema::table(table.name, accessVersion);
        QStringList quoted, marks;
        // The position of the password column, or -1 for a table without one. Quoted names, marks
        // and row values share one order, so it also serves as the index into each row.
        int password = -1;
        for (const QString &column : table.columns) {
            if (schema && schema->column(column) &&
                schema->column(column)->kind == Kind::PasswordHash)
                password = int(quoted.size());
            quoted.append(quoteIdentifier(column));
            marks.append(QStringLiteral("?"));
        }
        const QString sql =
            QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(quoteIdentifier(table.name), quoted.join(u','), marks.join(u','));
        // Each row is copied because the plan is const: the hash replaces the password in the
        // copy, and the plan keeps the old text. The first insert that fails ends the writing,
        // with the reason in error.
        for (QList<Value> row : table.rows) {
            if (password >= 0)
                row[password] = Value(hashPassword(row.at(password).toString()));
            if (!db.execute(sql, row, nullptr, error))
                return false;
        }
    }
    return true;
}
