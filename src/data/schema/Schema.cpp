#include "data/schema/Schema.h"

#include "data/engine/Recordset.h"
#include "data/schema/CarryOvers.h"
#include "data/schema/ServerCode.h"

namespace Schema {

namespace {

using Dialect = Engine::Dialect;

QString columnType(Kind kind, Dialect dialect)
{
    const bool sqlite = dialect == Dialect::Sqlite;
    switch (kind) {
    case Kind::Int16:
    case Kind::OptionalInt16:
        return sqlite ? QStringLiteral("INTEGER") : QStringLiteral("smallint");
    case Kind::Serial:
    case Kind::Number:
    case Kind::OptionalNumber:
        return sqlite ? QStringLiteral("INTEGER") : QStringLiteral("bigint");
    case Kind::Boolean:
        return sqlite ? QStringLiteral("BOOLEAN") : QStringLiteral("boolean");
    case Kind::Text:
    case Kind::OptionalText:
    case Kind::DateText:
    case Kind::PasswordHash:
    case Kind::OptionalDate:
    case Kind::Date:
    case Kind::Time:
    case Kind::OptionalTime:
        break;
    }
    return sqlite ? QStringLiteral("TEXT") : QStringLiteral("text");
}

// The one form of a stored date, and of a stored moment (UTC), that sorts as time does.
const QString dateGlob = QStringLiteral("'[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'");
const QString timeGlob = QStringLiteral(
    "'[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9]Z'");
const QString dateRegex = QStringLiteral("'^[0-9]{4}-[0-1][0-9]-[0-3][0-9]$'");
const QString timeRegex =
    QStringLiteral("'^[0-9]{4}-[0-1][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9]Z$'");

// SQLite keeps any value in any column: the checks keep numbers 16-bit, flags 0 or 1 and dates
// in the one form that sorts. PostgreSQL's smallint and boolean need none. An INTEGER key is
// SQLite's row number, which holds integers only.
QString sqliteCheck(const Column &column)
{
    if (column.kind == Kind::Int16)
        return QStringLiteral("CHECK (typeof(%1) = 'integer' AND %1 BETWEEN -32768 AND 32767)")
            .arg(column.name);
    if (column.kind == Kind::OptionalInt16)
        return QStringLiteral("CHECK (%1 IS NULL OR (typeof(%1) = 'integer' AND %1 BETWEEN -32768 "
                              "AND 32767))")
            .arg(column.name);
    if (column.kind == Kind::Boolean)
        return QStringLiteral("CHECK (%1 IN (0, 1))").arg(column.name);
    if (column.kind == Kind::OptionalDate)
        return QStringLiteral("CHECK (%1 IS NULL OR (typeof(%1) = 'text' AND %1 GLOB %2))")
            .arg(column.name, dateGlob);
    if (column.kind == Kind::Date)
        return QStringLiteral("CHECK (typeof(%1) = 'text' AND %1 GLOB %2)")
            .arg(column.name, dateGlob);
    if (column.kind == Kind::OptionalNumber)
        return QStringLiteral("CHECK (typeof(%1) IN ('integer', 'null'))").arg(column.name);
    if (column.kind == Kind::Number)
        return QStringLiteral("CHECK (typeof(%1) = 'integer')").arg(column.name);
    if (column.kind == Kind::Time)
        return QStringLiteral("CHECK (typeof(%1) = 'text' AND %1 GLOB %2)")
            .arg(column.name, timeGlob);
    if (column.kind == Kind::OptionalTime)
        return QStringLiteral("CHECK (%1 IS NULL OR (typeof(%1) = 'text' AND %1 GLOB %2))")
            .arg(column.name, timeGlob);
    return QString();
}

// The server's column types keep every kind but the dates, which are text in one form there
// as on a file.
QString postgresCheck(const Column &column)
{
    const QString c = quoteIdentifier(column.name);
    switch (column.kind) {
    case Kind::OptionalDate:
    case Kind::Date:
        return QStringLiteral("CHECK (%1 IS NULL OR %1 ~ %2)").arg(c, dateRegex);
    case Kind::Time:
        return QStringLiteral("CHECK (%1 ~ %2)").arg(c, timeRegex);
    case Kind::OptionalTime:
        return QStringLiteral("CHECK (%1 IS NULL OR %1 ~ %2)").arg(c, timeRegex);
    default:
        break;
    }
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
    case Kind::OptionalText:
        return QStringLiteral("CHECK (typeof(%1) IN ('text', 'null'))").arg(column.name);
    case Kind::Int16:
    case Kind::OptionalInt16:
    case Kind::Boolean:
    case Kind::Serial:
    case Kind::OptionalDate: // its own check keeps it text
    case Kind::Date:
    case Kind::Number:
    case Kind::OptionalNumber:
    case Kind::Time:
    case Kind::OptionalTime:
        break;
    }
    return QString();
}

QString definition(const Column &column, Dialect dialect)
{
    const bool sqlite = dialect == Dialect::Sqlite;
    QString text = (sqlite ? column.name : quoteIdentifier(column.name)) + QLatin1Char(' ') +
                   columnType(column.kind, dialect);
    if (!column.nullable())
        text += QStringLiteral(" NOT NULL");
    // SQLite numbers an INTEGER PRIMARY KEY itself; the server needs to be told.
    if (column.kind == Kind::Serial && !sqlite)
        text += QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");
    if (column.primaryKey)
        text += QStringLiteral(" PRIMARY KEY");
    for (const QString &check : sqlite ? QStringList{sqliteCheck(column), sqliteTextCheck(column)}
                                       : QStringList{postgresCheck(column)}) {
        if (!check.isEmpty())
            text += QLatin1Char(' ') + check;
    }
    return text;
}

// For finding a check in a table's definition however it was spaced, quoted or cased.
QString normalized(const QString &sql)
{
    // Written into place: a table's definition is kilobytes of checks, normalized at every
    // open. Letters and spaces outside ASCII go through QChar.
    QString result(sql.size(), Qt::Uninitialized);
    QChar *to = result.data();
    for (const QChar c : sql) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            if (u == u' ' || (u >= u'\t' && u <= u'\r') || u == u'"')
                continue;
            *to++ = QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
        } else if (!c.isSpace()) {
            *to++ = c.toLower();
        }
    }
    result.truncate(to - result.constData());
    return result;
}

// A condition true for a stored value that its column's kind does not allow (SQLite only:
// elsewhere the column types allow nothing else). Written with comparisons rather than
// typeof(), which makes the pass over a full register of 32,767 students twice as fast: text
// and blobs sort after every number, blobs after every text, and a fraction differs from its
// integer part. On a server the column types keep all but the dates' form, which its checks
// keep for rows written after them.
QString misfit(const Column &column, Dialect dialect)
{
    const QString c = quoteIdentifier(column.name);
    if (dialect == Dialect::Postgres) {
        switch (column.kind) {
        case Kind::OptionalDate:
        case Kind::Date:
            return QStringLiteral("%1 !~ %2").arg(c, dateRegex);
        case Kind::Time:
        case Kind::OptionalTime:
            return QStringLiteral("%1 !~ %2").arg(c, timeRegex);
        default:
            break;
        }
        return QStringLiteral("false");
    }
    switch (column.kind) {
    case Kind::Int16:
    case Kind::OptionalInt16: // Null makes the condition Null: no misfit
        return QStringLiteral("not (%1 between -32768 and 32767 and %1 = cast(%1 as integer))")
            .arg(c);
    case Kind::Boolean:
        return QStringLiteral("%1 not in (0, 1)").arg(c);
    case Kind::Serial:
    case Kind::Number:
        return QStringLiteral("typeof(%1) <> 'integer'").arg(c);
    case Kind::OptionalNumber:
        return QStringLiteral("typeof(%1) not in ('integer', 'null')").arg(c);
    case Kind::Date:
        return QStringLiteral("typeof(%1) <> 'text' or %1 not glob %2").arg(c, dateGlob);
    case Kind::Time:
        return QStringLiteral("typeof(%1) <> 'text' or %1 not glob %2").arg(c, timeGlob);
    case Kind::OptionalTime:
        return QStringLiteral("%1 is not null and (typeof(%1) <> 'text' or %1 not glob %2)")
            .arg(c, timeGlob);
    case Kind::Text:
    case Kind::OptionalText:
    case Kind::DateText:
    case Kind::PasswordHash:
    case Kind::OptionalDate:
        break;
    }
    return QStringLiteral("%1 >= x''").arg(c);
}

