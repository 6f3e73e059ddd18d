/*
 * Describes the database's tables once, as data, and derives the rest from that: the statements
 * that create or upgrade a database, and the checks of an existing one. allTables lists the tables
 * and columns with the version that brought them, and tablesAt cuts that list down to one version.
 * validate reads the version and the catalog, compares the structure, and only then looks at
 * stored values; findValuesPastChecks and findDataProblems go further into the rows. The functions
 * that query return false when a statement fails, while what they find out about the database goes
 * into their lists.
 */
#include "Schema.h"

#include "Recordset.h"

namespace Schema {

namespace {

using Dialect = Engine::Dialect;

// compareTable holds these same names against the catalog's types, without regard to case, so a
// change here makes existing databases fail that comparison. Dates and password hashes are plain
// text on both engines.
QString columnType(Kind kind, Dialect dialect)
{
    const bool sqlite = dialect == Dialect::Sqlite;
    switch (kind) {
    case Kind::Int16:
        return sqlite ? QStringLiteral("INTEGER") : QStringLiteral("smallint");
    case Kind::Boolean:
        return sqlite ? QStringLiteral("BOOLEAN") : QStringLiteral("boolean");
    case Kind::Text:
    case Kind::OptionalText:
    case Kind::DateText:
    case Kind::PasswordHash:
        break;
    }
    return sqlite ? QStringLiteral("TEXT") : QStringLiteral("text");
}

// SQLite keeps any value in any column: the checks keep numbers 16-bit and flags 0 or 1.
// PostgreSQL's smallint and boolean need none.
QString sqliteCheck(const Column &column)
{
    // compareTable demands this text of a file, so a table without it is refused. The typeof part
    // is needed beside the range because 3.5 lies between the bounds too.
    if (column.kind == Kind::Int16)
        return QStringLiteral("CHECK (typeof(%1) = 'integer' AND %1 BETWEEN -32768 AND 32767)")
            .arg(column.name);
    if (column.kind == Kind::Boolean)
        return QStringLiteral("CHECK (%1 IN (0, 1))").arg(column.name);
    return QString();
}

// Text columns keep text only: without it SQLite would store bytes there. Files made before
// do without it, so it is not required of a file; where it stands, it spares the open a look
// at every row.
QString sqliteTextCheck(const Column &column)
{
    switch (column.kind) {
    case Kind::Text:
    case Kind::DateText:
    case Kind::PasswordHash:
        return QStringLiteral("CHECK (typeof(%1) = 'text')").arg(column.name);
    // A null has to pass here, which a test for 'text' alone would turn away.
    case Kind::OptionalText:
        return QStringLiteral("CHECK (typeof(%1) IN ('text', 'null'))").arg(column.name);
    case Kind::Int16:
    case Kind::Boolean:
        break;
    }
    return QString();
}

// The clauses stand in a fixed order: name, type, NOT NULL, PRIMARY KEY, checks. On SQLite a key
// such as 学号 becomes 学号 INTEGER NOT NULL PRIMARY KEY CHECK (typeof(学号) = 'integer' AND 学号 BETWEEN
// -32768 AND 32767). keptByItsChecks looks for exactly this text in a file, so even a changed
// space here sends existing files back to having their rows looked at.
QString definition(const Column &column, Dialect dialect)
{
    const bool sqlite = dialect == Dialect::Sqlite;
    QString text = (sqlite ? column.name : quoteIdentifier(column.name)) + QLatin1Char(' ') +
                   columnType(column.kind, dialect);
    if (!column.nullable())
        text += QStringLiteral(" NOT NULL");
    if (column.primaryKey)
        text += QStringLiteral(" PRIMARY KEY");
    if (sqlite && !sqliteCheck(column).isEmpty())
        text += QLatin1Char(' ') + sqliteCheck(column);
    if (sqlite && !sqliteTextCheck(column).isEmpty())
        text += QLatin1Char(' ') + sqliteTextCheck(column);
    return text;
}

// For finding a check in a table's definition however it was spaced, quoted or cased.
QString normalized(const QString &sql)
{
    QString result;
    result.reserve(sql.size());
    for (const QChar c : sql) {
        // Both sides of a comparison must pass through here: CHECK ("A" IN (0, 1)) and check(a
        // in(0,1)) both become check(ain(0,1)).
        if (!c.isSpace() && c != QLatin1Char('"'))
            result.append(c.toLower());
    }
    return result;
}

// A condition true for a stored value that its column's kind does not allow (SQLite only:
// elsewhere the column types allow nothing else). Written with comparisons rather than
// typeof(), which makes the pass over a full register of 32,767 students twice as fast: text
// and blobs sort after every number, blobs after every text, and a fraction differs from its
// integer part.
QString misfit(const Column &column)
{
    const QString c = quoteIdentifier(column.name);
    switch (column.kind) {
    case Kind::Int16:
        // For 3.5 the range holds but the cast gives 3, so the value is reported; for 'abc' the
        // range already fails, as text sorts above 32767. A null makes the whole condition null,
        // which a where clause does not count.
        return QStringLiteral("not (%1 between -32768 and 32767 and %1 = cast(%1 as integer))")
            .arg(c);
    case Kind::Boolean:
        return QStringLiteral("%1 not in (0, 1)").arg(c);
    case Kind::Text:
    case Kind::OptionalText:
    case Kind::DateText:
    case Kind::PasswordHash:
        break;
    }
    // Every blob is at least the empty blob and no text is, so this finds just the blobs. Numbers
    // need no test, because the affinity of a TEXT column turned them into text when they were
    // stored.
    return QStringLiteral("%1 >= x''").arg(c);
}

QString misfitText(Kind kind)
{
    switch (kind) {
    case Kind::Int16:
        return QStringLiteral("不是 16 位整数");
    case Kind::Boolean:
        return QStringLiteral("不是是/否值");
    case Kind::OptionalText:
    case Kind::Text:
    case Kind::DateText:
    case Kind::PasswordHash:
        break;
    }
    return QStringLiteral("不是文本");
}

// The pointer leads into the catalog passed in and is good only as long as that is; null means
// that there is no such table.
const Catalog::Table *findTable(const Catalog &catalog, const QString &name)
{
    for (const Catalog::Table &table : catalog.tables) {
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

const Catalog::Column *findColumn(const Catalog::Table &table, const QString &name)
{
    for (const Catalog::Column &column : table.columns) {
        if (column.name.compare(name, Qt::CaseInsensitive) == 0)
            return &column;
    }
    return nullptr;
}

// Differences in a described column go into refusals, one entry a column with all of them joined;
// columns that the description does not know are only notes. For a missing column nothing else is
// compared.
void compareTable(const Table &described, const Catalog::Table &found, Dialect dialect,
                  Findings *findings)
{
    const QString definitionText = normalized(found.definition);
    for (const Column &column : described.columns) {
        const Catalog::Column *present = findColumn(found, column.name);
        if (!present) {
            findings->refusals.append(
                QStringLiteral("缺少列 %1.%2").arg(described.name, column.name));
            continue;
        }
        QStringList wrong;
        if (present->type.compare(columnType(column.kind, dialect), Qt::CaseInsensitive) != 0)
            wrong.append(QStringLiteral("类型是 %1,应为 %2")
                             .arg(present->type.isEmpty() ? QStringLiteral("(无)") : present->type,
                                  columnType(column.kind, dialect)));
        // The two flags mean opposites, so equal values are the mismatch.
        if (present->notNull == column.nullable())
            wrong.append(column.nullable() ? QStringLiteral("不应有 NOT NULL")
                                           : QStringLiteral("缺少 NOT NULL"));
        if (present->primaryKey != column.primaryKey)
            wrong.append(column.primaryKey ? QStringLiteral("缺少主键")
                                           : QStringLiteral("不应是主键"));
        const QString check = sqliteCheck(column);
        // Only the number and flag checks are demanded. The text checks may be absent, and
        // validate then reads those columns' values instead.
        if (dialect == Dialect::Sqlite && !check.isEmpty() &&
            !definitionText.contains(normalized(check)))
            wrong.append(QStringLiteral("缺少取值检查 %1").arg(check));
        if (!wrong.isEmpty())
            findings->refusals.append(
                QStringLiteral("列 %1.%2 的定义不对: %3")
                    .arg(described.name, column.name, wrong.join(QStringLiteral("; "))));
    }
    for (const Catalog::Column &column : found.columns) {
        if (!described.column(column.name))
            findings->notes.append(
                QStringLiteral("表 %1 多出列 %2").arg(described.name, column.name));
    }
}

// The parts of a stored CREATE TABLE between its parentheses, split at the commas outside
// parentheses and quotes; empty when the text is not of that form or holds a comment.
QStringList definitionParts(const QString &sql)
{
    const qsizetype open = sql.indexOf(QLatin1Char('('));
    // The text must end in the closing parenthesis, so a definition followed by table options
    // gives no parts, and its columns are looked at row by row.
    if (open < 0 || !sql.endsWith(QLatin1Char(')')))
        return {};
    QStringList parts;
    QChar quote;
    int depth = 0;
    qsizetype start = open + 1;
    const qsizetype end = sql.size() - 1;
    for (qsizetype i = start; i < end; ++i) {
        const QChar c = sql.at(i);
        // Inside quotes only the closing mark counts. A doubled quote, as in 'it''s', closes and
        // opens again at once, which leaves the state right.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            quote = QLatin1Char(']');
        } else if ((c == QLatin1Char('-') || c == QLatin1Char('/')) && i + 1 < end &&
                   sql.at(i + 1) == (c == QLatin1Char('-') ? QLatin1Char('-') : QLatin1Char('*'))) {
            return {};
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            // For (a INTEGER, b TEXT CHECK (b IN ('x', 'y'))) the comma between 'x' and 'y' lies
            // at depth 2 and is passed over, so two parts result.
            parts.append(sql.mid(start, i - start).trimmed());
            start = i + 1;
        }
    }
    // After an open quote or an unmatched parenthesis the split cannot be relied on; with no
    // parts, no column counts as kept by its checks.
    if (!quote.isNull() || depth != 0)
        return {};
    parts.append(sql.mid(start, end - start).trimmed());
    return parts;
}

// Whether the table's stored definition holds the column word for word as this program
// writes it, with its checks: SQLite then keeps every value written to it to its kind, and
// its rows need no look when the file is opened. Files written otherwise (by hand, or before
// the text columns had their checks) have those columns' values looked at row by row.
bool keptByItsChecks(const Column &column, const QStringList &parts)
{
    const QString written = definition(column, Dialect::Sqlite);
    return parts.contains(written) &&
           (!sqliteCheck(column).isEmpty() || !sqliteTextCheck(column).isEmpty());
}

// Every value of the given columns against its column's kind: one pass over the table, and
// only when something does not fit, one query a column to name the rows. Each misfit found
// goes into the list, its text followed by the suffix.
bool checkValues(Engine &db, const Table &table, const QList<Column> &columns, QStringList *into,
                 const QString &suffix, EngineError *error)
{
    if (columns.isEmpty())
        return true;
    QStringList conditions;
    for (const Column &column : columns)
        conditions.append(QLatin1Char('(') + misfit(column) + QLatin1Char(')'));
    const QString from = QStringLiteral(" from ") + quoteIdentifier(table.name);
    Recordset rows;
    if (!db.execute(QStringLiteral("select count(*)") + from + QStringLiteral(" where ") +
                        conditions.join(QStringLiteral(" or ")),
                    {}, &rows, error))
        return false;
    if (rows.field(0).toInt() == 0)
        return true;
    const Column &key = table.keyColumn();
    for (const Column &column : columns) {
        // The window count is taken before the limit, so each of the at most five rows carries the
        // full number: with 12 misfits the text lists five keys and then 等共 12 行. Without an order
        // by, which five appear is up to the engine.
        if (!db.execute(
                QStringLiteral("select %1, count(*) over ()").arg(quoteIdentifier(key.name)) +
                    from + QStringLiteral(" where ") + misfit(column) + QStringLiteral(" limit 5"),
                {}, &rows, error))
            return false;
        QStringList keys = rows.columnTexts(rows.fieldNames().value(0));
        // The first count covered all the columns together, so this one may have no misfit.
        if (keys.isEmpty())
            continue;
        const qint64 all = rows.field(1).toInt();
        if (all > keys.size())
            keys.append(QStringLiteral("等共 %1 行").arg(all));
        into->append(QStringLiteral("%1.%2 %3 (%4 %5)")
                         .arg(table.name, column.name, misfitText(column.kind), key.name,
                              keys.join(QStringLiteral(", "))) +
                     suffix);
    }
    return true;
}

// The table's columns that its stored checks keep to their kind (kept true), or the others.
QList<Column> columnsKept(const Table &described, const Catalog::Table &found, bool kept)
{
    // validate asks for the columns not kept and findValuesPastChecks for the kept ones; between
    // them they cover each described column once.
    const QStringList parts = definitionParts(found.definition);
    QList<Column> columns;
    for (const Column &column : described.columns) {
        if (keptByItsChecks(column, parts) == kept)
            columns.append(column);
    }
    return columns;
}

// One finding a row of a query: the query's columns fill the text's %1, %2, ...
bool eachRow(Engine &db, const QString &sql, const QString &text, QStringList *into,
             EngineError *error)
{
    Recordset rows;
    if (!db.execute(sql, {}, &rows, error))
        return false;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext()) {
        // In one pass, so that a stored "%2" stays as it is.
        QString line;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A placeholder is a % and one digit, so columns 1 to 9 can be named. For %2 the digit
            // is 2 and field(1) is put in; a % before anything else, or a number beyond the row's
            // columns, stays as text.
            const int column = i + 1 < text.size() ? text.at(i + 1).digitValue() : -1;
            if (text.at(i) == QLatin1Char('%') && column >= 1 && column <= rows.fieldCount()) {
                line += rows.field(column - 1).toString();
                ++i;
            } else {
                line += text.at(i);
            }
        }
        into->append(line);
    }
    return true;
}

} // namespace

