/*
 * Looks for rows that contradict each other and for texts too long to show, by running queries
 * that return only the offending rows. Nearly every check goes through eachRow(), which turns each
 * row into one line of text, so a query that finds nothing adds nothing. findProblems() first
 * reads the schema version, because it decides which tables and columns the queries may name, and
 * then runs the checks as one chain that stops at the first query that fails. longTexts() works
 * apart from it, building its queries from the schema's own description of the tables. A return of
 * false means that a query failed, not that something was found.
 */
#include "data/dormitory/DataCheck.h"

#include "data/accounts/UserAccounts.h"
#include "data/base/LongTexts.h"
#include "data/base/RoomNames.h"
#include "data/dormitory/Occupancy.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/schema/LogEntries.h"
#include "data/schema/Schema.h"

namespace DataCheck {

namespace {

// One finding a row of a query: the query's columns fill the text's %1, %2, ...
bool eachRow(Engine &db, const QString &sql, const QString &text, QStringList *into,
             EngineError *error)
{
    // Both the SQL and the text are written by the callers here, and no values are bound. The
    // text's markers count the query's columns from 1, so adding or moving a column means
    // renumbering the text.
    Recordset rows;
    if (!db.execute(sql, {}, &rows, error))
        return false;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext()) {
        // In one pass, so that a stored "%2" stays as it is.
        QString line;
        // Copies the text character by character and puts in a column's value at each marker. With
        // "房间 %1" and a first column of 101, the copy runs to the %, appends 101 and goes on after
        // the 1. What was inserted is not scanned again. A marker may appear twice, as %2 does in
        // the text about a room's sex.
        for (qsizetype i = 0; i < text.size(); ++i) {
            // The character after this one, as a digit; -1 when there is none or it is no digit.
            // One digit is read, so markers reach from %1 to %9.
            const int column = i + 1 < text.size() ? text.at(i + 1).digitValue() : -1;
            // A % with no column to match, such as %7 for a query of three columns, is copied as
            // it stands.
            if (text.at(i) == QLatin1Char('%') && column >= 1 && column <= rows.fieldCount()) {
                line += rows.field(column - 1).toString();
                // Steps over the digit, which belongs to the marker; without this it would be
                // printed after the value.
                ++i;
            } else {
                line += text.at(i);
            }
        }
        into->append(line);
    }
    return true;
}

// What rooms in buildings and students in beds must fit: a bed within the room's capacity, a
// room's building there and of the room's sex; a student without a bed is worth knowing.
bool beds(Engine &db, Findings *findings, EngineError *error)
{
    // The SQL that names a room as the user reads it. It refers to the alias r, so each query
    // below that uses it must call 房间信息 r.
    const QString room = roomNameSql(QStringLiteral("r"));
    // Five queries, joined so that the first failure ends the check with error set; lines already
    // found stay in findings. The limits are tested on both sides: with a 限住人数 of 4, bed 5 is
    // reported by the first query and bed 0 by the second, while beds 1 to 4 pass. A building
    // whose 楼栋性别 is null takes either sex and is left out of the comparison. A null bed fails both
    // limit tests, so it is caught by the last query, which alone writes to warnings.
    return eachRow(
               db,
               QStringLiteral("select s.学号, s.床位, %1, t.限住人数 from 学生信息 s join 房间信息 "
                              "r on r.房间标识 = s.房间标识 join 房间类型 t on t.类型编号 = "
                              "r.房间类型 where s.床位 > t.限住人数 order by r.房间编号, "
                              "r.房间标识, s.床位")
                   .arg(room),
               QStringLiteral("学生 (学号 %1) 的床位 %2 超出房间 %3 的限住人数 %4"),
               &findings->problems, error) &&
           eachRow(db,
                   QStringLiteral("select 学号, 床位 from 学生信息 where 床位 < 1 order by 学号"),
                   QStringLiteral("学生 (学号 %1) 的床位 %2 不是床位号(应从 1 起)"),
                   &findings->problems, error) &&
           eachRow(
               db,
               QStringLiteral("select r.房间编号, r.楼栋标识 from 房间信息 r where r.楼栋标识 is "
                              "not null and not exists (select 1 from 楼栋 b where "
                              "b.楼栋标识 = r.楼栋标识) order by r.房间编号"),
               QStringLiteral("房间 (房间编号 %1) 的楼栋标识 %2 在 楼栋 中不存在"),
               &findings->problems, error) &&
           eachRow(
               db,
               QStringLiteral("select %1, r.使用性别, b.楼栋性别 from 房间信息 r join 楼栋 b on "
                              "b.楼栋标识 = r.楼栋标识 where b.楼栋性别 is not null and "
                              "r.使用性别 <> b.楼栋性别 order by b.楼栋名称, r.房间编号")
                   .arg(room),
               QStringLiteral("房间 %1 的使用性别为%2,而楼栋是%3生楼"), &findings->problems,
               error) &&
           eachRow(
               db,
               QStringLiteral("select s.学号, %1 from 学生信息 s join 房间信息 r on r.房间标识 = "
                              "s.房间标识 where s.床位 is null order by s.学号")
                   .arg(room),
               QStringLiteral("学生 (学号 %1) 住在房间 %2,却没有床位号(是别的程序写入的?)"),
               &findings->warnings, error);
}

// A server numbers the log's entries one after the other at each commit, and counts them:
// a number missing among them, or after the last, is an entry removed.
bool findLogGaps(Engine &db, QStringList *problems, EngineError *error)
{
    // The counter plus one joins the numbers as an end mark, so entries removed from the end show
    // as a gap too. Each number is compared with the one before it, or with 0 for the first. With
    // entries 1, 2 and 5 and a counter of 7, the list is 1, 2, 5, 8: at 5 the line says 3 到 4, 2
    // entries, and at 8 it says 6 到 7. A gap of one shows a single number. A repeated number makes
    // no gap, so the second query looks for it, and entries without a number are counted by the
    // third. The :: casts are PostgreSQL's, so the caller runs this only there.
    return eachRow(
               db,
               QStringLiteral(
                   "with n as (select 序号 from 操作记录 where 序号 is not null union all "
                   "select 操作记录已编号 + 1 from 服务器状态 where 键 = 1), g as (select 序号, "
                   "lag(序号, 1, 0::bigint) over (order by 序号) as before from n) select case "
                   "when 序号 - 1 = before + 1 then (before + 1)::text else (before + 1) || ' "
                   "到 ' || (序号 - 1) end, 序号 - 1 - before from g where 序号 > before + 1 "
                   "order by before"),
               QStringLiteral("操作记录第 %1 条不见了(共 %2 条):写入之后被删除了"), problems,
               error) &&
           eachRow(db,
                   QStringLiteral("select 序号, count(*) from 操作记录 where 序号 is not null "
                                  "group by 序号 having count(*) > 1 order by 序号"),
                   QStringLiteral("操作记录第 %1 条有 %2 条"), problems, error) &&
           eachRow(db,
                   QStringLiteral("select count(*) from 操作记录 where 序号 is null having "
                                  "count(*) > 0"),
                   QStringLiteral("操作记录中有 %1 条没有序号:是绕过服务器的触发器写入的"),
                   problems, error);
}

// The fees' sums are kept beside their entries: an account that another program wrote past
// them, or entries without their account, and a receipt number to come that was given.
bool findFeeProblems(Engine &db, QStringList *problems, EngineError *error)
{
    // The sum of an account's charges, worked out afresh from the entries. It refers to the alias
    // a, so it fits only in a query over 住宿费账户 a. The coalesce makes an account without charges
    // come to 0 rather than null, since a comparison with null would let a wrong stored sum pass
    // unseen. The cast brings the total back to bigint, as PostgreSQL can widen a sum to another
    // type.
    const QString charged = QStringLiteral("cast(coalesce((select sum(c.金额) from 住宿费用 c "
                                           "where c.住宿编号 = a.住宿编号), 0) as bigint)");
    // The same for what was paid, from 住宿费收支.
    const QString paid = QStringLiteral("cast(coalesce((select sum(e.金额) from 住宿费收支 e "
                                        "where e.住宿编号 = a.住宿编号), 0) as bigint)");
    // The markers in the SQL and in the text count different things. The SQL's %1 to %4 are the
    // four amounts as shown, which become columns 3 to 6 after the two keys; its %5 and %6 are the
    // bare sums that the stored amounts are compared with. So in the text %3 and %4 are the stored
    // and summed charges, and %5 and %6 the stored and summed payments. The second query uses
    // union, which names a stay once even when it has both charges and payments. The third reports
    // a next receipt number that is not above the highest used: next 12 with 12 used is reported,
    // next 13 is not; without any receipt the maximum is null and no row comes back.
    return eachRow(db,
                   QStringLiteral("select a.住宿编号, a.学号, %1, %2, %3, %4 from 住宿费账户 a "
                                  "where a.应缴 <> %5 or a.已缴 <> %6 order by a.住宿编号")
                       .arg(AuditLog::moneyText(QStringLiteral("a.应缴")),
                            AuditLog::moneyText(charged),
                            AuditLog::moneyText(QStringLiteral("a.已缴")),
                            AuditLog::moneyText(paid), charged, paid),
                   QStringLiteral("住宿费账户 (住宿编号 %1, 学号 %2) 记的应缴 %3、已缴 %5 与其费用 "
                                  "%4、收支 %6 不符(是别的程序写入的?)"),
                   problems, error) &&
           eachRow(
               db,
               QStringLiteral("select 住宿编号 from (select 住宿编号 from 住宿费用 union select "
                              "住宿编号 from 住宿费收支) r where 住宿编号 not in (select "
                              "住宿编号 from 住宿费账户) order by 住宿编号"),
               QStringLiteral("住宿编号 %1 有费用或收支,却没有住宿费账户"), problems, error) &&
           eachRow(
               db,
               QStringLiteral("select (select 下一号 from 收据号 where 键 = 1), max(收据号) from "
                              "住宿费收支 having max(收据号) >= coalesce((select 下一号 from "
                              "收据号 where 键 = 1), 1)"),
               QStringLiteral("收据号的下一号 %1 已经给过了(已用到 %2):下一笔缴费会被拒绝"),
               problems, error);
}

} // namespace