QString misfitText(Kind kind)
{
    switch (kind) {
    case Kind::Int16:
    case Kind::OptionalInt16:
        return QStringLiteral("不是 16 位整数");
    case Kind::Boolean:
        return QStringLiteral("不是是/否值");
    case Kind::Serial:
    case Kind::Number:
    case Kind::OptionalNumber:
        return QStringLiteral("不是整数");
    case Kind::OptionalDate:
    case Kind::Date:
        return QStringLiteral("不是 yyyy-MM-dd 形式的日期");
    case Kind::Time:
    case Kind::OptionalTime:
        return QStringLiteral("不是 yyyy-MM-ddTHH:mm:ssZ 形式的时间");
    case Kind::OptionalText:
    case Kind::Text:
    case Kind::DateText:
    case Kind::PasswordHash:
        break;
    }
    return QStringLiteral("不是文本");
}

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

void compareTable(const Table &described, const Catalog::Table &found, Dialect dialect, int version,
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
        if (present->notNull == column.nullable())
            wrong.append(column.nullable() ? QStringLiteral("不应有 NOT NULL")
                                           : QStringLiteral("缺少 NOT NULL"));
        if (present->primaryKey != column.primaryKey)
            wrong.append(column.primaryKey ? QStringLiteral("缺少主键")
                                           : QStringLiteral("不应是主键"));
        const QString check = sqliteCheck(column);
        if (dialect == Dialect::Sqlite && !check.isEmpty() &&
            !definitionText.contains(normalized(check)))
            wrong.append(QStringLiteral("缺少取值检查 %1").arg(check));
        // A server keeps its checks from the version that made it keep them.
        if (dialect == Dialect::Postgres && version >= serverRightsVersion &&
            !postgresCheck(column).isEmpty() &&
            !found.definition.split(QLatin1Char(','))
                 .contains(described.name + QLatin1Char('_') + column.name +
                           QStringLiteral("_check")))
            wrong.append(QStringLiteral("缺少取值检查 %1").arg(postgresCheck(column)));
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
    if (open < 0 || !sql.endsWith(QLatin1Char(')')))
        return {};
    QStringList parts;
    QChar quote;
    int depth = 0;
    qsizetype start = open + 1;
    const qsizetype end = sql.size() - 1;
    for (qsizetype i = start; i < end; ++i) {
        const QChar c = sql.at(i);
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
            parts.append(sql.mid(start, i - start).trimmed());
            start = i + 1;
        }
    }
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
    // A row number is the row's own id, which is always a whole number.
    return parts.contains(written) &&
           (column.kind == Kind::Serial || !sqliteCheck(column).isEmpty() ||
            !sqliteTextCheck(column).isEmpty());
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
        conditions.append(QLatin1Char('(') + misfit(column, db.dialect()) + QLatin1Char(')'));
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
        if (!db.execute(
                QStringLiteral("select %1, count(*) over ()").arg(quoteIdentifier(key.name)) +
                    from + QStringLiteral(" where ") + misfit(column, db.dialect()) +
                    QStringLiteral(" limit 5"),
                {}, &rows, error))
            return false;
        QStringList keys = rows.columnTexts(rows.fieldNames().value(0));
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
    const QStringList parts = definitionParts(found.definition);
    QList<Column> columns;
    for (const Column &column : described.columns) {
        if (keptByItsChecks(column, parts) == kept)
            columns.append(column);
    }
    return columns;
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

QStringList Index::columns() const
{
    return thenColumn.isEmpty() ? QStringList{column} : QStringList{column, thenColumn};
}

const Column &Table::keyColumn() const
{
    for (const Column &column : columns) {
        if (column.namesRow)
            return column;
    }
    if (const Column *key = primaryKey())
        return *key;
    return columns.first();
}

const Column *Table::primaryKey() const
{
    for (const Column &column : columns) {
        if (column.primaryKey)
            return &column;
    }
    return nullptr;
}