QStringList Table::columnNames() const
{
    QStringList names;
    for (const Column &column : columns)
        names.append(column.name);
    return names;
}

const Column *Table::column(const QString &name) const
{
    for (const Column &column : columns) {
        if (column.name.compare(name, Qt::CaseInsensitive) == 0)
            return &column;
    }
    return nullptr;
}

// Users has no primary key, so its first column, Name, stands in when checkValues names its rows.
// A table must therefore have at least one column.
const Column &Table::keyColumn() const
{
    for (const Column &column : columns) {
        if (column.primaryKey)
            return column;
    }
    return columns.first();
}

namespace {

// Every table of every version, each column with the version that added it.
const QList<Table> &allTables()
{
    // A new table or column is entered here with the version that brings it, and the create,
    // upgrade and check code follows from that. versions() must list the version too, or
    // upgradeSteps passes it by. Changing an existing entry instead makes databases already made
    // from it differ from their description. A reference is written as table.column.
    static const QList<Table> all = {
        {QStringLiteral("房间类型"),
         {{QStringLiteral("类型编号"), Kind::Int16, true},
          {QStringLiteral("类型名称"), Kind::Text},
          {QStringLiteral("限住人数"), Kind::Int16}}},
        {QStringLiteral("房间信息"),
         {{QStringLiteral("房间编号"), Kind::Int16, true},
          {QStringLiteral("房间类型"), Kind::Int16, false, QStringLiteral("房间类型.类型编号")},
          {QStringLiteral("可否入住"), Kind::Boolean},
          {QStringLiteral("使用性别"), Kind::Text}}},
        {QStringLiteral("学生信息"),
         {{QStringLiteral("学号"), Kind::Int16, true},
          {QStringLiteral("姓名"), Kind::Text},
          {QStringLiteral("性别"), Kind::Text},
          {QStringLiteral("房间编号"), Kind::Int16, false, QStringLiteral("房间信息.房间编号")},
          {QStringLiteral("年龄"), Kind::Int16},
          {QStringLiteral("电话"), Kind::OptionalText},
          {QStringLiteral("班级"), Kind::OptionalText},
          {QStringLiteral("日期"), Kind::DateText}}},
        {QStringLiteral("Users"),
         {{QStringLiteral("Name"), Kind::Text}, {QStringLiteral("Password"), Kind::PasswordHash}}},
        // Settings that every desk of an office shares, one row a setting.
        {QStringLiteral("办公室设置"),
         {{QStringLiteral("设置项"), Kind::Text, true}, {QStringLiteral("值"), Kind::Text}},
         settingsVersion},
        // The registrar's number of a student (10 to 12 digits, too long for 学号), kept for
        // as long as the student lives here.
        {QStringLiteral("学生学籍号"),
         {{QStringLiteral("学号"), Kind::Int16, true, QStringLiteral("学生信息.学号")},
          {QStringLiteral("学籍号"), Kind::Text}},
         registrarNumberVersion},
    };
    return all;
}

const QList<Index> &allIndexes()
{
    static const QList<Index> all = {
        {QStringLiteral("房间信息_房间类型"), QStringLiteral("房间信息"),
         QStringLiteral("房间类型")},
        {QStringLiteral("学生信息_房间编号"), QStringLiteral("学生信息"),
         QStringLiteral("房间编号")},
    };
    return all;
}

// When a column came: with its table, or later.
int columnSince(const Table &table, const Column &column)
{
    // A column cannot count as older than its table: 设置项 came at settingsVersion with 办公室设置,
    // although it names no version itself.
    return qMax(table.since, column.since);
}

QList<Index> indexesAt(int version)
{
    QList<Index> at;
    for (const Index &index : allIndexes()) {
        if (index.since <= version)
            at.append(index);
    }
    return at;
}

QString name(const QString &identifier, Dialect dialect)
{
    // PostgreSQL would fold an unquoted Users to users, so names are quoted there; SQLite keeps
    // the case as written.
    return dialect == Dialect::Sqlite ? identifier : quoteIdentifier(identifier);
}

QString createTable(const Table &table, Dialect dialect)
{
    QStringList columns;
    for (const Column &column : table.columns)
        columns.append(definition(column, dialect));
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(name(table.name, dialect), columns.join(QStringLiteral(", ")));
}

QString createIndex(const Index &index, Dialect dialect)
{
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
        .arg(name(index.name, dialect), name(index.table, dialect), name(index.column, dialect));
}

// IF NOT EXISTS lets it run again: an upgrade step on PostgreSQL issues it twice, from
// upgradeStatements and from setVersionStatements.
QString createVersionTable()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 smallint NOT NULL)")
        .arg(quoteIdentifier(versionTable), quoteIdentifier(versionColumn));
}

