#include "ImportPlan.h"

#include "JetValue.h"

#include "common/Password.h"
#include "common/Text.h"
#include "data/Schema.h"
#include "data/SqliteHandle.h"

#include <sqlite3.h>

#include <QHash>

#include <optional>

namespace {

enum class Kind {
    Key,          // a 16-bit number, once in the table
    Number,       // a 16-bit number
    Text,         // text that must be there
    OptionalText, // text or NULL
    Boolean,
    Date,     // the move-in date, kept as the text a move-in writes
    Password, // text, stored as its hash
};

struct Target
{
    const char *table;
    const char *column;
    Kind kind;
};

const Target targets[] = {
    {"房间类型", "类型编号", Kind::Key},      {"房间类型", "类型名称", Kind::Text},
    {"房间类型", "限住人数", Kind::Number},   {"房间信息", "房间编号", Kind::Key},
    {"房间信息", "房间类型", Kind::Number},   {"房间信息", "可否入住", Kind::Boolean},
    {"房间信息", "使用性别", Kind::Text},     {"学生信息", "学号", Kind::Key},
    {"学生信息", "姓名", Kind::Text},         {"学生信息", "性别", Kind::Text},
    {"学生信息", "房间编号", Kind::Number},   {"学生信息", "年龄", Kind::Number},
    {"学生信息", "电话", Kind::OptionalText}, {"学生信息", "班级", Kind::OptionalText},
    {"学生信息", "日期", Kind::Date},         {"Users", "Name", Kind::Text},
    {"Users", "Password", Kind::Password},
};

std::optional<Kind> kindOf(const QString &table, const QString &column)
{
    for (const Target &target : targets) {
        if (table == QString::fromUtf8(target.table) && column == QString::fromUtf8(target.column))
            return target.kind;
    }
    return std::nullopt;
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
    switch (kind) {
    case Kind::Key:
    case Kind::Number:
        return isNumberType(type);
    case Kind::Text:
    case Kind::OptionalText:
    case Kind::Password:
        return isTextType(type) || isNumberType(type);
    case Kind::Boolean:
        return type == Jet::Boolean || isNumberType(type);
    case Kind::Date:
        return type == Jet::DateTime || isTextType(type);
    }
    return false;
}

// One stored value as the new column holds it, or why it cannot be.
std::optional<Value> convert(Kind kind, int type, const std::optional<QByteArray> &stored,
                             QString *why)
{
    if (!stored) {
        if (kind == Kind::OptionalText)
            return Value();
        *why = QStringLiteral("为空");
        return std::nullopt;
    }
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
        if (kind == Kind::Key || kind == Kind::Number) {
            if (*number < -32768 || *number > 32767) {
                *why = QStringLiteral("%1 超出 -32768..32767").arg(*number);
                return std::nullopt;
            }
            return Value(qint16(*number));
        }
        return Value(QString::number(*number));
    }
    if (type == Jet::DateTime) {
        const std::optional<double> days = Jet::real(*stored);
        const std::optional<Jet::Moment> moment =
            days ? Jet::moment(*days) : std::optional<Jet::Moment>();
        if (!moment) {
            *why = QStringLiteral("不是有效的日期");
            return std::nullopt;
        }
        // The time of day has no place in the program: a move-in writes the date alone.
        return Value(shortDateText(moment->date));
    }
    const std::optional<QString> text = Jet::text(*stored);
    if (!text) {
        *why = QStringLiteral("不是有效的文本");
        return std::nullopt;
    }
    return Value(*text);
}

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
    ImportTable &result = plan->tables.last();
    struct Source
    {
        Kind kind;
        int index; // in the old table, -1 when there is none to use
    };
    QList<Source> sources;
    bool complete = true; // whether every column that needs a value has a source
    for (const QString &column : schema.columns) {
        const Kind kind = kindOf(schema.name, column).value_or(Kind::Text);
        int index = findColumn(source, column);
        if (index < 0) {
            plan->leftOut.append(QStringLiteral("缺少列 %1.%2").arg(schema.name, column));
        } else if (!converts(kind, source.columns.at(index).type)) {
            plan->leftOut.append(
                QStringLiteral("列 %1.%2 的类型是%3,无法转换")
                    .arg(schema.name, column, Jet::typeName(source.columns.at(index).type)));
            index = -1;
        }
        if (index < 0 && kind != Kind::OptionalText)
            complete = false;
        sources.append({kind, index});
    }
    for (const SourceColumn &column : source.columns) {
        if (!schema.columns.contains(column.name, Qt::CaseInsensitive))
            plan->leftOut.append(QStringLiteral("列 %1.%2 在新数据库中没有位置,其内容未导入")
                                     .arg(schema.name, column.name));
    }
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
            if (!value) {
                if (problem.isEmpty())
                    problem = QStringLiteral("%1 %2").arg(schema.columns.at(c), why);
                row.append(Value());
                continue;
            }
            if (from.kind == Kind::Key && problem.isEmpty()) {
                const auto seen = keyRows.constFind(value->toInt());
                if (seen != keyRows.constEnd())
                    problem =
                        QStringLiteral("%1 与第 %2 行重复").arg(schema.columns.at(c)).arg(*seen);
            }
            row.append(*value);
        }
        if (!problem.isEmpty()) {
            const Value &key = row.at(keyColumn);
            const QString name =
                key.isNull()
                    ? QString()
                    : QStringLiteral(" (%1 %2)").arg(schema.columns.at(keyColumn), key.toString());
            plan->leftOut.append(QStringLiteral("%1 第 %2 行%3: %4")
                                     .arg(schema.name)
                                     .arg(rowNumber)
                                     .arg(name, problem));
            continue;
        }
        if (sources.at(keyColumn).kind == Kind::Key)
            keyRows.insert(row.at(keyColumn).toInt(), rowNumber);
        result.rows.push_back(row);
    }
}

} // namespace