namespace {

// Every table of every version, each column with the version that added it.
const QList<Table> &allTables()
{
    static const QList<Table> all = {
        {QStringLiteral("房间类型"),
         {{QStringLiteral("类型编号"), Kind::Int16, true},
          {QStringLiteral("类型名称"), Kind::Text},
          {QStringLiteral("限住人数"), Kind::Int16}}},
        // A room's number was its key until rooms had an identity of their own; the number stays
        // unique (an index), and names the room in messages.
        {QStringLiteral("房间信息"),
         {{QStringLiteral("房间编号"), Kind::Int16, true, QString(), 1, QString(),
           roomIdentityVersion, 0, true},
          {QStringLiteral("房间类型"), Kind::Int16, false, QStringLiteral("房间类型.类型编号")},
          {QStringLiteral("可否入住"), Kind::Boolean},
          {QStringLiteral("使用性别"), Kind::Text},
          {QStringLiteral("房间标识"), Kind::Serial, true, QString(), roomIdentityVersion},
          // The building it is in (none: 未分楼栋) and its floor, where it has one.
          {QStringLiteral("楼栋标识"), Kind::OptionalNumber, false, QStringLiteral("楼栋.楼栋标识"),
           buildingsVersion},
          {QStringLiteral("楼层"), Kind::OptionalInt16, false, QString(), buildingsVersion}}},
        // A student's room by its number as the lists show it, and by its identity; a row written
        // by another program without the identity is a student whose room is not known.
        {QStringLiteral("学生信息"),
         {{QStringLiteral("学号"), Kind::Int16, true},
          {QStringLiteral("姓名"), Kind::Text},
          {QStringLiteral("性别"), Kind::Text},
          {QStringLiteral("房间编号"), Kind::Int16, false, QStringLiteral("房间信息.房间编号"), 1,
           QString(), 0, roomIdentityVersion},
          {QStringLiteral("年龄"), Kind::Int16},
          {QStringLiteral("电话"), Kind::OptionalText},
          {QStringLiteral("班级"), Kind::OptionalText},
          {QStringLiteral("日期"), Kind::DateText},
          {QStringLiteral("房间标识"), Kind::OptionalNumber, false,
           QStringLiteral("房间信息.房间标识"), roomIdentityVersion},
          // The bed in the room (1 up to the type's 限住人数), no other student's there.
          {QStringLiteral("床位"), Kind::OptionalInt16, false, QString(), buildingsVersion}}},
        {QStringLiteral("Users"),
         {{QStringLiteral("Name"), Kind::Text}, {QStringLiteral("Password"), Kind::PasswordHash}}},
        // Settings that every desk of an office shares, one row a setting.
        {QStringLiteral("办公室设置"),
         {{QStringLiteral("设置项"), Kind::Text, true}, {QStringLiteral("值"), Kind::Text}},
         settingsVersion},
        // Who lived in which room from when to when, and who recorded it: a row a stay, kept
        // after the student's row is gone. The student's details are as they were then; the
        // move-in date is Null where it is not known, the move-out date while the stay lasts.
        {QStringLiteral("住宿记录"),
         {{QStringLiteral("记录编号"), Kind::Serial, true},
          {QStringLiteral("学号"), Kind::Int16},
          {QStringLiteral("姓名"), Kind::Text},
          {QStringLiteral("性别"), Kind::Text},
          {QStringLiteral("班级"), Kind::OptionalText},
          {QStringLiteral("电话"), Kind::OptionalText},
          {QStringLiteral("房间编号"), Kind::Int16},
          {QStringLiteral("类型名称"), Kind::OptionalText},
          {QStringLiteral("入住日期"), Kind::OptionalDate},
          {QStringLiteral("迁出日期"), Kind::OptionalDate},
          {QStringLiteral("结束方式"), Kind::OptionalText},
          {QStringLiteral("入住登记人"), Kind::OptionalText},
          {QStringLiteral("迁出登记人"), Kind::OptionalText},
          // The student's registrar number, where the student had one.
          {QStringLiteral("学籍号"), Kind::OptionalText, false, QString(), registrarNumberVersion},
          // The room's identity; none for a room that was gone before rooms had one.
          {QStringLiteral("房间标识"), Kind::OptionalNumber, false, QString(), roomIdentityVersion},
          // The room's building by its name (none: 未分楼栋), and the bed, where known.
          {QStringLiteral("楼栋名称"), Kind::OptionalText, false, QString(), buildingsVersion},
          {QStringLiteral("床位"), Kind::OptionalInt16, false, QString(), buildingsVersion},
          // The residence the stay is part of, which its fees go to: the 记录编号 of the stay
          // the student moved in with; Null for that stay itself.
          {QStringLiteral("住宿编号"), Kind::OptionalNumber, false, QString(), feesVersion}},
         staysVersion},
        // The role of each user name; its key makes a name one account.
        {QStringLiteral("用户角色"),
         {{QStringLiteral("用户名"), Kind::Text, true}, {QStringLiteral("角色"), Kind::Text}},
         accountsVersion},
        // Rows of Users that came after an earlier row of the same name, which the login never
        // reached: moved here as they were when names became one account each.
        {QStringLiteral("重名用户"),
         {{QStringLiteral("Name"), Kind::Text}, {QStringLiteral("Password"), Kind::PasswordHash}},
         accountsVersion},
        // Who changed which record when (UTC, ISO 8601), what it was and what it became.
        {QStringLiteral("操作记录"),
         {{QStringLiteral("编号"), Kind::Serial, true},
          {QStringLiteral("时间"), Kind::Text},
          {QStringLiteral("用户"), Kind::Text},
          {QStringLiteral("操作"), Kind::Text},
          {QStringLiteral("对象"), Kind::Text},
          {QStringLiteral("记录"), Kind::Text},
          {QStringLiteral("原值"), Kind::OptionalText},
          {QStringLiteral("新值"), Kind::OptionalText},
          // On a server: the entry's place in the log, without gaps, and the server's role
          // of the connection that wrote it.
          {QStringLiteral("序号"), Kind::OptionalNumber, false, QString(), serverRightsVersion},
          {QStringLiteral("数据库角色"), Kind::OptionalText, false, QString(), serverRightsVersion},
          // The room an entry of a room is about, by its identity.
          {QStringLiteral("房间标识"), Kind::OptionalNumber, false, QString(), roomIdentityVersion},
          // The change an entry belongs to (every entry of one transaction alike), and the
          // entry whose change this one undid; none in entries written before the log had them.
          {QStringLiteral("批次"), Kind::OptionalNumber, false, QString(), undoVersion},
          {QStringLiteral("撤销"), Kind::OptionalNumber, false, QString(), undoVersion}},
         accountsVersion},
        // Wrong passwords in a row for a name, on every desk, and when the last one came.
        {QStringLiteral("登录失败"),
         {{QStringLiteral("用户名"), Kind::Text, true},
          {QStringLiteral("次数"), Kind::Int16},
          {QStringLiteral("最后失败"), Kind::Text}},
         accountsVersion},
        // The registrar's number of a student (10 to 12 digits, too long for 学号), kept for
        // as long as the student lives here.
        {QStringLiteral("学生学籍号"),
         {{QStringLiteral("学号"), Kind::Int16, true, QStringLiteral("学生信息.学号")},
          {QStringLiteral("学籍号"), Kind::Text}},
         registrarNumberVersion},
        // The buildings: each name once, the sex of the whole building where it has one
        // (男 or 女), and a note.
        {QStringLiteral("楼栋"),
         {{QStringLiteral("楼栋标识"), Kind::Serial, true},
          {QStringLiteral("楼栋名称"), Kind::Text},
          {QStringLiteral("楼栋性别"), Kind::OptionalText},
          {QStringLiteral("备注"), Kind::OptionalText}},
         buildingsVersion},
        // The office's terms (or academic years, as it charges), the first and the last day of
        // each; no two overlap.
        {QStringLiteral("学期"),
         {{QStringLiteral("学期编号"), Kind::Serial, true},
          {QStringLiteral("学期名称"), Kind::Text},
          {QStringLiteral("开始日期"), Kind::Date},
          {QStringLiteral("结束日期"), Kind::Date}},
         feesVersion},
        // A room type's fee for a term (in fen), from the term named on until a later row's.
        {QStringLiteral("住宿费标准"),
         {{QStringLiteral("标准编号"), Kind::Serial, true},
          {QStringLiteral("类型编号"), Kind::Int16},
          {QStringLiteral("起始学期"), Kind::Number, false, QStringLiteral("学期.学期编号")},
          {QStringLiteral("金额"), Kind::Number}},
         feesVersion},
        // What a residence is charged for a term, never changed once written: a part of a stay
        // (its days, or months, at its type's fee; 生成), or a correction of such a part
        // (冲正). The student, the room and the type as they were then.
        {QStringLiteral("住宿费用"),
         {{QStringLiteral("费用编号"), Kind::Serial, true},
          {QStringLiteral("学期编号"), Kind::Number, false, QStringLiteral("学期.学期编号")},
          {QStringLiteral("住宿编号"), Kind::Number},
          {QStringLiteral("记录编号"), Kind::OptionalNumber},
          {QStringLiteral("学号"), Kind::Int16},
          {QStringLiteral("姓名"), Kind::Text},
          {QStringLiteral("班级"), Kind::OptionalText},
          {QStringLiteral("房间编号"), Kind::Int16},
          {QStringLiteral("房间标识"), Kind::OptionalNumber},
          {QStringLiteral("类型编号"), Kind::Int16},
          {QStringLiteral("类型名称"), Kind::Text},
          {QStringLiteral("类别"), Kind::Text},
          {QStringLiteral("起始日期"), Kind::Date},
          {QStringLiteral("截止日期"), Kind::Date},
          {QStringLiteral("计费"), Kind::Text},
          {QStringLiteral("金额"), Kind::Number},
          {QStringLiteral("冲正费用"), Kind::OptionalNumber, false,
           QStringLiteral("住宿费用.费用编号")},
          {QStringLiteral("说明"), Kind::OptionalText},
          {QStringLiteral("登记人"), Kind::Text},
          {QStringLiteral("登记时间"), Kind::Text}},
         feesVersion},
        // Money a residence paid (缴费, with its receipt number), was paid back (退费), or an
        // entry of either reversed (冲正): the amount is what it adds to what was paid.
        {QStringLiteral("住宿费收支"),
         {{QStringLiteral("收支编号"), Kind::Serial, true},
          {QStringLiteral("类别"), Kind::Text},
          {QStringLiteral("住宿编号"), Kind::Number},
          {QStringLiteral("学号"), Kind::Int16},
          {QStringLiteral("姓名"), Kind::Text},
          {QStringLiteral("金额"), Kind::Number},
          {QStringLiteral("日期"), Kind::Date},
          {QStringLiteral("方式"), Kind::OptionalText},
          {QStringLiteral("收据号"), Kind::OptionalNumber},
          {QStringLiteral("冲正收支"), Kind::OptionalNumber, false,
           QStringLiteral("住宿费收支.收支编号")},
          {QStringLiteral("说明"), Kind::OptionalText},
          {QStringLiteral("登记人"), Kind::Text},
          {QStringLiteral("登记时间"), Kind::Text}},
         feesVersion},
        // The next receipt number (one row): taken and moved on inside the payment's
        // transaction, so that no number is given twice, nor again.
        {QStringLiteral("收据号"),
         {{QStringLiteral("键"), Kind::Int16, true}, {QStringLiteral("下一号"), Kind::Number}},
         feesVersion},
        // Each residence's sums, kept with every entry of it in the same transaction, for the
        // lists: charged, paid, since when it owes, and the student as last charged.
        {QStringLiteral("住宿费账户"),
         {{QStringLiteral("住宿编号"), Kind::Number, true},
          {QStringLiteral("学号"), Kind::Int16},
          {QStringLiteral("姓名"), Kind::Text},
          {QStringLiteral("班级"), Kind::OptionalText},
          {QStringLiteral("房间编号"), Kind::Int16},
          {QStringLiteral("房间标识"), Kind::OptionalNumber},
          {QStringLiteral("应缴"), Kind::Number},
          {QStringLiteral("已缴"), Kind::Number},
          {QStringLiteral("起欠日期"), Kind::OptionalDate}},
         feesVersion},
        // The balance of each living student's residence (charged minus paid), by 学号, so that
        // the student list reads it with its rows; gone when the student moves out.
        {QStringLiteral("住宿费余额"),
         {{QStringLiteral("学号"), Kind::Int16, true},
          {QStringLiteral("住宿编号"), Kind::Number},
          {QStringLiteral("余额"), Kind::Number}},
         feesVersion},
        // The notes of a student, for as long as the student lives here.
        {QStringLiteral("学生备注"),
         {{QStringLiteral("学号"), Kind::Int16, true, QStringLiteral("学生信息.学号")},
          {QStringLiteral("备注"), Kind::Text}},
         studentNotesVersion},
        // The building's registers. Each names its room by its identity, with the room's number
        // as it was then, and its student by 学号 with the name as it was then: an entry stays
        // readable after the room or the student is gone. Times are moments in UTC, entered by
        // 登记人 (the account).
        //
        // Repair requests: what is broken (one of the office's kinds, and in words), who reported
        // it when, and where it stands (待处理, 处理中, then 已完成 or 已取消): who finished it,
        // when, and what it cost.
        {QStringLiteral("报修"),
         {{QStringLiteral("报修编号"), Kind::Serial, true},
          {QStringLiteral("房间标识"), Kind::Number},
          {QStringLiteral("房间编号"), Kind::Int16},
          {QStringLiteral("床号"), Kind::OptionalInt16},
          {QStringLiteral("报修类别"), Kind::Text},
          {QStringLiteral("报修内容"), Kind::OptionalText},
          {QStringLiteral("报修人"), Kind::Text},
          {QStringLiteral("学号"), Kind::OptionalInt16},
          {QStringLiteral("报修时间"), Kind::Time},
          {QStringLiteral("状态"), Kind::Text},
          {QStringLiteral("完成人"), Kind::OptionalText},
          {QStringLiteral("完成时间"), Kind::OptionalTime},
          {QStringLiteral("费用"), Kind::Number},
          {QStringLiteral("登记人"), Kind::Text}},
         registersVersion},
        // A round of hygiene inspections: the day, who inspected, and whether it gave scores
        // (分数) or grades (等级), as the office chose then.
        {QStringLiteral("卫生检查"),
         {{QStringLiteral("检查编号"), Kind::Serial, true},
          {QStringLiteral("检查日期"), Kind::Date},
          {QStringLiteral("检查人"), Kind::Text},
          {QStringLiteral("评分方式"), Kind::Text},
          {QStringLiteral("登记人"), Kind::Text}},
         registersVersion},
        // A room's result in a round: a score of 0 to 100 or a grade, and a remark.
        {QStringLiteral("卫生检查结果"),
         {{QStringLiteral("结果编号"), Kind::Serial, true},
          {QStringLiteral("检查编号"), Kind::Number, false, QStringLiteral("卫生检查.检查编号")},
          {QStringLiteral("房间标识"), Kind::Number},
          {QStringLiteral("房间编号"), Kind::Int16},
          {QStringLiteral("分数"), Kind::OptionalInt16},
          {QStringLiteral("等级"), Kind::OptionalText},
          {QStringLiteral("备注"), Kind::OptionalText}},
         registersVersion},
        // The visitors' book: who came to see which student, when, and when they left. The
        // document's number is kept whole, and beside it as every list shows it (masked).
        {QStringLiteral("访客登记"),
         {{QStringLiteral("访客编号"), Kind::Serial, true},
          {QStringLiteral("姓名"), Kind::Text},
          {QStringLiteral("证件号码"), Kind::Text},
          {QStringLiteral("显示号码"), Kind::Text},
          {QStringLiteral("电话"), Kind::OptionalText},
          {QStringLiteral("学号"), Kind::Int16},
          {QStringLiteral("学生姓名"), Kind::Text},
          {QStringLiteral("房间标识"), Kind::Number},
          {QStringLiteral("房间编号"), Kind::Int16},
          {QStringLiteral("来访时间"), Kind::Time},
          {QStringLiteral("离开时间"), Kind::OptionalTime},
          {QStringLiteral("登记人"), Kind::Text},
          {QStringLiteral("离开登记人"), Kind::OptionalText}},
         registersVersion},
        // Students back after the door closed: when, and why.
        {QStringLiteral("晚归登记"),
         {{QStringLiteral("晚归编号"), Kind::Serial, true},
          {QStringLiteral("学号"), Kind::Int16},
          {QStringLiteral("姓名"), Kind::Text},
          {QStringLiteral("房间标识"), Kind::Number},
          {QStringLiteral("房间编号"), Kind::Int16},
          {QStringLiteral("返回时间"), Kind::Time},
          {QStringLiteral("原因"), Kind::OptionalText},
          {QStringLiteral("登记人"), Kind::Text}},
         registersVersion},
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
        // A student's stays, a room's, and those of a time: each filter of the history.
        {QStringLiteral("住宿记录_学号"), QStringLiteral("住宿记录"), QStringLiteral("学号"),
         staysVersion},
        {QStringLiteral("住宿记录_房间编号"), QStringLiteral("住宿记录"),
         QStringLiteral("房间编号"), staysVersion},
        // The move-out date with the move-in date, so that a time range in the later part of
        // the history is answered from the index alone; the move-in date alone (a move-out
        // changes nothing in it) for a range in the earlier part.
        {QStringLiteral("住宿记录_入住日期"), QStringLiteral("住宿记录"),
         QStringLiteral("入住日期"), staysVersion},
        {QStringLiteral("住宿记录_迁出日期"), QStringLiteral("住宿记录"),
         QStringLiteral("迁出日期"), staysVersion, QStringLiteral("入住日期")},
        // The log's numbers: the next entries to number, and the gaps check looks for.
        {QStringLiteral("操作记录_序号"), QStringLiteral("操作记录"), QStringLiteral("序号"),
         serverRightsVersion},
        // A change's entries, read together to undo it.
        {QStringLiteral("操作记录_批次"), QStringLiteral("操作记录"), QStringLiteral("批次"),
         undoVersion},
        // A room's number is another room's no more; its students and stays by its identity.
        // Once rooms have buildings, a number is unique within its building, the rooms of no
        // building being one more.
        {QStringLiteral("房间信息_房间编号"), QStringLiteral("房间信息"),
         QStringLiteral("房间编号"), roomIdentityVersion, QString(), true, QString(),
         buildingsVersion},
        {QStringLiteral("学生信息_房间标识"), QStringLiteral("学生信息"),
         QStringLiteral("房间标识"), roomIdentityVersion},
        {QStringLiteral("住宿记录_房间标识"), QStringLiteral("住宿记录"),
         QStringLiteral("房间标识"), roomIdentityVersion},
        {QStringLiteral("房间信息_楼栋_房间编号"), QStringLiteral("房间信息"),
         QStringLiteral("楼栋标识"), buildingsVersion, QStringLiteral("房间编号"), true},
        {QStringLiteral("房间信息_未分楼栋_房间编号"), QStringLiteral("房间信息"),
         QStringLiteral("房间编号"), buildingsVersion, QString(), true,
         QStringLiteral("楼栋标识 IS NULL")},
        // No two students in one bed: the database itself holds every desk to it.
        {QStringLiteral("学生信息_房间标识_床位"), QStringLiteral("学生信息"),
         QStringLiteral("房间标识"), buildingsVersion, QStringLiteral("床位"), true, QString(), 0,
         true},
        {QStringLiteral("楼栋_楼栋名称"), QStringLiteral("楼栋"), QStringLiteral("楼栋名称"),
         buildingsVersion, QString(), true},
        // The stays of a residence; a term's charges of each stay; each residence's entries
        // and its account; a number's accounts; a term's name and a receipt's number are one
        // row's.
        {QStringLiteral("住宿记录_住宿编号"), QStringLiteral("住宿记录"),
         QStringLiteral("住宿编号"), feesVersion},
        {QStringLiteral("学期_学期名称"), QStringLiteral("学期"), QStringLiteral("学期名称"),
         feesVersion, QString(), true},
        {QStringLiteral("住宿费标准_类型编号"), QStringLiteral("住宿费标准"),
         QStringLiteral("类型编号"), feesVersion, QStringLiteral("起始学期"), true},
        {QStringLiteral("住宿费用_学期编号"), QStringLiteral("住宿费用"),
         QStringLiteral("学期编号"), feesVersion, QStringLiteral("记录编号")},
        {QStringLiteral("住宿费用_住宿编号"), QStringLiteral("住宿费用"),
         QStringLiteral("住宿编号"), feesVersion},
        {QStringLiteral("住宿费收支_住宿编号"), QStringLiteral("住宿费收支"),
         QStringLiteral("住宿编号"), feesVersion},
        {QStringLiteral("住宿费收支_收据号"), QStringLiteral("住宿费收支"),
         QStringLiteral("收据号"), feesVersion, QString(), true},
        {QStringLiteral("住宿费账户_学号"), QStringLiteral("住宿费账户"), QStringLiteral("学号"),
         feesVersion},
        // The registers by room, by time (a month, a range), the open repairs first, the
        // visitors still inside, a student's visits and late returns.
        {QStringLiteral("报修_房间标识"), QStringLiteral("报修"), QStringLiteral("房间标识"),
         registersVersion},
        {QStringLiteral("报修_报修时间"), QStringLiteral("报修"), QStringLiteral("报修时间"),
         registersVersion},
        {QStringLiteral("报修_完成时间"), QStringLiteral("报修"), QStringLiteral("完成时间"),
         registersVersion},
        {QStringLiteral("卫生检查_检查日期"), QStringLiteral("卫生检查"),
         QStringLiteral("检查日期"), registersVersion},
        // A room's result once a round.
        {QStringLiteral("卫生检查结果_检查编号"), QStringLiteral("卫生检查结果"),
         QStringLiteral("检查编号"), registersVersion, QStringLiteral("房间标识"), true},
        {QStringLiteral("卫生检查结果_房间标识"), QStringLiteral("卫生检查结果"),
         QStringLiteral("房间标识"), registersVersion},
        {QStringLiteral("访客登记_来访时间"), QStringLiteral("访客登记"),
         QStringLiteral("来访时间"), registersVersion},
        {QStringLiteral("访客登记_离开时间"), QStringLiteral("访客登记"),
         QStringLiteral("离开时间"), registersVersion},
        {QStringLiteral("访客登记_学号"), QStringLiteral("访客登记"), QStringLiteral("学号"),
         registersVersion, QStringLiteral("来访时间")},
        {QStringLiteral("晚归登记_返回时间"), QStringLiteral("晚归登记"),
         QStringLiteral("返回时间"), registersVersion},
        {QStringLiteral("晚归登记_学号"), QStringLiteral("晚归登记"), QStringLiteral("学号"),
         registersVersion, QStringLiteral("返回时间")},
    };
    return all;
}

// When a column came: with its table, or later.
int columnSince(const Table &table, const Column &column)
{
    return qMax(table.since, column.since);
}

QList<Index> indexesAt(int version)
{
    QList<Index> at;
    for (const Index &index : allIndexes()) {
        if (index.since <= version && (index.until == 0 || version < index.until))
            at.append(index);
    }
    return at;
}

QString name(const QString &identifier, Dialect dialect)
{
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
    if (index.atCommit && dialect == Dialect::Postgres)
        return QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 UNIQUE (%3) DEFERRABLE INITIALLY "
                              "DEFERRED")
            .arg(name(index.table, dialect), name(index.name, dialect),
                 index.thenColumn.isEmpty() ? name(index.column, dialect)
                                            : name(index.column, dialect) + QStringLiteral(", ") +
                                                  name(index.thenColumn, dialect));
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)%5")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), name(index.name, dialect),
             name(index.table, dialect),
             index.thenColumn.isEmpty() ? name(index.column, dialect)
                                        : name(index.column, dialect) + QStringLiteral(", ") +
                                              name(index.thenColumn, dialect),
             index.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + index.where);
}