QString reference(const Table &table, const Column &column)
{
    // For 房间信息.房间类型, which references 房间类型.类型编号, the constraint is named 房间信息_房间类型_fkey. NOT VALID
    // makes PostgreSQL check rows written from now on without reading the existing ones, so a
    // database that already holds a stray room number still takes the reference; findDataProblems
    // reports such rows.
    return QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 FOREIGN KEY (%3) REFERENCES %4 "
                          "(%5) NOT VALID")
        .arg(quoteIdentifier(table.name),
             quoteIdentifier(table.name + QLatin1Char('_') + column.name + QStringLiteral("_fkey")),
             quoteIdentifier(column.name),
             quoteIdentifier(column.references.section(QLatin1Char('.'), 0, 0)),
             quoteIdentifier(column.references.section(QLatin1Char('.'), 1)));
}

} // namespace

// The numbers must rise from 1 without gaps: newestVersion takes the last entry, tablesAt uses the
// number less one as an index, and upgradeSteps runs the steps in this order.
const QList<Version> &versions()
{
    static const QList<Version> all = {
        {firstVersion, QStringLiteral("房间类型、房间信息、学生信息和 Users 四个表")},
        {settingsVersion, QStringLiteral("办公室设置表(各台电脑共用的设置)")},
        {registrarNumberVersion, QStringLiteral("学生学籍号表(学生的学籍号,10 到 12 位)")},
    };
    return all;
}