bool findProblems(Engine &db, Findings *findings, EngineError *error)
{
    *findings = Findings();
    // The same list as in findings, so lines added by either name end up together.
    QStringList &problems = findings->problems;
    int version = 1;
    // Comes before every check, as a query that names a table or column the database does not have
    // yet would fail and end the whole run.
    if (!Schema::storedVersion(db, &version, error))
        return false;
    // A student lives in the room of its identity; before rooms had one, of its number.
    const bool identified = version >= Schema::roomIdentityVersion;
    // A room named as the user reads it, once rooms have buildings.
    const bool inBuildings = version >= Schema::buildingsVersion;
    // Used in the queries that show a room. Before buildings there is no 楼栋标识 to make a name from,
    // so the plain number is shown.
    const QString roomR =
        inBuildings ? roomNameSql(QStringLiteral("r")) : QStringLiteral("r.房间编号");
    // How a student row s is matched to a room row r. The queries that contain it must use exactly
    // these two aliases.
    const QString inRoom = identified ? QStringLiteral("s.房间标识 = r.房间标识")
                                      : QStringLiteral("s.房间编号 = r.房间编号");
    // True when some room has the student's room number, whatever the identity says. It separates
    // the first two checks below: a student with no 房间标识 whose number 101 belongs to a room goes
    // to the second, as only the identity was not written; if no room is numbered 101, the first
    // reports the room as not there. Thus such a student is reported once.
    const QString numbered =
        QStringLiteral("exists (select 1 from 房间信息 r where r.房间编号 = s.房间编号)");
    // One chain of checks, in the order their lines appear; a query that fails ends it, leaving
    // the lines found so far. A check that needs a newer schema is written as "version too old, or
    // run it", so that skipping it counts as success and the chain goes on. A new check on a later
    // table needs the same guard. The fullness check has two forms because Occupancy::countIn() is
    // used only once rooms have an identity. The sex check groups by identity where there is one,
    // so that two rooms with the same number in different buildings are counted apart.
    return eachRow(
               db,
               QStringLiteral("select 学号, 房间编号 from 学生信息 s where not exists (select 1 "
                              "from 房间信息 r where %1)%2 order by 学号")
                   .arg(inRoom, identified ? QStringLiteral(" and not (s.房间标识 is null and ") +
                                                 numbered + QLatin1Char(')')
                                           : QString()),
               QStringLiteral("学生 (学号 %1) 的房间 %2 在 房间信息 中不存在"), &problems, error) &&
           (!identified ||
            eachRow(db,
                    QStringLiteral("select 学号, 房间编号 from 学生信息 s where s.房间标识 is null "
                                   "and %1 order by 学号")
                        .arg(numbered),
                    QStringLiteral("学生 (学号 %1) 住在房间 %2,却没有记下这个房间的房间标识(是别的"
                                   "程序写入的?)"),
                    &problems, error)) &&
           (!identified ||
            eachRow(db,
                    QStringLiteral("select s.学号, s.房间编号, r.房间编号 from 学生信息 s join "
                                   "房间信息 r on r.房间标识 = s.房间标识 where s.房间编号 <> "
                                   "r.房间编号 order by s.学号"),
                    QStringLiteral("学生 (学号 %1) 的房间编号 %2 与其房间的编号 %3 不一致"),
                    &problems, error)) &&
           eachRow(db,
                   QStringLiteral("select 房间编号, 房间类型 from 房间信息 where 房间类型 not in "
                                  "(select 类型编号 from 房间类型) order by 房间编号"),
                   QStringLiteral("房间 (房间编号 %1) 的房间类型 %2 在 房间类型 中不存在"),
                   &problems, error) &&
           eachRow(db,
                   // Counted as everywhere (Occupancy); before rooms had an identity, by number.
                   identified
                       ? QStringLiteral("select %2, %1, t.限住人数 from 房间信息 r join "
                                        "房间类型 t on r.房间类型 = t.类型编号 where %1 > "
                                        "t.限住人数 order by r.房间编号, r.房间标识")
                             .arg(Occupancy::countIn(QStringLiteral("r")), roomR)
                       : QStringLiteral("select r.房间编号, count(*), t.限住人数 from 房间信息 r "
                                        "join 房间类型 t on r.房间类型 = t.类型编号 join 学生信息 "
                                        "s on %1 group by r.房间编号, t.限住人数 having count(*) "
                                        "> t.限住人数 order by r.房间编号")
                             .arg(inRoom),
                   QStringLiteral("房间 (房间编号 %1) 住有 %2 名学生,超过限住人数 %3"), &problems,
                   error) &&
           eachRow(db,
                   QStringLiteral("select min(%2), r.使用性别, count(*) from 房间信息 r join "
                                  "学生信息 s on %1 where s.性别 <> r.使用性别 group by "
                                  "r.房间编号, r.%3, r.使用性别 order by r.房间编号, r.%3")
                       .arg(inRoom, roomR,
                            identified ? QStringLiteral("房间标识") : QStringLiteral("房间编号")),
                   QStringLiteral("房间 (房间编号 %1) 的使用性别为%2,住有 %3 名性别不是%2的学生"),
                   &problems, error) &&
           eachRow(db,
                   QStringLiteral("select 类型编号, 类型名称 from 房间类型 where 类型名称 in "
                                  "(select 类型名称 from 房间类型 group by 类型名称 having "
                                  "count(*) > 1) order by 类型名称, 类型编号"),
                   QStringLiteral("房间类型 (类型编号 %1) 的类型名称 %2 与别的类型重复"), &problems,
                   error) &&
           (version < Schema::registrarNumberVersion ||
            eachRow(db,
                    QStringLiteral("select 学号, 学籍号 from 学生学籍号 where 学号 not in (select "
                                   "学号 from 学生信息) order by 学号"),
                    QStringLiteral("学籍号 %2 (学号 %1) 的学生在 学生信息 中不存在"), &problems,
                    error)) &&
           (version < Schema::studentNotesVersion ||
            eachRow(db,
                    QStringLiteral("select 学号 from 学生备注 where 学号 not in (select 学号 from "
                                   "学生信息) order by 学号"),
                    QStringLiteral("学生备注 (学号 %1) 的学生在 学生信息 中不存在"), &problems,
                    error)) &&
           // A file keeps no references: a result whose round is gone was written past them.
           (version < Schema::registersVersion ||
            eachRow(db,
                    QStringLiteral("select 结果编号, 检查编号 from 卫生检查结果 where 检查编号 not "
                                   "in (select 检查编号 from 卫生检查) order by 结果编号"),
                    QStringLiteral("卫生检查结果 (结果编号 %1) 的检查 %2 在 卫生检查 中不存在"),
                    &problems, error)) &&
           (!inBuildings || beds(db, findings, error)) &&
           (version < Schema::serverRightsVersion || db.dialect() != Engine::Dialect::Postgres ||
            findLogGaps(db, &problems, error)) &&
           (version < Schema::feesVersion || findFeeProblems(db, &problems, error)) &&
           eachRow(db, QStringLiteral("select 'x' where not exists (select 1 from \"Users\")"),
                   QStringLiteral("Users 表中没有用户,没有人能登录。"), &problems, error) &&
           eachRow(db,
                   QStringLiteral("select count(*) from \"Users\" where \"Password\" not like "
                                  "'$argon2id$%' having count(*) > 0"),
                   QStringLiteral("Users: %1 行的口令以明文保存(登录一次后自动改为散列,或用 "
                                  "passwd 重设)"),
                   &findings->warnings, error) &&
           UserAccounts::findProblems(db, &problems, &findings->warnings, error);
}