QString createVersionTable()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 smallint NOT NULL)")
        .arg(quoteIdentifier(versionTable), quoteIdentifier(versionColumn));
}

QString reference(const Table &table, const Column &column)
{
    return QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 FOREIGN KEY (%3) REFERENCES %4 "
                          "(%5) NOT VALID")
        .arg(quoteIdentifier(table.name),
             quoteIdentifier(table.name + QLatin1Char('_') + column.name + QStringLiteral("_fkey")),
             quoteIdentifier(column.name),
             quoteIdentifier(column.references.section(QLatin1Char('.'), 0, 0)),
             quoteIdentifier(column.references.section(QLatin1Char('.'), 1)));
}

// A server keeps the rules and the log itself from this version on; a file stays as it was.
bool serverRightsCarryOver(Engine &db, EngineError *error)
{
    return db.dialect() != Dialect::Postgres || ServerCode::install(db, serverRightsVersion, error);
}

// The stays of each residence linked; a server keeps the fees' rights and log as it keeps the
// others', and its desks' roles may use the fees.
bool feesCarryOver(Engine &db, EngineError *error)
{
    return linkStaysOfResidences(db, error) && (db.dialect() != Dialect::Postgres ||
                                                (ServerCode::install(db, feesVersion, error) &&
                                                 ServerCode::grantToDesks(db, feesVersion, error)));
}

} // namespace