int newestVersion()
{
    return versions().last().number;
}

const QList<Table> &tablesAt(int version)
{
    // Made once a version: lists and lookups hand out references into them.
    static const QList<QList<Table>> byVersion = [] {
        QList<QList<Table>> made;
        for (const Version &v : versions()) {
            QList<Table> at;
            for (const Table &table : allTables()) {
                if (table.since > v.number)
                    continue;
                Table shown = table;
                // The copy keeps the table's name and version but takes only the columns known by
                // then.
                shown.columns.clear();
                for (const Column &column : table.columns) {
                    if (columnSince(table, column) <= v.number)
                        shown.columns.append(column);
                }
                at.append(shown);
            }
            made.append(at);
        }
        return made;
    }();
    // A version below 1 gets the first list and one above the newest gets the newest, so
    // findValuesPastChecks can pass the stored version of a newer file as it is.
    return byVersion.at(qBound(1, version, newestVersion()) - 1);
}

const QList<Table> &tables()
{
    return tablesAt(newestVersion());
}

const Table *table(const QString &name)
{
    return table(name, newestVersion());
}

// The pointer leads into the static lists and stays good while the program runs; null means that
// this version has no such table.
const Table *table(const QString &name, int version)
{
    for (const Table &t : tablesAt(version)) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

const QList<Index> &indexes()
{
    static const QList<Index> newest = indexesAt(newestVersion());
    return newest;
}

QString newerVersionText(int version)
{
    return QStringLiteral("此数据库由较新版本的 Tarnwick 建立(版本 %1),本程序只认识到版本 "
                          "%2,请更新程序。")
        .arg(version)
        .arg(newestVersion());
}

// Each index follows its table, and the version comes last, once what it stands for exists. The
// PostgreSQL references are not included; referenceStatements gives them separately.
QStringList createStatements(Engine::Dialect dialect, int version)
{
    QStringList statements;
    for (const Table &table : tablesAt(version)) {
        statements.append(createTable(table, dialect));
        for (const Index &index : indexesAt(version)) {
            if (index.table == table.name)
                statements.append(createIndex(index, dialect));
        }
    }
    statements += setVersionStatements(dialect, version);
    // validate notes a file without this id as not made by tarnwick-db.
    if (dialect == Dialect::Sqlite)
        statements.prepend(QStringLiteral("PRAGMA application_id = %1").arg(applicationId));
    return statements;
}

QStringList setVersionStatements(Engine::Dialect dialect, int version)
{
    if (dialect == Dialect::Sqlite)
        return {QStringLiteral("PRAGMA user_version = %1").arg(version)};
    // Deleting before inserting leaves exactly one row, whatever the table held before.
    return {createVersionTable(),
            QStringLiteral("DELETE FROM %1").arg(quoteIdentifier(versionTable)),
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(quoteIdentifier(versionTable), quoteIdentifier(versionColumn))
                .arg(version)};
}

// Runs the versions after from, up to and including to: from 1 to 3 runs 2 and then 3, and equal
// numbers run none. Each step changes the tables, carries data over and only then records its
// version, so that the recorded number does not run ahead of the data. The first failure ends it
// without undoing what ran, and no transaction is begun here, so all or nothing needs one from the
// caller.
bool upgradeSteps(Engine &db, int from, int to, EngineError *error)
{
    for (const Version &version : versions()) {
        if (version.number <= from || version.number > to)
            continue;
        QStringList statements = upgradeStatements(db.dialect(), version.number);
        for (const QString &sql : std::as_const(statements)) {
            if (!db.execute(sql, {}, nullptr, error))
                return false;
        }
        if (version.carryOver && !version.carryOver(db, error))
            return false;
        statements = setVersionStatements(db.dialect(), version.number);
        for (const QString &sql : std::as_const(statements)) {
            if (!db.execute(sql, {}, nullptr, error))
                return false;
        }
    }
    return true;
}

bool storedVersion(Engine &db, int *version, EngineError *error)
{
    Recordset rows;
    *version = 1;
    if (db.dialect() == Dialect::Sqlite) {
        if (!db.execute(QStringLiteral("pragma user_version"), {}, &rows, error))
            return false;
    } else {
        // The catalog is asked first, because selecting from a missing table is an error and would
        // abort an open transaction on PostgreSQL. Without the table in the current schema the
        // version stays 1.
        if (!db.execute(QStringLiteral("select exists (select 1 from pg_class c join pg_namespace "
                                       "n on n.oid = c.relnamespace where n.nspname = "
                                       "current_schema() and c.relname = ?)"),
                        {versionTable}, &rows, error))
            return false;
        if (!rows.field(0).toBool())
            return true;
        if (!db.execute(QStringLiteral("select max(%1) from %2")
                            .arg(quoteIdentifier(versionColumn), quoteIdentifier(versionTable)),
                        {}, &rows, error))
            return false;
    }
    // Files made before versions were counted say 0.
    *version = qMax<qint64>(1, rows.field(0).toInt());
    return true;
}

QStringList referenceStatements(Engine::Dialect dialect, int version)
{
    // SQLite files keep no references: the program has never asked a file to check them.
    QStringList statements;
    if (dialect == Dialect::Sqlite)
        return statements;
    // Both tables of a reference must exist when its statement runs, so these belong after
    // createStatements.
    for (const Table &table : tablesAt(version)) {
        for (const Column &column : table.columns) {
            if (!column.references.isEmpty())
                statements.append(reference(table, column));
        }
    }
    return statements;
}

// Gives only what this one version added, so upgradeSteps calls it once for each version in
// between. References come last, when the tables and columns at both ends exist. For
// registrarNumberVersion on PostgreSQL that means the version table, then 学生学籍号, then its
// reference to 学生信息.
QStringList upgradeStatements(Engine::Dialect dialect, int version)
{
    QStringList statements;
    if (dialect == Dialect::Postgres)
        statements.append(createVersionTable());
    for (const Table &table : allTables()) {
        if (table.since == version) {
            // Taken from tablesAt and not from allTables: a column that a later version adds must
            // be left out here, or that version's ADD COLUMN would find it already there.
            for (const Table &at : tablesAt(version)) {
                if (at.name == table.name)
                    statements.append(createTable(at, dialect));
            }
            continue;
        }
        if (table.since > version)
            continue;
        for (const Column &column : table.columns) {
            if (column.since != version)
                continue;
            QString added = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                                .arg(name(table.name, dialect), definition(column, dialect));
            // A NOT NULL column cannot be added to a table with rows unless a default fills them.
            // initial goes in as SQL text, so a text value has to bring its own quotes.
            if (!column.initial.isEmpty())
                added += QStringLiteral(" DEFAULT ") + column.initial;
            statements.append(added);
        }
    }
    for (const Index &index : allIndexes()) {
        if (index.since == version)
            statements.append(createIndex(index, dialect));
    }
    if (dialect == Dialect::Postgres) {
        for (const Table &table : allTables()) {
            for (const Column &column : table.columns) {
                // columnSince covers both cases: a reference in a new table and one in a column
                // added to an older table.
                if (!column.references.isEmpty() && columnSince(table, column) == version)
                    statements.append(reference(table, column));
            }
        }
    }
    return statements;
}

// Returns false only when the database cannot be read. One that does not fit still returns true,
// with the reasons in refusals and lesser differences in notes, so callers must look at both the
// result and the findings.
bool validate(Engine &db, Findings *findings, EngineError *error)
{
    *findings = Findings();
    // The version first: a desk upgrading the server meanwhile then adds tables that are
    // merely more than this version needs.
    if (!storedVersion(db, &findings->version, error))
        return false;
    Catalog catalog;
    if (!db.readCatalog(&catalog, error))
        return false;
    const Dialect dialect = db.dialect();
    // A newer database is checked as far as its tables are known here.
    const int version = qMin(findings->version, newestVersion());
    const QList<Table> &described = tablesAt(version);
    const QList<Index> indexed = indexesAt(version);
    const auto isDescribed = [&](const QString &name) {
        for (const Table &t : described) {
            if (t.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
        // The version table stands in no description, so it would otherwise be noted as extra.
        return dialect == Dialect::Postgres && name == versionTable;
    };

    // Code that the database itself would run on our rows has no place in it.
    for (const QString &trigger : std::as_const(catalog.triggers))
        findings->refusals.append(QStringLiteral("触发器 %1").arg(trigger));
    for (const QString &view : std::as_const(catalog.views))
        findings->refusals.append(QStringLiteral("视图 %1").arg(view));
    for (const QString &function : std::as_const(catalog.functions))
        findings->refusals.append(QStringLiteral("函数 %1").arg(function));

    for (const Table &table : described) {
        const Catalog::Table *found = findTable(catalog, table.name);
        if (!found)
            findings->refusals.append(QStringLiteral("缺少表 %1").arg(table.name));
        else
            compareTable(table, *found, dialect, findings);
    }
    for (const Catalog::Table &found : std::as_const(catalog.tables)) {
        if (!isDescribed(found.name))
            findings->notes.append(QStringLiteral("多出表 %1").arg(found.name));
    }
    // Matched by table and single column, not by name: an index made by hand over 学生信息.房间编号 counts
    // as present. The next loop goes by name, so that same index is then noted as extra.
    for (const Index &ours : indexed) {
        bool present = false;
        for (const Catalog::Index &index : std::as_const(catalog.indexes))
            present =
                present || (index.table.compare(ours.table, Qt::CaseInsensitive) == 0 &&
                            index.columns.size() == 1 &&
                            index.columns.first().compare(ours.column, Qt::CaseInsensitive) == 0);
        if (!present)
            findings->notes.append(
                QStringLiteral("缺少索引 %1 (%2.%3)").arg(ours.name, ours.table, ours.column));
    }
    for (const Catalog::Index &index : std::as_const(catalog.indexes)) {
        bool known = false;
        for (const Index &ours : indexed)
            known = known || index.name.compare(ours.name, Qt::CaseInsensitive) == 0;
        if (!known)
            findings->notes.append(QStringLiteral("多出%1索引 %2 (%3: %4)")
                                       .arg(index.unique ? QStringLiteral("唯一") : QString(),
                                            index.name, index.table,
                                            index.columns.join(QStringLiteral(", "))));
    }
    if (dialect == Dialect::Sqlite && catalog.applicationId != applicationId)
        findings->notes.append(QStringLiteral("文件不是由 tarnwick-db 建立的。"));

    // Values are read only when the structure fits: the queries below name described columns, and
    // the result of findTable is dereferenced without a test because a missing table is already a
    // refusal. PostgreSQL's column types leave nothing to look for.
    if (!findings->refusals.isEmpty() || dialect != Dialect::Sqlite)
        return true;
    for (const Table &table : described) {
        const QList<Column> looked = columnsKept(table, *findTable(catalog, table.name), false);
        if (!checkValues(db, table, looked, &findings->refusals, QString(), error))
            return false;
    }
    return true;
}

// SQLite can be told to ignore CHECK constraints, so values may have got past checks that the
// definition still shows. This reads just the columns that validate skips, at the cost of a pass
// over each table that has some.
bool findValuesPastChecks(Engine &db, QStringList *problems, EngineError *error)
{
    problems->clear();
    if (db.dialect() != Dialect::Sqlite)
        return true;
    int version = firstVersion;
    if (!storedVersion(db, &version, error))
        return false;
    Catalog catalog;
    if (!db.readCatalog(&catalog, error))
        return false;
    for (const Table &described : tablesAt(version)) {
        const Catalog::Table *found = findTable(catalog, described.name);
        // Nothing has refused a missing table before this, unlike in validate, so it is passed
        // over. A kept column is certain to exist, since its text was found in the definition.
        if (found && !checkValues(db, described, columnsKept(described, *found, true), problems,
                                  QStringLiteral(",是在表的取值检查关闭时写入的"), error))
            return false;
    }
    return true;
}

// Looks on both engines for rows that are well formed one by one but do not fit together. False
// means that a query failed; what was found up to then stays in the lists.
bool findDataProblems(Engine &db, DataFindings *findings, EngineError *error)
{
    *findings = DataFindings();
    QStringList &problems = findings->problems;
    int version = 1;
    if (!storedVersion(db, &version, error))
        return false;
    // The && chain stops at a failed query, not at a finding, so one run reports every kind of
    // problem. With 限住人数 4 a room appears from its fifth student on. 学生学籍号 is asked only from
    // registrarNumberVersion on, since older databases lack it. A not in finds nothing if its
    // subquery holds a null, so these checks lean on the keys being NOT NULL. The two queries on
    // Users return one row or none, and passwords in plain text go to warnings instead of
    // problems.
    return eachRow(db,
                   QStringLiteral("select 学号, 房间编号 from 学生信息 where 房间编号 not in "
                                  "(select 房间编号 from 房间信息) order by 学号"),
                   QStringLiteral("学生 (学号 %1) 的房间 %2 在 房间信息 中不存在"), &problems,
                   error) &&
           eachRow(db,
                   QStringLiteral("select 房间编号, 房间类型 from 房间信息 where 房间类型 not in "
                                  "(select 类型编号 from 房间类型) order by 房间编号"),
                   QStringLiteral("房间 (房间编号 %1) 的房间类型 %2 在 房间类型 中不存在"),
                   &problems, error) &&
           eachRow(db,
                   QStringLiteral("select r.房间编号, count(*), t.限住人数 from 房间信息 r join "
                                  "房间类型 t on r.房间类型 = t.类型编号 join 学生信息 s on "
                                  "s.房间编号 = r.房间编号 group by r.房间编号, t.限住人数 having "
                                  "count(*) > t.限住人数 order by r.房间编号"),
                   QStringLiteral("房间 (房间编号 %1) 住有 %2 名学生,超过限住人数 %3"), &problems,
                   error) &&
           eachRow(db,
                   QStringLiteral("select r.房间编号, r.使用性别, count(*) from 房间信息 r join "
                                  "学生信息 s on s.房间编号 = r.房间编号 where s.性别 <> "
                                  "r.使用性别 group by r.房间编号, r.使用性别 order by r.房间编号"),
                   QStringLiteral("房间 (房间编号 %1) 的使用性别为%2,住有 %3 名性别不是%2的学生"),
                   &problems, error) &&
           eachRow(db,
                   QStringLiteral("select 类型编号, 类型名称 from 房间类型 where 类型名称 in "
                                  "(select 类型名称 from 房间类型 group by 类型名称 having "
                                  "count(*) > 1) order by 类型名称, 类型编号"),
                   QStringLiteral("房间类型 (类型编号 %1) 的类型名称 %2 与别的类型重复"), &problems,
                   error) &&
           (version < registrarNumberVersion ||
            eachRow(db,
                    QStringLiteral("select 学号, 学籍号 from 学生学籍号 where 学号 not in (select "
                                   "学号 from 学生信息) order by 学号"),
                    QStringLiteral("学籍号 %2 (学号 %1) 的学生在 学生信息 中不存在"), &problems,
                    error)) &&
           eachRow(db, QStringLiteral("select 'x' where not exists (select 1 from \"Users\")"),
                   QStringLiteral("Users 表中没有用户,没有人能登录。"), &problems, error) &&
           eachRow(db,
                   QStringLiteral("select count(*) from \"Users\" where \"Password\" not like "
                                  "'$argon2id$%' having count(*) > 0"),
                   QStringLiteral("Users: %1 行的口令以明文保存(登录一次后自动改为散列,或用 "
                                  "passwd 重设)"),
                   &findings->warnings, error);
}

} // namespace Schema