ImportPlan planImport(const SourceFile &file)
{
    ImportPlan plan;
    bool anyOfOurs = false;
    for (const Schema::Table &schema : Schema::tables()) {
        plan.tables.append({schema.name, schema.columns, {}});
        const SourceTable *source = findTable(file, schema.name);
        if (!source) {
            plan.leftOut.append(QStringLiteral("缺少表 %1").arg(schema.name));
            continue;
        }
        anyOfOurs = true;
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
        bool ours = false;
        for (const Schema::Table &schema : Schema::tables())
            ours = ours || table.name.compare(schema.name, Qt::CaseInsensitive) == 0;
        if (!ours)
            plan.leftOut.append(QStringLiteral("表 %1 不属于 Tarnwick,未导入(%2 行)")
                                    .arg(table.name, QString::number(table.storedRows)));
    }
    if (!anyOfOurs)
        plan.failure =
            QStringLiteral("文件中没有 Tarnwick 的表(房间类型、房间信息、学生信息、Users)。");
    else if (plan.tables.last().rows.empty())
        plan.failure = QStringLiteral("导入后没有任何用户,没有人能登录。");
    return plan;
}

bool writeImport(sqlite3 *db, const ImportPlan &plan, EngineError *error)
{
    for (const ImportTable &table : plan.tables) {
        QStringList quoted, marks;
        for (const QString &column : table.columns) {
            quoted.append(sqlite::quoteIdentifier(column));
            marks.append(QStringLiteral("?"));
        }
        const QString sql =
            QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(sqlite::quoteIdentifier(table.name), quoted.join(u','), marks.join(u','));
        const int password = table.name == QLatin1String("Users")
                                 ? int(table.columns.indexOf(QStringLiteral("Password")))
                                 : -1;
        sqlite3_stmt *stmt = sqlite::prepare(db, sql, error);
        if (!stmt)
            return false;
        for (QList<Value> row : table.rows) {
            if (password >= 0)
                row[password] = Value(hashPassword(row.at(password).toString()));
            const bool ok = sqlite::bind(stmt, row, error);
            if (!ok || sqlite3_step(stmt) != SQLITE_DONE) {
                if (ok)
                    *error = sqlite::lastError(db);
                sqlite3_finalize(stmt);
                return false;
            }
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
    }
    return true;
}

QStringList ImportColumns::all()
{
    QStringList result;
    for (const Target &target : targets)
        result.append(QString::fromUtf8(target.table) + u'.' + QString::fromUtf8(target.column));
    return result;
}