// What referred to a room by its number refers to the room that has that number now: the
// students, their stays, and the log's entries of rooms. A stay or an entry of a room that is
// gone names it by its number only, and so does one of a number that rooms of several buildings
// have.
bool linkRoomsByNumber(Engine &db, EngineError *error)
{
    const QString onlyOne =
        QStringLiteral(" and not exists (select 1 from 房间信息 o where "
                       "o.房间编号 = r.房间编号 and o.房间标识 <> r.房间标识))");
    const QString identity =
        QStringLiteral("(select r.房间标识 from 房间信息 r where r.房间编号 = %1.房间编号") +
        onlyOne;
    const QString unlinked = QStringLiteral(" where 房间标识 is null");
    return db.execute(QStringLiteral("update 学生信息 set 房间标识 = ") +
                          identity.arg(QStringLiteral("学生信息")) + unlinked,
                      {}, nullptr, error) &&
           db.execute(QStringLiteral("update 住宿记录 set 房间标识 = ") +
                          identity.arg(QStringLiteral("住宿记录")) + unlinked,
                      {}, nullptr, error) &&
           db.execute(
               QStringLiteral("update 操作记录 set 房间标识 = (select r.房间标识 from 房间信息 "
                              "r where cast(r.房间编号 as text) = 操作记录.记录") +
                   onlyOne + unlinked + QStringLiteral(" and 对象 = ?"),
               {QStringLiteral("房间")}, nullptr, error);
}