// Asks one query for each text column of each table, so a row with two long texts gives two lines.
bool longTexts(Engine &db, QStringList *found, EngineError *error)
{
    found->clear();
    int version = Schema::firstVersion;
    if (!Schema::storedVersion(db, &version, error))
        return false;
    // Only the tables and columns of the database's own version are gone through, so an older
    // database is not asked for what it does not have.
    for (const Schema::Table &table : Schema::tablesAt(version)) {
        const Schema::Column &key = table.keyColumn();
        // A key that is a text (a user's name) is named by its start.
        const QString keyName = quoteIdentifier(key.name);
        // These kinds are short, so they are shown whole. Any other key is cut to 20 characters,
        // or a long user name would make the line itself too long to read.
        const bool numbered = key.kind == Schema::Kind::Int16 || key.kind == Schema::Kind::Serial ||
                              key.kind == Schema::Kind::Number;
        const QString keyShown =
            numbered ? keyName : QStringLiteral("substr(%1, 1, 20)").arg(keyName);
        for (const Schema::Column &column : table.columns) {
            // Only texts that a person wrote can be too long to show.
            if (column.kind != Schema::Kind::Text && column.kind != Schema::Kind::OptionalText &&
                column.kind != Schema::Kind::DateText)
                continue;
            const QString name = quoteIdentifier(column.name);
            Recordset rows;
            // Only the shown key is cut; the order uses the whole one. A text of exactly
            // LongTexts::inTooltip characters still fits and is not listed, and a null one has a
            // null length, which the comparison leaves out. The calls of arg() fill the lowest
            // markers left, so their order matters: the first takes %1 to %3, the next %4 and the
            // last %5.
            if (!db.execute(QStringLiteral("select %1, length(%2) from %3 where length(%2) > %4 "
                                           "order by %5")
                                .arg(keyShown, name, quoteIdentifier(table.name))
                                .arg(LongTexts::inTooltip)
                                .arg(keyName),
                            {}, &rows, error))
                return false;
            // The length comes from the query's second column, so the long text itself is not
            // fetched.
            for (rows.moveFirst(); !rows.isEof(); rows.moveNext())
                found->append(QStringLiteral("%1 (%2 %3) 的 %4 有 %5 个字符,比窗口能显示的长:"
                                             "列表中只显示前 %6 个,提示中前 %7 个")
                                  .arg(table.name, key.name, rows.field(0).toString(), column.name,
                                       rows.field(1).toString())
                                  .arg(LongTexts::inList)
                                  .arg(LongTexts::inTooltip));
        }
    }
    return true;
}

} // namespace DataCheck