namespace {

// The rows already there linked to their rooms, then a server's code made to keep the rules
// and the log by the rooms' identities: the linking itself moves no student and logs nothing.
// A stay written before its dates were checked keeps its dates as they were.
bool roomIdentityCarryOver(Engine &db, EngineError *error)
{
    if (db.dialect() != Dialect::Postgres)
        return linkRoomsByNumber(db, error);
    return ServerCode::dropDateChecks(db, error) && linkRoomsByNumber(db, error) &&
           ServerCode::install(db, roomIdentityVersion, error);
}

// A server's log writes the new entries from now on; a file's is the program's.
bool movesLoggedCarryOver(Engine &db, EngineError *error)
{
    return db.dialect() != Dialect::Postgres ||
           (ServerCode::install(db, movesLoggedVersion, error) &&
            ServerCode::grantToDesks(db, movesLoggedVersion, error));
}

// A server's code refuses a change of room by the rule for changes from now on.
bool changeRuleCarryOver(Engine &db, EngineError *error)
{
    return db.dialect() != Dialect::Postgres || ServerCode::install(db, changeRuleVersion, error);
}

// A server's code holds the notes to the rights and logs them; the desks' role may write them.
bool studentNotesCarryOver(Engine &db, EngineError *error)
{
    return db.dialect() != Dialect::Postgres ||
           (ServerCode::install(db, studentNotesVersion, error) &&
            ServerCode::grantToDesks(db, studentNotesVersion, error));
}

// A server keeps the registers' rules and log itself, and its desks' roles may use them.
bool registersCarryOver(Engine &db, EngineError *error)
{
    return db.dialect() != Dialect::Postgres ||
           (ServerCode::install(db, registersVersion, error) &&
            ServerCode::grantToDesks(db, registersVersion, error));
}

// A server's code ties each new entry to its transaction and to the entry it undoes.
bool undoCarryOver(Engine &db, EngineError *error)
{
    return db.dialect() != Dialect::Postgres || ServerCode::install(db, undoVersion, error);
}

} // namespace

const QList<Version> &versions()
{
    static const QList<Version> all = {
        {firstVersion, QStringLiteral("房间类型、房间信息、学生信息和 Users 四个表")},
        {settingsVersion, QStringLiteral("办公室设置表(各台电脑共用的设置)")},
        {staysVersion,
         QStringLiteral("住宿记录表(谁在哪个房间从何时住到何时,由谁登记);每位在住学生按其入住"
                        "日期开始一条住宿记录"),
         openStaysForEveryStudent},
        {accountsVersion,
         QStringLiteral("用户角色(管理员、值班员;已有的用户都成为管理员)、每个用户名一个账户"
                        "(同名的后续行移到 重名用户 表)、操作记录表和登录失败的等待"),
         carryOverAccounts},
        {registrarNumberVersion,
         QStringLiteral("学生学籍号表(学生的学籍号,10 到 12 位),住宿记录加上学籍号一列")},
        {serverRightsVersion,
         QStringLiteral("操作记录加上序号和数据库角色两列;在服务器上:住宿记录的日期检查、验证过的"
                        "引用、由服务器在每次修改的事务中写的操作记录(按序号不留空缺)、由服务器"
                        "计时的登录失败,以及由服务器掌管的账户登录和权限(见 tarnwick-db "
                        "server-setup)"),
         serverRightsCarryOver},
        {roomIdentityVersion,
         QStringLiteral("房间标识(每个房间自己的标识,房间编号仍不重复);学生、住宿记录和操作记录"
                        "按房间标识指明房间,已有的按房间编号找到现在的房间"),
         roomIdentityCarryOver},
        {buildingsVersion,
         QStringLiteral("楼栋表;房间可属于一个楼栋(房间编号在楼栋内不重复),并有楼层;每位在住学生"
                        "有床位(房间内不重复),住宿记录记下楼栋和床位。已有的房间都未分楼栋,楼层"
                        "按房间编号读出(301 为 3 层);各房间的学生按入住先后(再按学号)编床位,"
                        "超员房间多出的学生排在限住人数之后"),
         carryOverBuildings},
        {feesVersion,
         QStringLiteral("住宿费:学期、各房间类型自某学期起的住宿费标准、每学期的费用、缴费、退费"
                        "和冲正(收据号按顺序给出,不重复)、每次住宿的账户;住宿记录加上住宿编号"
                        "一列(入住及其后调换房间的各条记录同属一次住宿),已有的按调换房间连起来"),
         feesCarryOver},
        {movesLoggedVersion,
         QStringLiteral("操作记录把批量退宿记为迁出、调换房间记为调换房间,并记下登录、输错口令和"
                        "锁定(在服务器上由服务器自己记)"),
         movesLoggedCarryOver},
        {changeRuleVersion,
         QStringLiteral("调换房间和对调房间按办公室设置中自己的规则(调换检查)提醒、拒绝或照常调换"
                        "(在服务器上由服务器按它拒绝)"),
         changeRuleCarryOver},
        {studentNotesVersion,
         QStringLiteral("学生备注表(学生的备注,由修改学生信息和批量入住时选定的列写入)"),
         studentNotesCarryOver},
        {undoVersion,
         QStringLiteral("操作记录加上批次和撤销两列(同一次修改的记录同一批次,撤销的修改记下撤销的"
                        "是哪条记录),由此可以从操作记录撤销一次修改;之前写的记录不能撤销"),
         undoCarryOver},
        {registersVersion,
         QStringLiteral("报修、卫生检查(每次检查和各房间的结果)、访客登记和晚归登记四个登记表;"
                        "在服务器上:它们的权限和操作记录,访客的证件号码只有管理员能看到全部"),
         registersCarryOver},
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
                shown.columns.clear();
                for (Column column : table.columns) {
                    if (columnSince(table, column) > v.number)
                        continue;
                    if (column.keyUntil > 0 && v.number >= column.keyUntil)
                        column.primaryKey = false;
                    if (column.referenceUntil > 0 && v.number >= column.referenceUntil)
                        column.references.clear();
                    shown.columns.append(column);
                }
                at.append(shown);
            }
            made.append(at);
        }
        return made;
    }();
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
    if (dialect == Dialect::Sqlite)
        statements.prepend(QStringLiteral("PRAGMA application_id = %1").arg(applicationId));
    return statements;
}

QStringList setVersionStatements(Engine::Dialect dialect, int version)
{
    if (dialect == Dialect::Sqlite)
        return {QStringLiteral("PRAGMA user_version = %1").arg(version)};
    return {createVersionTable(),
            QStringLiteral("DELETE FROM %1").arg(quoteIdentifier(versionTable)),
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(quoteIdentifier(versionTable), quoteIdentifier(versionColumn))
                .arg(version)};
}

namespace {

bool runAll(Engine &db, const QStringList &statements, EngineError *error)
{
    for (const QString &sql : statements) {
        if (!db.execute(sql, {}, nullptr, error))
            return false;
    }
    return true;
}

// The column of a stored CREATE TABLE's part: its first word, unquoted.
QString partColumn(const QString &part)
{
    const QString trimmed = part.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const QChar first = trimmed.at(0);
    if (first == QLatin1Char('"') || first == QLatin1Char('`') || first == QLatin1Char('[')) {
        const QChar close = first == QLatin1Char('[') ? QLatin1Char(']') : first;
        const qsizetype end = trimmed.indexOf(close, 1);
        return end < 0 ? QString() : trimmed.mid(1, end - 1);
    }
    qsizetype end = 0;
    while (end < trimmed.size() && !trimmed.at(end).isSpace())
        ++end;
    return trimmed.left(end);
}

// SQLite's way of changing what ALTER TABLE cannot change (the twelve steps of its
// documentation, inside the caller's transaction): a new table of the new definition, with
// any column another program added kept as it was defined, filled from the old one in one
// statement; the old one dropped and the new one given its name; its indexes made again. The
// file keeps no references, so nothing refers to the table while it is gone.
bool rebuildOnFile(Engine &db, const Table &before, const Table &after, EngineError *error)
{
    Catalog catalog;
    if (!db.readCatalog(&catalog, error))
        return false;
    const Catalog::Table *found = findTable(catalog, after.name);
    if (!found) {
        *error = EngineError(1, QStringLiteral("缺少表 %1").arg(after.name));
        return false;
    }
    QStringList definitions, into, from;
    const Column *oldKey = before.primaryKey();
    for (const Column &column : after.columns) {
        definitions.append(definition(column, Dialect::Sqlite));
        into.append(quoteIdentifier(column.name));
        if (before.column(column.name))
            from.append(quoteIdentifier(column.name));
        else if (column.primaryKey && column.kind == Kind::Serial && oldKey)
            from.append(QStringLiteral("row_number() over (order by %1)")
                            .arg(quoteIdentifier(oldKey->name)));
        else
            from.append(column.initial.isEmpty() ? QStringLiteral("NULL") : column.initial);
    }
    // What another program added to the table comes along as it is.
    for (const QString &part : definitionParts(found->definition)) {
        const QString column = partColumn(part);
        if (column.isEmpty() || after.column(column) || !findColumn(*found, column))
            continue;
        definitions.append(part);
        into.append(quoteIdentifier(column));
        from.append(quoteIdentifier(column));
    }
    Recordset indexes;
    if (!db.execute(QStringLiteral("select sql from sqlite_master where type = 'index' and "
                                   "tbl_name = ? and sql is not null order by name"),
                    {after.name}, &indexes, error))
        return false;
    const QString table = quoteIdentifier(after.name);
    const QString rebuilt = quoteIdentifier(after.name + QStringLiteral("_重建"));
    // Every value comes over as it was stored, also one that was written while the table's
    // checks were turned off (check names it, as before).
    Recordset ignoring;
    if (!db.execute(QStringLiteral("pragma ignore_check_constraints"), {}, &ignoring, error))
        return false;
    const bool wasIgnoring = ignoring.field(0).toInt() != 0;
    const QStringList steps = {
        QStringLiteral("CREATE TABLE %1 (%2)").arg(rebuilt, definitions.join(QStringLiteral(", "))),
        QStringLiteral("pragma ignore_check_constraints = on"),
        QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
            .arg(rebuilt, into.join(QStringLiteral(", ")), from.join(QStringLiteral(", ")), table),
        QStringLiteral("pragma ignore_check_constraints = %1")
            .arg(wasIgnoring ? QStringLiteral("on") : QStringLiteral("off")),
        QStringLiteral("DROP TABLE %1").arg(table),
        QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(rebuilt, table),
    };
    if (!runAll(db, steps, error) || !runAll(db, indexes.columnTexts(QStringLiteral("sql")), error))
        return false;
    Recordset broken;
    if (!db.execute(QStringLiteral("pragma foreign_key_check(%1)").arg(table), {}, &broken, error))
        return false;
    if (broken.recordCount() > 0) {
        *error = EngineError(1, QStringLiteral("重建表 %1 之后有 %2 行的引用不对")
                                    .arg(after.name)
                                    .arg(broken.recordCount()));
        return false;
    }
    return true;
}

// The server changes a table in place, keeping what the server holds of it (its grants, its
// owner, what other programs of the office made on it): the new columns added and filled,
// the key given to another column, and the references to the old key dropped.
bool alterOnServer(Engine &db, const Table &before, const Table &after, int version,
                   EngineError *error)
{
    const QString table = quoteIdentifier(after.name);
    const Column *oldKey = before.primaryKey();
    const Column *newKey = after.primaryKey();
    QStringList steps;
    for (const Column &column : after.columns) {
        if (before.column(column.name))
            continue;
        const QString added = quoteIdentifier(column.name);
        if (&column == newKey && column.kind == Kind::Serial && oldKey) {
            steps << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 bigint").arg(table, added)
                  << QStringLiteral("UPDATE %1 SET %2 = n.i FROM (SELECT %3 AS k, row_number() "
                                    "over (order by %3) AS i FROM %1) n WHERE %1.%3 = n.k")
                         .arg(table, added, quoteIdentifier(oldKey->name))
                  << QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET NOT NULL").arg(table, added)
                  << QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 ADD GENERATED BY DEFAULT AS "
                                    "IDENTITY")
                         .arg(table, added)
                  << QStringLiteral("select setval(pg_get_serial_sequence('%1', '%2'), "
                                    "coalesce((select max(%3) from %1), 0) + 1, false)")
                         .arg(table, column.name, added);
            continue;
        }
        QString plain = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                            .arg(table, definition(column, Dialect::Postgres));
        if (!column.initial.isEmpty())
            plain += QStringLiteral(" DEFAULT ") + column.initial;
        steps << plain;
    }
    // Our references that named the old key.
    for (const Table &other : allTables()) {
        for (const Column &column : other.columns) {
            if (column.referenceUntil == version &&
                column.references.section(QLatin1Char('.'), 0, 0) == after.name)
                steps << QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT IF EXISTS %2")
                             .arg(quoteIdentifier(other.name),
                                  quoteIdentifier(other.name + QLatin1Char('_') + column.name +
                                                  QStringLiteral("_fkey")));
        }
    }
    if (!runAll(db, steps, error))
        return false;
    if (!newKey)
        return true;
    // The old key's constraint, by the name it has (a copy or a restore may have named it).
    Recordset key;
    if (!db.execute(QStringLiteral("select conname from pg_constraint where conrelid = "
                                   "to_regclass(?) and contype = 'p'"),
                    {table}, &key, error))
        return false;
    QStringList rekey;
    if (key.recordCount() > 0)
        rekey << QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2")
                     .arg(table, quoteIdentifier(key.field(0).toString()));
    rekey << QStringLiteral("ALTER TABLE %1 ADD PRIMARY KEY (%2)")
                 .arg(table, quoteIdentifier(newKey->name));
    return runAll(db, rekey, error);
}

} // namespace

namespace {
bool upgradeStepsAsChecked(Engine &db, int from, int to, EngineError *error);
} // namespace

QStringList tablesRebuiltAt(int version)
{
    QStringList rebuilt;
    for (const Table &table : allTables()) {
        if (table.since >= version)
            continue;
        for (const Column &column : table.columns) {
            if (column.keyUntil == version ||
                (column.primaryKey && columnSince(table, column) == version)) {
                rebuilt.append(table.name);
                break;
            }
        }
    }
    return rebuilt;
}

bool rebuildTable(Engine &db, const QString &name, int version, EngineError *error)
{
    const Table *before = table(name, version - 1);
    const Table *after = table(name, version);
    if (!before || !after) {
        *error = EngineError(1, QStringLiteral("版本 %1 没有表 %2").arg(version).arg(name));
        return false;
    }
    return db.dialect() == Dialect::Sqlite ? rebuildOnFile(db, *before, *after, error)
                                           : alterOnServer(db, *before, *after, version, error);
}

bool upgradeSteps(Engine &db, int from, int to, EngineError *error)
{
    // SQLite checks every row against all the table's checks when a column with a check of its
    // own is added: a value another program wrote while the checks were off (which check
    // names) must not stop the upgrade, and comes through as it was.
    if (db.dialect() == Dialect::Sqlite) {
        Recordset ignoring;
        if (!db.execute(QStringLiteral("pragma ignore_check_constraints"), {}, &ignoring, error) ||
            !db.execute(QStringLiteral("pragma ignore_check_constraints = on"), {}, nullptr, error))
            return false;
        const bool wasIgnoring = ignoring.field(0).toInt() != 0;
        const bool upgraded = upgradeStepsAsChecked(db, from, to, error);
        EngineError restoring;
        const bool restored =
            db.execute(QStringLiteral("pragma ignore_check_constraints = %1")
                           .arg(wasIgnoring ? QStringLiteral("on") : QStringLiteral("off")),
                       {}, nullptr, upgraded ? error : &restoring);
        return upgraded && restored;
    }
    return upgradeStepsAsChecked(db, from, to, error);
}

namespace {

bool upgradeStepsAsChecked(Engine &db, int from, int to, EngineError *error)
{
    for (const Version &version : versions()) {
        if (version.number <= from || version.number > to)
            continue;
        for (const QString &rebuilt : tablesRebuiltAt(version.number)) {
            if (!rebuildTable(db, rebuilt, version.number, error))
                return false;
        }
        if (!runAll(db, upgradeStatements(db.dialect(), version.number), error))
            return false;
        if (version.carryOver && !version.carryOver(db, error))
            return false;
        if (!runAll(db, setVersionStatements(db.dialect(), version.number), error))
            return false;
    }
    return true;
}

} // namespace

bool storedVersion(Engine &db, int *version, EngineError *error)
{
    Recordset rows;
    *version = 1;
    if (db.dialect() == Dialect::Sqlite) {
        if (!db.execute(QStringLiteral("pragma user_version"), {}, &rows, error))
            return false;
    } else {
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
    for (const Table &table : tablesAt(version)) {
        for (const Column &column : table.columns) {
            if (!column.references.isEmpty())
                statements.append(reference(table, column));
        }
    }
    return statements;
}

QStringList numberingStatements(Engine::Dialect dialect, int version)
{
    QStringList statements;
    if (dialect == Dialect::Sqlite)
        return statements; // SQLite numbers a new row after the highest key anyway
    for (const Table &table : tablesAt(version)) {
        for (const Column &column : table.columns) {
            if (column.kind == Kind::Serial)
                statements.append(
                    QStringLiteral("select setval(pg_get_serial_sequence('%1', '%2'), "
                                   "coalesce((select max(%3) from %1), 0) + 1, false)")
                        .arg(quoteIdentifier(table.name), column.name,
                             quoteIdentifier(column.name)));
        }
    }
    return statements;
}

QStringList upgradeStatements(Engine::Dialect dialect, int version)
{
    QStringList statements;
    if (dialect == Dialect::Postgres)
        statements.append(createVersionTable());
    for (const Table &table : allTables()) {
        if (table.since == version) {
            for (const Table &at : tablesAt(version)) {
                if (at.name == table.name)
                    statements.append(createTable(at, dialect));
            }
            continue;
        }
        if (table.since > version || tablesRebuiltAt(version).contains(table.name))
            continue;
        for (const Column &column : table.columns) {
            if (column.since != version)
                continue;
            QString added = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                                .arg(name(table.name, dialect), definition(column, dialect));
            if (!column.initial.isEmpty())
                added += QStringLiteral(" DEFAULT ") + column.initial;
            statements.append(added);
        }
    }
    for (const Index &index : allIndexes()) {
        if (index.until == version)
            statements.append(
                QStringLiteral("DROP INDEX IF EXISTS %1").arg(name(index.name, dialect)));
    }
    for (const Index &index : allIndexes()) {
        if (index.since == version)
            statements.append(createIndex(index, dialect));
    }
    if (dialect == Dialect::Postgres) {
        for (const Table &table : allTables()) {
            for (const Column &column : table.columns) {
                if (!column.references.isEmpty() && columnSince(table, column) == version)
                    statements.append(reference(table, column));
            }
        }
    }
    return statements;
}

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
        return dialect == Dialect::Postgres &&
               (name == versionTable ||
                (version >= serverRightsVersion && ServerCode::tables().contains(name)));
    };

    // Code that the database itself would run on our rows has no place in it, but for the
    // server's own, exactly as this program installs it for the database's version (a newer
    // program's is its own).
    const bool serverCode = dialect == Dialect::Postgres && version >= serverRightsVersion;
    const bool newer = findings->version > newestVersion();
    const auto ours = [&](const Catalog::Code &code, const QString &expected) {
        return serverCode && (newer ? code.name.startsWith(QLatin1String("tarnwick_"))
                                    : code.definition == expected);
    };
    QStringList triggersFound, functionsFound;
    for (const Catalog::Code &trigger : std::as_const(catalog.triggers)) {
        const QString named = QStringLiteral("%1 (%2)").arg(trigger.name, trigger.table);
        triggersFound.append(named);
        if (!ours(trigger, ServerCode::triggerDefinition(trigger.table, trigger.name, version)))
            findings->refusals.append(QStringLiteral("触发器 %1").arg(named));
    }
    for (const QString &view : std::as_const(catalog.views))
        findings->refusals.append(QStringLiteral("视图 %1").arg(view));
    for (const Catalog::Code &function : std::as_const(catalog.functions)) {
        functionsFound.append(function.name);
        if (!ours(function, ServerCode::functionDefinition(function.name, version)))
            findings->refusals.append(QStringLiteral("函数 %1").arg(function.name));
    }
    if (serverCode && !newer) {
        // Without them the server would neither log nor keep the rights.
        for (const QString &trigger : ServerCode::triggerNames(version)) {
            if (!triggersFound.contains(trigger))
                findings->refusals.append(QStringLiteral("缺少触发器 %1").arg(trigger));
        }
        for (const QString &function : ServerCode::functionNames(version)) {
            if (!functionsFound.contains(function))
                findings->refusals.append(QStringLiteral("缺少函数 %1").arg(function));
        }
        if (!findings->refusals.isEmpty())
            findings->refusals.last() +=
                QStringLiteral("(可以用 tarnwick-db server-setup 重新装好服务器的触发器和函数)");
    }

    for (const Table &table : described) {
        const Catalog::Table *found = findTable(catalog, table.name);
        if (!found)
            findings->refusals.append(QStringLiteral("缺少表 %1").arg(table.name));
        else
            compareTable(table, *found, dialect, version, findings);
    }
    for (const Catalog::Table &found : std::as_const(catalog.tables)) {
        if (!isDescribed(found.name))
            findings->notes.append(QStringLiteral("多出表 %1").arg(found.name));
    }
    for (const Index &ours : indexed) {
        bool present = false;
        for (const Catalog::Index &index : std::as_const(catalog.indexes))
            present = present ||
                      (index.table.compare(ours.table, Qt::CaseInsensitive) == 0 &&
                       index.columns.join(QLatin1Char(','))
                               .compare(ours.columns().join(QLatin1Char(',')),
                                        Qt::CaseInsensitive) == 0 &&
                       (index.unique || !ours.unique) && index.partial == !ours.where.isEmpty());
        // A unique index keeps a rule of the data (no two rooms of one number): without it the
        // database is not one this program can keep right.
        if (!present && ours.unique)
            findings->refusals.append(
                QStringLiteral("缺少唯一索引 %1 (%2.%3)")
                    .arg(ours.name, ours.table, ours.columns().join(QStringLiteral(", "))));
        else if (!present)
            findings->notes.append(
                QStringLiteral("缺少索引 %1 (%2.%3)")
                    .arg(ours.name, ours.table, ours.columns().join(QStringLiteral(", "))));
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

    if (!findings->refusals.isEmpty() || dialect != Dialect::Sqlite)
        return true;
    for (const Table &table : described) {
        const QList<Column> looked = columnsKept(table, *findTable(catalog, table.name), false);
        if (!checkValues(db, table, looked, &findings->refusals, QString(), error))
            return false;
    }
    return true;
}

bool findValuesPastChecks(Engine &db, QStringList *problems, EngineError *error)
{
    problems->clear();
    int version = firstVersion;
    if (!storedVersion(db, &version, error))
        return false;
    if (db.dialect() == Dialect::Postgres) {
        // What a check keeps from now on, read in rows written before it was there, or while
        // a restored copy had it not validated.
        for (const Table &described : tablesAt(version)) {
            QList<Column> checked;
            for (const Column &column : described.columns) {
                if (!postgresCheck(column).isEmpty())
                    checked.append(column);
            }
            if (!checkValues(db, described, checked, problems, QString(), error))
                return false;
        }
        return true;
    }
    Catalog catalog;
    if (!db.readCatalog(&catalog, error))
        return false;
    for (const Table &described : tablesAt(version)) {
        const Catalog::Table *found = findTable(catalog, described.name);
        if (found && !checkValues(db, described, columnsKept(described, *found, true), problems,
                                  QStringLiteral(",是在表的取值检查关闭时写入的"), error))
            return false;
    }
    return true;
}

} // namespace Schema
