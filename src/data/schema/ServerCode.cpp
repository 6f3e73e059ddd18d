#include "data/schema/ServerCode.h"

#include "data/base/LoginWaits.h"
#include "data/base/MoveInRule.h"
#include "data/base/Password.h"
#include "data/base/RegisterLists.h"
#include "data/base/RightNames.h"
#include "data/base/Session.h"
#include "data/engine/Recordset.h"
#include "data/schema/LogEntries.h"
#include "data/schema/Occupants.h"
#include "data/schema/Schema.h"

namespace ServerCode {

namespace {

using AuditLog::Record;

// Every function body is kept as written here: the catalog gives it back word for word, and a
// body changed on the server is none of ours. No body holds a question mark, which the engine
// would read as a bound value.
struct Function
{
    QString name;
    QString arguments; // "who text, proof text"
    QString returns;
    QString language;
    bool definer; // runs as the tables' owner
    QString volatility;
    QString body;
};

struct Trigger
{
    QString name;
    QString table;
    QString event; // INSERT, UPDATE or DELETE
    bool before = false;
    bool row = false;
    bool deferred = false; // a constraint trigger, at commit
    QString function;
    QStringList arguments = {};
    bool readsRows = true; // a statement's trigger: whether it reads the statement's rows

    // The transition table a statement's trigger reads.
    QString transition() const
    {
        if (row || before || !readsRows)
            return QString();
        return event == QLatin1String("DELETE") ? QStringLiteral("OLD TABLE AS old_rows")
                                                : QStringLiteral("NEW TABLE AS new_rows");
    }
};

const QString administrator = Session::roleName(Session::Role::Administrator);
const QString notesTable = QStringLiteral("学生备注");

QString literal(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// One entry into the log, from the rows of a query: its columns give the operation's record,
// what it was and what it became, and the room it is about (by its identity) where one is
// given.
// The operation as SQL: a word, or what decides between words.
QString entriesWith(const QString &operation, Record record, const QString &key,
                    const QString &before, const QString &after, const QString &from,
                    const QString &room = QString())
{
    const QString withRoom = room.isEmpty() ? QString() : QStringLiteral(", ") + room;
    return QStringLiteral("insert into 操作记录 (%1, 数据库角色%2) select tarnwick_now(), (select "
                          "tarnwick_actor()), %3, %4, %5, %6, %7, session_user%8 %9;")
        .arg(AuditLog::columns,
             room.isEmpty() ? QString() : QStringLiteral(", ") + AuditLog::roomColumn, operation,
             literal(AuditLog::recordName(record)), key, before, after, withRoom, from);
}

QString entriesFrom(const QString &operation, Record record, const QString &key,
                    const QString &before, const QString &after, const QString &from,
                    const QString &room = QString())
{
    return entriesWith(literal(operation), record, key, before, after, from, room);
}

// The work under way that the program names for the transaction (DBCtrl, at its start): a
// move-out's deleted students are moved out, a change of room's students change rooms, as
// AuditLog writes them on a file. Before that version, the plain words.
const QString moveSetting = QStringLiteral("current_setting('tarnwick.move', true)");

QString deletedWord(Record record, int version)
{
    if (record != Record::Student || version < Schema::movesLoggedVersion)
        return literal(AuditLog::deletedText);
    return QStringLiteral("case %1 when %2 then %2 else %3 end")
        .arg(moveSetting, literal(AuditLog::movedOutText), literal(AuditLog::deletedText));
}

// An edit of a student that moves it to another room (roomChanged: SQL of the edit) is a
// change of room while the program names one.
QString changedWord(
    Record record, int version,
    const QString &roomChanged = QStringLiteral("OLD.房间编号 is distinct from NEW.房间编号"))
{
    if (record != Record::Student || version < Schema::movesLoggedVersion)
        return literal(AuditLog::changedText);
    return QStringLiteral("case when %1 = %2 and %4 then %2 else %3 end")
        .arg(moveSetting, literal(AuditLog::roomChangedText), literal(AuditLog::changedText),
             roomChanged);
}

// The room an entry of the record is about, as SQL over its row, from the version on which
// the log keeps it; empty where it has none.
QString roomOf(const AuditLog::Shape &shape, int version)
{
    return version >= Schema::roomIdentityVersion && shape.room != QLatin1String("null")
               ? shape.room
               : QString();
}

// Added and deleted rows of a record's table, from the statement's transition table named
// like the table, so that the fields' texts read it as they read the table.
QString rowsBody(Record record, int version)
{
    const AuditLog::Shape &shape = AuditLog::shapeOf(record, version);
    const QString key = QStringLiteral("cast(%1 as text)").arg(shape.key);
    const QString room = roomOf(shape, version);
    return QStringLiteral("\nbegin\n    if TG_OP = 'INSERT' then\n        ") +
           entriesFrom(
               AuditLog::addedText, record, key, QStringLiteral("null"), shape.text(),
               QStringLiteral("from new_rows as %1 order by %2").arg(shape.table, shape.key),
               room) +
           QStringLiteral("\n    else\n        ") +
           entriesWith(deletedWord(record, version), record, key, shape.text(),
                       QStringLiteral("null"),
                       QStringLiteral("from old_rows as %1 order by %2")
                           .arg(shape.table, shape.orderOfDeleted),
                       room) +
           QStringLiteral("\n    end if;\n    return null;\nend\n");
}

// An edited row: the fields that changed, each as it was and as it became; nothing when none
// did. A changed key (never by the program) comes first.
QString editBodyWithBuildings(Record record, int version);

QString editBody(Record record, int version)
{
    if (version >= Schema::buildingsVersion)
        return editBodyWithBuildings(record, version);
    const AuditLog::Shape &shape = AuditLog::shapeOf(record, version);
    const QString room = roomOf(shape, version);
    QStringList labels, texts;
    for (const AuditLog::Field &field : shape.fields) {
        labels.append(literal(field.label));
        texts.append(field.text);
    }
    const QString values = QStringLiteral("array[%1]").arg(texts.join(QStringLiteral(", ")));
    return QStringLiteral(R"(
declare
    labels text[] := array[%1];
    was text[];
    became text[];
    was_text text := '';
    became_text text := '';
begin
    select %2 into was from (select (OLD).*) as %3;
    select %2 into became from (select (NEW).*) as %3;
    if OLD.%4 is distinct from NEW.%4 then
        was_text := '%4: ' || OLD.%4;
        became_text := '%4: ' || NEW.%4;
    end if;
    for i in 1 .. array_length(labels, 1) loop
        if was[i] is distinct from became[i] then
            was_text := was_text || case when was_text = '' then '' else '; ' end || labels[i] || ': ' || was[i];
            became_text := became_text || case when became_text = '' then '' else '; ' end || labels[i] || ': ' || became[i];
        end if;
    end loop;
    if was_text = '' then
        return null;
    end if;
    )")
               .arg(labels.join(QStringLiteral(", ")), values, shape.table, shape.key) +
           entriesWith(changedWord(record, version), record,
                       QStringLiteral("cast(NEW.%1 as text)").arg(shape.key),
                       QStringLiteral("was_text"), QStringLiteral("became_text"),
                       room.isEmpty() ? QString()
                                      : QStringLiteral("from (select (NEW).*) as ") + shape.table,
                       room) +
           QStringLiteral("\n    return null;\nend\n");
}

// The building's registers, from the version that brought them: each logged by a function of
// its added and deleted rows and one of its edits, as the program logs them on a file.
struct Register
{
    QString table;
    Record record;
    QString rows, edit;
};

const QList<Register> &registers()
{
    static const QList<Register> all = {
        {QStringLiteral("报修"), Record::Repair, QStringLiteral("tarnwick_log_repairs"),
         QStringLiteral("tarnwick_log_repair_edit")},
        {QStringLiteral("卫生检查"), Record::Inspection, QStringLiteral("tarnwick_log_inspections"),
         QStringLiteral("tarnwick_log_inspection_edit")},
        {QStringLiteral("卫生检查结果"), Record::InspectionResult,
         QStringLiteral("tarnwick_log_results"), QStringLiteral("tarnwick_log_result_edit")},
        {QStringLiteral("访客登记"), Record::Visit, QStringLiteral("tarnwick_log_visits"),
         QStringLiteral("tarnwick_log_visit_edit")},
        {QStringLiteral("晚归登记"), Record::LateReturn,
         QStringLiteral("tarnwick_log_late_returns"),
         QStringLiteral("tarnwick_log_late_return_edit")},
    };
    return all;
}

QList<Register> registersAt(int version)
{
    return version >= Schema::registersVersion ? registers() : QList<Register>();
}

// The visitors' book keeps a document's whole number where only an administrator reads it.
const QString visitors = QStringLiteral("访客登记");
const QString wholeNumber = QStringLiteral("证件号码");

// The same from buildingsVersion on: the entry names its row by the key's text over the edited
// row (a room as the user reads it), a key column's change comes first where no field tells
// it, and a field told only in edits of the same room (a student's bed) is left out of an edit
// that changes the room.
QString editBodyWithBuildings(Record record, int version)
{
    using Told = AuditLog::Field::Told;
    const AuditLog::Shape &shape = AuditLog::shapeOf(record, version);
    const QString room = roomOf(shape, version);
    QStringList labels, texts, sameRoomOnly;
    int roomField = 0;
    for (const AuditLog::Field &field : shape.fields) {
        labels.append(literal(field.label));
        texts.append(field.text);
        sameRoomOnly.append(field.told == Told::InEditsOfTheSameRoom ? QStringLiteral("true")
                                                                     : QStringLiteral("false"));
        if (field.label == AuditLog::roomLabel)
            roomField = int(labels.size());
    }
    const QString values = QStringLiteral("array[%1]").arg(texts.join(QStringLiteral(", ")));
    const QString keyChange = shape.keyColumn.isEmpty() ? QString()
                                                        : QStringLiteral(R"(
    if OLD.%1 is distinct from NEW.%1 then
        was_text := '%1: ' || OLD.%1;
        became_text := '%1: ' || NEW.%1;
    end if;)")
                                                              .arg(shape.keyColumn);
    const QString roomKept =
        roomField > 0 ? QStringLiteral("was[%1] is not distinct from became[%1]").arg(roomField)
                      : QStringLiteral("true");
    return QStringLiteral(R"(
declare
    labels text[] := array[%1];
    same_room_only boolean[] := array[%2];
    was text[];
    became text[];
    was_text text := '';
    became_text text := '';
    room_kept boolean;
begin
    select %3 into was from (select (OLD).*) as %4;
    select %3 into became from (select (NEW).*) as %4;
    room_kept := %5;%6
    for i in 1 .. array_length(labels, 1) loop
        if was[i] is distinct from became[i] and (room_kept or not same_room_only[i]) then
            was_text := was_text || case when was_text = '' then '' else '; ' end || labels[i] || ': ' || was[i];
            became_text := became_text || case when became_text = '' then '' else '; ' end || labels[i] || ': ' || became[i];
        end if;
    end loop;
    if was_text = '' then
        return null;
    end if;
    )")
               .arg(labels.join(QStringLiteral(", ")), sameRoomOnly.join(QStringLiteral(", ")),
                    values, shape.table, roomKept, keyChange) +
           entriesWith(changedWord(record, version, QStringLiteral("not room_kept")), record,
                       QStringLiteral("cast(%1 as text)").arg(shape.key),
                       QStringLiteral("was_text"), QStringLiteral("became_text"),
                       QStringLiteral("from (select (NEW).*) as ") + shape.table, room) +
           QStringLiteral("\n    return null;\nend\n");
}

// The role of a name as an account's entries give it.
QString roleTextOf(const QString &name)
{
    return QStringLiteral(
               "'角色: ' || coalesce((select case r.角色 when %1 then r.角色 when %2 then "
               "r.角色 end from 用户角色 r where r.用户名 = %3), '(无)')")
        .arg(literal(administrator), literal(Session::roleName(Session::Role::Clerk)), name);
}

// The text of a stored setting as the log gives it: the office's rules by their captions (the
// rule for changes, unset, as it stands).
QString ruleCases(QString (*captionOf)(MoveInRules::Rule))
{
    using MoveInRules::Rule;
    QString cases;
    for (const Rule rule : {Rule::Ask, Rule::Refuse, Rule::Accept})
        cases += QStringLiteral(" when %1 then %2")
                     .arg(literal(MoveInRules::storedText(rule)), literal(captionOf(rule)));
    return cases;
}

const QString refuseRule = MoveInRules::storedText(MoveInRules::Rule::Refuse);

QString storedSetting(const QString &key)
{
    return QStringLiteral("(select s.值 from 办公室设置 s where s.设置项 = %1)").arg(literal(key));
}

QString settingText(const QString &key, const QString &value, int version)
{
    using MoveInRules::Rule;
    QString cases;
    for (const Rule rule : {Rule::Ask, Rule::Refuse})
        cases +=
            QStringLiteral(" when %1 then %2")
                .arg(literal(MoveInRules::storedText(rule)), literal(MoveInRules::caption(rule)));
    QString text = QStringLiteral("case when %1 = %2 then case %3%4 else %5 end")
                       .arg(key, literal(MoveInRules::settingKey), value, cases,
                            literal(MoveInRules::caption(Rule::Accept)));
    if (version >= Schema::changeRuleVersion)
        text += QStringLiteral(" when %1 = %2 then case when %3 is null then case when %4 = %5 "
                               "then %6 else %7 end else case %3%8 else %9 end end")
                    .arg(key, literal(MoveInRules::changeSettingKey), value,
                         storedSetting(MoveInRules::settingKey), literal(refuseRule),
                         literal(MoveInRules::changeCaption(Rule::Refuse)),
                         literal(MoveInRules::changeCaption(Rule::Ask)),
                         ruleCases(MoveInRules::changeCaption),
                         literal(MoveInRules::changeCaption(Rule::Accept)));
    // The registers' settings never set are the office's usual ones, as the program logs them.
    QString other = value;
    if (version >= Schema::registersVersion) {
        QString usual;
        for (const RegisterSettings::Stored &setting :
             RegisterSettings::stored(RegisterSettings::Lists()))
            usual +=
                QStringLiteral(" when %1 then %2").arg(literal(setting.key), literal(setting.text));
        other = QStringLiteral("coalesce(%1, case %2%3 end)").arg(value, key, usual);
    }
    return text + QStringLiteral(" else %1 end").arg(other);
}

// Whether the office's rule refuses what this transaction does: a change of room by the rule
// for changes (the move-in rule's until the office chose one), anything else by the move-in
// rule.
QString ruleNow(int version)
{
    const QString moveIn = QStringLiteral("coalesce(%1, '') = %2")
                               .arg(storedSetting(MoveInRules::settingKey), literal(refuseRule));
    if (version < Schema::changeRuleVersion)
        return moveIn;
    return QStringLiteral("case when %1 is not distinct from %2 then coalesce(%3, %4, '') = %5 "
                          "else %6 end")
        .arg(moveSetting, literal(AuditLog::moveText(AuditLog::Move::ChangeOfRoom)),
             storedSetting(MoveInRules::changeSettingKey), storedSetting(MoveInRules::settingKey),
             literal(refuseRule), moveIn);
}

// The wait after so many wrong passwords, as LoginThrottle counts it.
QString waitBody()
{
    QString cases;
    int failures = 0;
    for (; LoginThrottle::waitAfter(failures) != LoginThrottle::waitAfter(failures + 100);
         ++failures)
        cases += QStringLiteral(" when failures <= %1 then %2")
                     .arg(failures)
                     .arg(LoginThrottle::waitAfter(failures));
    return QStringLiteral("\n    select case%1 else %2 end\n")
        .arg(cases)
        .arg(LoginThrottle::waitAfter(failures));
}

// The account whose password this connection gave, kept in a table of the session's own that
// only the tables' owner can write, so that it ends with the connection.
const QString accountBody = QStringLiteral(R"(
declare
    kept regclass := to_regclass('pg_temp.tarnwick_login');
begin
    if kept is null or (select c.relowner from pg_class c where c.oid = kept)
            <> (select r.oid from pg_roles r where r.rolname = current_user) then
        return null;
    end if;
    return (select l.用户名 from pg_temp.tarnwick_login l limit 1);
end
)");

const QString sameProof = QStringLiteral("sha256(convert_to(%1, 'UTF8')) = "
                                         "sha256(convert_to(coalesce(%2, ''), 'UTF8'))");

// An entry of an account's login: by the account (the name typed), of its row, with what it
// says of it (an SQL text); never the password, nor its proof.
QString loginEntry(const QString &operation, const QString &said)
{
    return QStringLiteral("insert into 操作记录 (%1, 数据库角色) values (tarnwick_now(), who, %2, "
                          "%3, who, null, %4, session_user);")
        .arg(AuditLog::columns, literal(operation), literal(AuditLog::recordName(Record::User)),
             said);
}

// The login through the server: the wait after wrong passwords by the server's clock, the
// account's password checked against the proof, the connection the account's from then on.
// From the version on which the log has the logins, each wrong password and lock is an entry,
// and a wrong password's row says how many came in a row. The login itself is logged by the
// login window (tarnwick_logged_in): each connection of a desk logs in here with its proof.
QString loginBody(int version)
{
    QString body = QStringLiteral(R"(
#variable_conflict use_column
declare
    failures integer;
    last_failure timestamptz;
    wait integer;
    seconds_left integer;
    stored text;
    kept regclass;
begin
    select f.次数, f.最后失败::timestamptz into failures, last_failure from 登录失败 f where f.用户名 = who;
    wait := tarnwick_wait_after(coalesce(failures, 0));
    if wait > 0 and last_failure is not null then
        -- Never longer than the wait itself, whatever clock wrote the time.
        seconds_left := least(ceil(extract(epoch from last_failure + make_interval(secs => wait) - now())), wait);
        if seconds_left > 0 then
            return query select 'wait'::text, seconds_left, null::text;
            return;
        end if;
    end if;
    select u."Password" into stored from "Users" u where u."Name" = who order by u.ctid limit 1;
    if stored like '$argon2id$%' and %1 then
        delete from 登录失败 f where f.用户名 = who;
        kept := to_regclass('pg_temp.tarnwick_login');
        if kept is not null and (select c.relowner from pg_class c where c.oid = kept)
                <> (select r.oid from pg_roles r where r.rolname = current_user) then
            raise exception 'pg_temp.tarnwick_login is not the login of Tarnwick';
        end if;
        if kept is null then
            create temporary table tarnwick_login (用户名 text not null);
        end if;
        delete from pg_temp.tarnwick_login;
        insert into pg_temp.tarnwick_login values (who);
        return query select 'ok'::text, 0, coalesce((select r.角色 from 用户角色 r where r.用户名 = who), '');
        return;
    end if;
    insert into 登录失败 (用户名, 次数, 最后失败) values (who, 1, tarnwick_now())
        on conflict (用户名) do update set 次数 = case when 登录失败.次数 < 10000 then 登录失败.次数 + 1 else 登录失败.次数 end,
            最后失败 = excluded.最后失败;
    return query select 'wrong'::text, 0, null::text;
end
)")
                       .arg(sameProof.arg(QStringLiteral("stored"), QStringLiteral("proof")));
    if (version < Schema::movesLoggedVersion)
        return body;
    const QString counted =
        QStringLiteral("            最后失败 = excluded.最后失败;\n    return query select "
                       "'wrong'::text, 0, null::text;");
    const QString words = QStringLiteral("'%1'");
    body.replace(
        counted,
        QStringLiteral("            最后失败 = excluded.最后失败\n        returning 次数 into "
                       "failures;\n    ") +
            loginEntry(AuditLog::loginFailedText,
                       words.arg(AuditLog::failuresText(QStringLiteral("' || failures || '")))) +
            QStringLiteral("\n    wait := tarnwick_wait_after(failures);\n    if wait > 0 then\n"
                           "        ") +
            loginEntry(AuditLog::lockedText,
                       words.arg(AuditLog::waitText(QStringLiteral("' || wait || '")))) +
            QStringLiteral("\n    end if;\n    return query select 'wrong'::text, failures, "
                           "null::text;"));
    return body;
}

// The login window's login of the account this connection logged in as, for the log.
const QString loggedInBody = QStringLiteral(R"(
declare
    who text := tarnwick_account();
begin
    if who is not null then
        %1
    end if;
end
)");

// The office's rule, when it refuses: no student moves into a room closed to moving in or
// used for the other sex, nor one left fuller than its beds at commit. Until rooms had an
// identity a student lived in the room of its number; from then on in the room of its
// identity, counted as Occupancy counts (its number kept alike by tarnwick_room_of_student).
// A version's code is as that version installed it, so that such a database is still ours.
QList<Function> ruleFunctions(int version)
{
    const QString plpgsql = QStringLiteral("plpgsql"), volatileCode = QStringLiteral("VOLATILE");
    const QString trigger = QStringLiteral("trigger");
    const bool byIdentity = version >= Schema::roomIdentityVersion;
    const auto counted = [&](const QString &row) {
        return byIdentity ? Occupancy::countIn(row)
                          : QStringLiteral("(select count(*) from 学生信息 s where s.房间编号 = "
                                           "%1.房间编号)")
                                .arg(row);
    };
    const auto words = [&](QString body) {
        return body.replace(QStringLiteral("{rule}"), ruleNow(version))
            .replace(QStringLiteral("{room}"),
                     byIdentity ? QStringLiteral("房间标识") : QStringLiteral("房间编号"))
            .replace(QStringLiteral("{numberOfBad}"),
                     byIdentity ? QStringLiteral("r.房间编号") : QStringLiteral("n.房间编号"))
            .replace(QStringLiteral("{livingIn}"), counted(QStringLiteral("n")))
            .replace(QStringLiteral("{inARoom}"),
                     byIdentity ? QStringLiteral("where n.房间标识 is not null ") : QString())
            .replace(QStringLiteral("{livingInNew}"), counted(QStringLiteral("NEW")))
            .replace(QStringLiteral("{roomsMovedInto}"),
                     byIdentity ? QStringLiteral("r.房间编号, c.房间标识")
                                : QStringLiteral("c.房间编号"))
            .replace(QStringLiteral("{byNumber}"),
                     byIdentity ? QStringLiteral("r.房间编号") : QStringLiteral("c.房间编号"))
            .replace(QStringLiteral("{countNow}"),
                     byIdentity ? QStringLiteral("now_living := ") +
                                      Occupancy::countIn(QStringLiteral("room")) + QLatin1Char(';')
                                : QStringLiteral("select count(*) into now_living from 学生信息 s "
                                                 "where s.房间编号 = room.房间编号;"));
    };
    QList<Function> all = {
        {QStringLiteral("tarnwick_rule_new_students"), QString(), trigger, plpgsql, true,
         volatileCode, words(QStringLiteral(R"(
declare
    bad record;
begin
    if not ({rule}) then
        return null;
    end if;
    select {numberOfBad}, r.可否入住, r.使用性别 into bad from new_rows n join 房间信息 r on r.{room} = n.{room}
        where not r.可否入住 or r.使用性别 is distinct from n.性别 order by n.学号 limit 1;
    if found and not bad.可否入住 then
        raise exception '房间[%]不能入住', bad.房间编号 using errcode = 'check_violation';
    elsif found then
        raise exception '房间[%]供%生使用', bad.房间编号, bad.使用性别 using errcode = 'check_violation';
    end if;
    insert into 入住检查暂存 (事务, {room}, 之前人数)
        select txid_current(), n.{room}, {livingIn} - count(*)
        from new_rows n {inARoom}group by n.{room}
        on conflict do nothing;
    return null;
end
)"))},
        {QStringLiteral("tarnwick_rule_moved_student"), QString(), trigger, plpgsql, true,
         volatileCode, words(QStringLiteral(R"(
declare
    room_open boolean;
    room_sex text;
    moved boolean := NEW.{room} is distinct from OLD.{room};
begin
    if not moved and NEW.性别 is not distinct from OLD.性别 or not ({rule}) then
        return null;
    end if;
    select r.可否入住, r.使用性别 into room_open, room_sex from 房间信息 r where r.{room} = NEW.{room};
    if not found then
        return null;
    end if;
    if moved and not room_open then
        raise exception '房间[%]不能入住', NEW.房间编号 using errcode = 'check_violation';
    end if;
    if room_sex is distinct from NEW.性别 then
        raise exception '房间[%]供%生使用', NEW.房间编号, room_sex using errcode = 'check_violation';
    end if;
    if moved then
        insert into 入住检查暂存 (事务, {room}, 之前人数)
            values (txid_current(), NEW.{room}, {livingInNew} - 1)
            on conflict do nothing;
    end if;
    return null;
end
)"))},
        // At commit: the rooms moved into, locked, so that a desk moving into the same room
        // meanwhile waits and then counts this one's students too. A room that was fuller
        // before keeps what it had (a swap), none gets fuller than its beds.
        {QStringLiteral("tarnwick_rule_full_rooms"), QString(), trigger, plpgsql, true,
         volatileCode, words(QStringLiteral(R"(
declare
    room record;
    now_living bigint;
begin
    for room in select {roomsMovedInto}, c.之前人数, t.限住人数 from 入住检查暂存 c
            join 房间信息 r on r.{room} = c.{room} join 房间类型 t on t.类型编号 = r.房间类型
            where c.事务 = txid_current() order by {byNumber} for no key update of r loop
        {countNow}
        if now_living > room.限住人数 and now_living > room.之前人数 then
            raise exception '房间[%]已住满(限住 % 人,已住 % 人)', room.房间编号, room.限住人数, room.之前人数
                using errcode = 'serialization_failure';
        end if;
    end loop;
    delete from 入住检查暂存 c where c.事务 = txid_current();
    return null;
end
)"))},
    };
    // A student's room is one room by its number and by its identity, whoever writes the row:
    // one given by its number alone (another program, psql) gets the identity of the room that
    // has the number (once rooms have buildings: the only room that has it, else none), one
    // given another identity that room's number.
    if (byIdentity)
        all.append({QStringLiteral("tarnwick_room_of_student"), QString(), trigger, plpgsql, true,
                    volatileCode,
                    QStringLiteral(R"(
begin
    if TG_OP = 'INSERT' and NEW.房间标识 is null
            or TG_OP = 'UPDATE' and NEW.房间编号 is distinct from OLD.房间编号 and NEW.房间标识 is not distinct from OLD.房间标识 then
        NEW.房间标识 := (select r.房间标识 from 房间信息 r where r.房间编号 = NEW.房间编号%1);
    elsif TG_OP = 'INSERT' or NEW.房间标识 is distinct from OLD.房间标识 then
        NEW.房间编号 := coalesce((select r.房间编号 from 房间信息 r where r.房间标识 = NEW.房间标识), NEW.房间编号);
    end if;
    return NEW;
end
)")
                        .arg(version >= Schema::buildingsVersion
                                 ? QStringLiteral(" and not exists (select 1 from 房间信息 o where "
                                                  "o.房间编号 = r.房间编号 and o.房间标识 <> "
                                                  "r.房间标识)")
                                 : QString())});
    return all;
}

QList<Function> functions(int version)
{
    const QString plpgsql = QStringLiteral("plpgsql"), sql = QStringLiteral("sql");
    const QString stable = QStringLiteral("STABLE"), volatileCode = QStringLiteral("VOLATILE");
    const QString trigger = QStringLiteral("trigger"), text = QStringLiteral("text");
    const QString saltLimits = hashLimits();
    QList<Function> all = {
        {QStringLiteral("tarnwick_now"), QString(), text, sql, false, stable,
         QStringLiteral("\n    select to_char(now() at time zone 'UTC', "
                        "'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')\n")},
        {QStringLiteral("tarnwick_account"), QString(), text, plpgsql, true, stable, accountBody},
        {QStringLiteral("tarnwick_role"), QString(), text, plpgsql, true, stable, QStringLiteral(R"(
declare
    who text := tarnwick_account();
begin
    if who is null or not exists (select 1 from "Users" u where u."Name" = who) then
        return null;
    end if;
    return coalesce((select r.角色 from 用户角色 r where r.用户名 = who), '');
end
)")},
        {QStringLiteral("tarnwick_actor"), QString(), text, sql, true, stable,
         QStringLiteral("\n    select coalesce(tarnwick_account(), "
                        "nullif(current_setting('tarnwick.user', true), ''), "
                        "session_user::text)\n")},
        {QStringLiteral("tarnwick_wait_after"), QStringLiteral("failures integer"),
         QStringLiteral("integer"), sql, false, QStringLiteral("IMMUTABLE"), waitBody()},
        // The salt of a name nobody has is made from the name and a secret of the database:
        // the same every time, like a real one, and telling nothing.
        {QStringLiteral("tarnwick_login_salt"), QStringLiteral("who text"), text, sql, true, stable,
         QStringLiteral(R"(
    select coalesce(
        (select substring(u."Password" from '^[$]argon2id[$]v=19[$]m=[0-9]+,t=[0-9]+,p=1[$][A-Za-z0-9+/]+[$]')
            from "Users" u where u."Name" = who order by u.ctid limit 1),
        %1 || rtrim(encode(substring(sha256(convert_to(who || s.口令盐, 'UTF8')) from 1 for 16), 'base64'), '=') || '$')
    from 服务器状态 s where s.键 = 1
)")
             .arg(literal(saltLimits))},
        {QStringLiteral("tarnwick_login"), QStringLiteral("who text, proof text"),
         QStringLiteral("TABLE(结果 text, 等待秒数 integer, 角色 text)"), plpgsql, true,
         volatileCode, loginBody(version)},
        {QStringLiteral("tarnwick_accounts"), QString(),
         QStringLiteral("TABLE(名称 text, 角色 text)"), plpgsql, true, stable,
         QStringLiteral(R"(
declare
    me text := tarnwick_account();
    mine text := tarnwick_role();
begin
    return query select u."Name", r.角色 from "Users" u left join 用户角色 r on r.用户名 = u."Name"
        where mine = %1 or u."Name" = me order by u.ctid;
end
)")
             .arg(literal(administrator))},
        {QStringLiteral("tarnwick_check_password"), QStringLiteral("proof text"),
         QStringLiteral("boolean"), sql, true, stable,
         QStringLiteral(R"(
    select coalesce((select u."Password" like '$argon2id$%' and %1 from "Users" u
        where u."Name" = tarnwick_account() order by u.ctid limit 1), false)
)")
             .arg(sameProof.arg(QStringLiteral("u.\"Password\""), QStringLiteral("proof")))},
        // An account's own new password, with the proof of the one it has; any account's, for
        // an administrator.
        {QStringLiteral("tarnwick_set_password"),
         QStringLiteral("who text, old_proof text, new_hash text"), text, plpgsql, true,
         volatileCode,
         QStringLiteral(R"(
declare
    me text := tarnwick_account();
    target tid;
    stored text;
begin
    if me is null or new_hash is null or new_hash not like '$argon2id$%' then
        return 'refused';
    end if;
    select u.ctid, u."Password" into target, stored from "Users" u where u."Name" = who order by u.ctid limit 1;
    if target is null then
        return 'gone';
    end if;
    if tarnwick_role() is distinct from %1 then
        if who is distinct from me then
            return 'refused';
        end if;
        if old_proof is null or not (%2) then
            return 'wrong';
        end if;
    end if;
    -- A new password, logged as one whatever the caller set.
    perform set_config('tarnwick.same_password', '', true);
    update "Users" set "Password" = new_hash where ctid = target;
    delete from 登录失败 f where f.用户名 = who;
    return 'ok';
end
)")
             .arg(literal(administrator),
                  sameProof.arg(QStringLiteral("stored"), QStringLiteral("old_proof")))},
        // What a desk's role may change, checked before each statement: nothing before its
        // login, and only as an administrator what only an administrator may do. The tables'
        // owner works as always. Runs as the desk's role, whose row security it asks about.
        {QStringLiteral("tarnwick_refuse"), QString(), trigger, plpgsql, false, volatileCode,
         QStringLiteral(R"(
declare
    mine text;
begin
    if not row_security_active(TG_RELID) then
        return null;
    end if;
    mine := tarnwick_role();
    if mine is null then
        raise exception '请先登录 Tarnwick。' using errcode = 'insufficient_privilege';
    end if;
    if TG_ARGV[1] = 'nobody' or (TG_ARGV[1] = 'administrator' and mine is distinct from %1) then
        raise exception '%', TG_ARGV[0] using errcode = 'insufficient_privilege';
    end if;
    return null;
end
)")
             .arg(literal(administrator))},
        // A stay that ended is history: a desk changes only those that last.
        {QStringLiteral("tarnwick_keep_ended_stays"), QString(), trigger, plpgsql, false,
         volatileCode, QStringLiteral(R"(
begin
    if row_security_active(TG_RELID) and OLD.迁出日期 is not null then
        raise exception '已经结束的住宿记录不能修改。' using errcode = 'insufficient_privilege';
    end if;
    return NEW;
end
)")},
        {QStringLiteral("tarnwick_log_students"), QString(), trigger, plpgsql, true, volatileCode,
         rowsBody(Record::Student, version)},
        {QStringLiteral("tarnwick_log_student_edit"), QString(), trigger, plpgsql, true,
         volatileCode, editBody(Record::Student, version)},
        {QStringLiteral("tarnwick_log_rooms"), QString(), trigger, plpgsql, true, volatileCode,
         rowsBody(Record::Room, version)},
        {QStringLiteral("tarnwick_log_room_edit"), QString(), trigger, plpgsql, true, volatileCode,
         editBody(Record::Room, version)},
        {QStringLiteral("tarnwick_log_types"), QString(), trigger, plpgsql, true, volatileCode,
         rowsBody(Record::Type, version)},
        {QStringLiteral("tarnwick_log_type_edit"), QString(), trigger, plpgsql, true, volatileCode,
         editBody(Record::Type, version)},

        // An account comes with its role (stored first) and goes with it (removed after).
        {QStringLiteral("tarnwick_log_user"), QString(), trigger, plpgsql, true, volatileCode,
         QStringLiteral(R"(
begin
    if TG_OP = 'INSERT' then
        %1
    elsif NEW."Password" is distinct from OLD."Password" and current_setting('tarnwick.same_password', true) is distinct from 'on' then
        %2
    end if;
    if TG_OP = 'UPDATE' and NEW."Name" is distinct from OLD."Name" then
        %3
    end if;
    return null;
end
)")
             .arg(entriesFrom(AuditLog::addedText, Record::User, QStringLiteral("NEW.\"Name\""),
                              QStringLiteral("null"), roleTextOf(QStringLiteral("NEW.\"Name\"")),
                              QString()),
                  entriesFrom(AuditLog::passwordText, Record::User, QStringLiteral("NEW.\"Name\""),
                              QStringLiteral("null"), QStringLiteral("null"), QString()),
                  entriesFrom(AuditLog::changedText, Record::User, QStringLiteral("NEW.\"Name\""),
                              QStringLiteral("'Name: ' || OLD.\"Name\""),
                              QStringLiteral("'Name: ' || NEW.\"Name\""), QString()))},
        {QStringLiteral("tarnwick_log_users_gone"), QString(), trigger, plpgsql, true, volatileCode,
         QStringLiteral("\nbegin\n    ") +
             entriesFrom(AuditLog::deletedText, Record::User, QStringLiteral("o.\"Name\""),
                         roleTextOf(QStringLiteral("o.\"Name\"")), QStringLiteral("null"),
                         QStringLiteral("from (select distinct \"Name\" from old_rows) o where "
                                        "not exists (select 1 from \"Users\" u where u.\"Name\" "
                                        "= o.\"Name\") order by o.\"Name\"")) +
             QStringLiteral("\n    return null;\nend\n")},
        // A change of an existing account's role (an account being added or removed says its
        // role itself).
        {QStringLiteral("tarnwick_log_role"), QString(), trigger, plpgsql, true, volatileCode,
         QStringLiteral(R"(
declare
    who text;
    was text := '(无)';
    became text := '(无)';
begin
    if TG_OP <> 'INSERT' then
        who := OLD.用户名;
        was := case when OLD.角色 in (%1, %2) then OLD.角色 else '(无)' end;
    end if;
    if TG_OP <> 'DELETE' then
        who := NEW.用户名;
        became := case when NEW.角色 in (%1, %2) then NEW.角色 else '(无)' end;
    end if;
    if was = became or not exists (select 1 from "Users" u where u."Name" = who) then
        return null;
    end if;
    %3
    return null;
end
)")
             .arg(literal(administrator), literal(Session::roleName(Session::Role::Clerk)),
                  entriesFrom(AuditLog::changedText, Record::User, QStringLiteral("who"),
                              QStringLiteral("'角色: ' || was"),
                              QStringLiteral("'角色: ' || became"), QString()))},
        {QStringLiteral("tarnwick_log_setting"), QString(), trigger, plpgsql, true, volatileCode,
         QStringLiteral(R"(
declare
    setting text;
    was text;
    became text;
begin
    if TG_OP <> 'INSERT' then
        setting := OLD.设置项;
        was := %1;
    end if;
    if TG_OP <> 'DELETE' then
        setting := NEW.设置项;
        became := %2;
    end if;
    if TG_OP = 'INSERT' then
        was := %3;
    elsif TG_OP = 'DELETE' then
        became := %4;
    end if;
    if was is not distinct from became then
        return null;
    end if;
    %5
    return null;
end
)")
             .arg(settingText(QStringLiteral("setting"), QStringLiteral("OLD.值"), version),
                  settingText(QStringLiteral("setting"), QStringLiteral("NEW.值"), version),
                  settingText(QStringLiteral("setting"), QStringLiteral("null"), version),
                  settingText(QStringLiteral("setting"), QStringLiteral("null"), version),
                  entriesFrom(AuditLog::changedText, Record::Settings, QStringLiteral("setting"),
                              QStringLiteral("was"), QStringLiteral("became"), QString()))},
        // A transaction that writes entries is marked, once, for their numbering at its
        // commit.
        {QStringLiteral("tarnwick_mark_log"), QString(), trigger, plpgsql, true, volatileCode,
         QStringLiteral(R"(
begin
    insert into 操作记录待编号 values (txid_current()) on conflict do nothing;
    return null;
end
)")},
        // At commit, each new entry gets the next number of the log, so that the numbers run
        // without a gap: the count is held only while the transaction commits, so that desks
        // wait for each other no longer than that.
        {QStringLiteral("tarnwick_number_log"), QString(), trigger, plpgsql, true, volatileCode,
         QStringLiteral(R"(
begin
    delete from 操作记录待编号 m where m.事务 = txid_current();
    with todo as (select e.编号, row_number() over (order by e.编号) as n from 操作记录 e where e.序号 is null),
        counted as (update 服务器状态 s set 操作记录已编号 = s.操作记录已编号 + (select count(*) from todo)
            where s.键 = 1 returning s.操作记录已编号 - (select count(*) from todo) as base)
    update 操作记录 e set 序号 = counted.base + todo.n from todo, counted where e.编号 = todo.编号;
    return null;
end
)")},
    };
    for (const Register &r : registersAt(version)) {
        all.append(
            {r.rows, QString(), trigger, plpgsql, true, volatileCode, rowsBody(r.record, version)});
        all.append(
            {r.edit, QString(), trigger, plpgsql, true, volatileCode, editBody(r.record, version)});
    }
    // A visitor's whole number, for an administrator (or the tables' owner): a desk's role may
    // not read the column itself.
    if (version >= Schema::registersVersion)
        all.append({QStringLiteral("tarnwick_visitor_number"), QStringLiteral("visit bigint"), text,
                    plpgsql, true, stable,
                    QStringLiteral(R"(
begin
    if not pg_has_role(session_user, (select c.relowner from pg_class c where c.oid = '%1'::regclass), 'USAGE')
            and tarnwick_role() is distinct from %2 then
        raise exception %3 using errcode = 'insufficient_privilege';
    end if;
    return (select v.%4 from %1 v where v.访客编号 = visit);
end
)")
                        .arg(visitors, literal(administrator),
                             literal(Rights::whyNot(Rights::Right::ReadIdNumbers)), wholeNumber)});
    if (version >= Schema::movesLoggedVersion)
        all.append({QStringLiteral("tarnwick_logged_in"), QString(), QStringLiteral("void"),
                    plpgsql, true, volatileCode,
                    loggedInBody.arg(
                        loginEntry(AuditLog::loggedInText, roleTextOf(QStringLiteral("who"))))});
    if (version >= Schema::studentNotesVersion)
        all.append(
            {QStringLiteral("tarnwick_log_notes"), QString(), trigger, plpgsql, true, volatileCode,
             QStringLiteral(R"(
begin
    if TG_OP = 'INSERT' and NEW.备注 <> '' then
        %1
    elsif TG_OP = 'UPDATE' and NEW.备注 is distinct from OLD.备注 then
        %2
    end if;
    return null;
end
)")
                 .arg(entriesWith(literal(AuditLog::addedText), Record::Student,
                                  QStringLiteral("cast(NEW.学号 as text)"), QStringLiteral("null"),
                                  literal(AuditLog::notesLabel) + QStringLiteral(" || NEW.备注"),
                                  QString()),
                      entriesWith(literal(AuditLog::changedText), Record::Student,
                                  QStringLiteral("cast(NEW.学号 as text)"),
                                  literal(AuditLog::notesLabel) + QStringLiteral(" || OLD.备注"),
                                  literal(AuditLog::notesLabel) + QStringLiteral(" || NEW.备注"),
                                  QString()))});
    if (version >= Schema::buildingsVersion)
        all += QList<Function>{{QStringLiteral("tarnwick_log_buildings"), QString(), trigger,
                                plpgsql, true, volatileCode, rowsBody(Record::Building, version)},
                               {QStringLiteral("tarnwick_log_building_edit"), QString(), trigger,
                                plpgsql, true, volatileCode, editBody(Record::Building, version)}};
    // Every entry of a transaction in one batch (the transaction's own number); while the
    // program undoes an entry's change, the students' entries say so and name that entry.
    if (version >= Schema::undoVersion)
        all.append({QStringLiteral("tarnwick_batch_log"), QString(), trigger, plpgsql, false,
                    volatileCode,
                    QStringLiteral(R"(
declare
    undoes text := coalesce(current_setting('tarnwick.undoes', true), '');
begin
    NEW.批次 := coalesce(NEW.批次, txid_current());
    if NEW.撤销 is null and undoes <> '' then
        NEW.撤销 := undoes::bigint;
        if NEW.对象 = %1 then
            NEW.操作 := current_setting('tarnwick.undo_word', true);
        end if;
    end if;
    return NEW;
end
)")
                        .arg(literal(AuditLog::recordName(Record::Student)))});
    all += ruleFunctions(version);
    if (version >= Schema::feesVersion) {
        all += {
            {QStringLiteral("tarnwick_log_terms"), QString(), trigger, plpgsql, true, volatileCode,
             rowsBody(Record::Term, version)},
            {QStringLiteral("tarnwick_log_term_edit"), QString(), trigger, plpgsql, true,
             volatileCode, editBody(Record::Term, version)},
            {QStringLiteral("tarnwick_log_prices"), QString(), trigger, plpgsql, true, volatileCode,
             rowsBody(Record::Price, version)},
            {QStringLiteral("tarnwick_log_charges"), QString(), trigger, plpgsql, true,
             volatileCode, rowsBody(Record::Charge, version)},
            {QStringLiteral("tarnwick_log_fee_entries"), QString(), trigger, plpgsql, true,
             volatileCode, rowsBody(Record::Payment, version)},
            // The kinds of fees' entries only an administrator makes (a correction, a
            // refund), after each statement that adds entries: pairs of a kind and why not.
            {QStringLiteral("tarnwick_refuse_fee_kinds"), QString(), trigger, plpgsql, false,
             volatileCode,
             QStringLiteral(R"(
declare
    i integer := 0;
begin
    if not row_security_active(TG_RELID) or tarnwick_role() is not distinct from %1 then
        return null;
    end if;
    while i < TG_NARGS loop
        if exists (select 1 from new_rows n where n.类别 = TG_ARGV[i]) then
            raise exception '%', TG_ARGV[i + 1] using errcode = 'insufficient_privilege';
        end if;
        i := i + 2;
    end loop;
    return null;
end
)")
                 .arg(literal(administrator))},
        };
    }
    return all;
}

// The fees: terms and prices are an administrator's; a clerk records payments and generates a
// term's charges, never a correction or a refund; a charge or an entry is never changed nor
// removed (a correction is an entry of its own); receipt numbers are taken, never given back;
// the accounts' sums go with every entry. Each charge and entry, term and price is logged.
QList<Trigger> feeTriggers()
{
    using Rights::Right;
    const QString logged = QStringLiteral("logged"), adminOnly = QStringLiteral("administrator"),
                  nobody = QStringLiteral("nobody");
    const QStringList events{QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                             QStringLiteral("DELETE")};
    QList<Trigger> all;
    const auto rights = [&](const QString &table, const QString &event, const QString &who,
                            const QString &why) {
        all.append({QStringLiteral("tarnwick_rights_%1").arg(event.toLower()), table, event, true,
                    false, false, QStringLiteral("tarnwick_refuse"), QStringList{why, who}});
    };
    for (const QString &event : events)
        rights(QStringLiteral("学期"), event, adminOnly, Rights::whyNot(Right::SetFees));
    rights(QStringLiteral("住宿费标准"), events[0], adminOnly, Rights::whyNot(Right::SetFees));
    rights(QStringLiteral("住宿费标准"), events[1], nobody,
           QStringLiteral("住宿费标准不能修改,请重新设置。"));
    rights(QStringLiteral("住宿费标准"), events[2], adminOnly, Rights::whyNot(Right::SetFees));
    for (const QString &table : {QStringLiteral("住宿费用"), QStringLiteral("住宿费收支")}) {
        rights(table, events[0], logged, QString());
        for (const QString &event : {events[1], events[2]})
            rights(table, event, nobody, QStringLiteral("住宿费的记录不能修改或删除,请冲正。"));
    }
    rights(QStringLiteral("收据号"), events[0], logged, QString());
    rights(QStringLiteral("收据号"), events[1], logged, QString());
    rights(QStringLiteral("收据号"), events[2], nobody, QStringLiteral("收据号不能收回。"));
    for (const QString &table : {QStringLiteral("住宿费账户"), QStringLiteral("住宿费余额")}) {
        for (const QString &event : events)
            rights(table, event, logged, QString());
    }
    all.append({QStringLiteral("tarnwick_fee_kinds"), QStringLiteral("住宿费用"), events[0], false,
                false, false, QStringLiteral("tarnwick_refuse_fee_kinds"),
                QStringList{QStringLiteral("冲正"), Rights::whyNot(Right::CorrectFees)}});
    all.append({QStringLiteral("tarnwick_fee_kinds"), QStringLiteral("住宿费收支"), events[0],
                false, false, false, QStringLiteral("tarnwick_refuse_fee_kinds"),
                QStringList{QStringLiteral("退费"), Rights::whyNot(Right::RefundFees),
                            QStringLiteral("冲正"), Rights::whyNot(Right::CorrectFees)}});

    // The log.
    all.append({QStringLiteral("tarnwick_log_insert"), QStringLiteral("学期"), events[0], false,
                false, false, QStringLiteral("tarnwick_log_terms")});
    all.append({QStringLiteral("tarnwick_log_delete"), QStringLiteral("学期"), events[2], false,
                false, false, QStringLiteral("tarnwick_log_terms")});
    all.append({QStringLiteral("tarnwick_log_update"), QStringLiteral("学期"), events[1], false,
                true, false, QStringLiteral("tarnwick_log_term_edit")});
    all.append({QStringLiteral("tarnwick_log_insert"), QStringLiteral("住宿费标准"), events[0],
                false, false, false, QStringLiteral("tarnwick_log_prices")});
    all.append({QStringLiteral("tarnwick_log_delete"), QStringLiteral("住宿费标准"), events[2],
                false, false, false, QStringLiteral("tarnwick_log_prices")});
    all.append({QStringLiteral("tarnwick_log_insert"), QStringLiteral("住宿费用"), events[0], false,
                false, false, QStringLiteral("tarnwick_log_charges")});
    all.append({QStringLiteral("tarnwick_log_insert"), QStringLiteral("住宿费收支"), events[0],
                false, false, false, QStringLiteral("tarnwick_log_fee_entries")});
    return all;
}

QList<Trigger> triggers(int version)
{
    using Rights::Right;
    const QString logged, adminOnly = QStringLiteral("administrator");
    const QString refuse = QStringLiteral("tarnwick_refuse");
    QList<Trigger> all;
    // What a desk's role may change.
    const auto rights = [&](const QString &table, const QString &event, const QString &who,
                            const QString &why) {
        all.append({QStringLiteral("tarnwick_rights_%1").arg(event.toLower()),
                    table,
                    event,
                    true,
                    false,
                    false,
                    refuse,
                    {why, who.isEmpty() ? QStringLiteral("logged") : who}});
    };
    const QStringList events{QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                             QStringLiteral("DELETE")};
    QStringList studentTables{QStringLiteral("学生信息"), QStringLiteral("学生学籍号")};
    if (version >= Schema::studentNotesVersion)
        studentTables.append(notesTable);
    for (const QString &table : std::as_const(studentTables)) {
        for (const QString &event : events)
            rights(table, event, logged, QString());
    }
    rights(QStringLiteral("房间信息"), events[0], logged, QString());
    rights(QStringLiteral("房间信息"), events[1], logged, QString());
    rights(QStringLiteral("房间信息"), events[2], adminOnly, Rights::whyNot(Right::DeleteRooms));
    rights(QStringLiteral("房间类型"), events[0], logged, QString());
    rights(QStringLiteral("房间类型"), events[1], adminOnly, Rights::whyNot(Right::EditTypes));
    rights(QStringLiteral("房间类型"), events[2], adminOnly, Rights::whyNot(Right::DeleteTypes));
    rights(QStringLiteral("住宿记录"), events[0], logged, QString());
    rights(QStringLiteral("住宿记录"), events[1], logged, QString());
    rights(QStringLiteral("住宿记录"), events[2], QStringLiteral("nobody"),
           QStringLiteral("住宿记录不能删除。"));
    for (const QString &table : {QStringLiteral("Users"), QStringLiteral("用户角色")}) {
        for (const QString &event : events)
            rights(table, event, adminOnly, Rights::whyNot(Right::ManageUsers));
    }
    for (const QString &event : events)
        rights(QStringLiteral("办公室设置"), event, adminOnly,
               Rights::whyNot(Right::ChangeSettings));
    // A clerk adds and changes buildings as rooms; only an administrator deletes one.
    if (version >= Schema::buildingsVersion) {
        rights(QStringLiteral("楼栋"), events[0], logged, QString());
        rights(QStringLiteral("楼栋"), events[1], logged, QString());
        rights(QStringLiteral("楼栋"), events[2], adminOnly,
               Rights::whyNot(Right::DeleteBuildings));
    }
    // Clerks enter and close the registers' entries; an administrator deletes one.
    for (const Register &r : registersAt(version)) {
        rights(r.table, events[0], logged, QString());
        rights(r.table, events[1], logged, QString());
        rights(r.table, events[2], adminOnly, Rights::whyNot(Right::DeleteEntries));
    }
    all.append({QStringLiteral("tarnwick_keep_ended"), QStringLiteral("住宿记录"),
                QStringLiteral("UPDATE"), true, true, false,
                QStringLiteral("tarnwick_keep_ended_stays")});

    // The log.
    struct Logged
    {
        QString table, rows, edit;
    };
    QList<Logged> logging = {
        {QStringLiteral("学生信息"), QStringLiteral("tarnwick_log_students"),
         QStringLiteral("tarnwick_log_student_edit")},
        {QStringLiteral("房间信息"), QStringLiteral("tarnwick_log_rooms"),
         QStringLiteral("tarnwick_log_room_edit")},
        {QStringLiteral("房间类型"), QStringLiteral("tarnwick_log_types"),
         QStringLiteral("tarnwick_log_type_edit")},
    };
    if (version >= Schema::buildingsVersion)
        logging.append({QStringLiteral("楼栋"), QStringLiteral("tarnwick_log_buildings"),
                        QStringLiteral("tarnwick_log_building_edit")});
    for (const Register &r : registersAt(version))
        logging.append({r.table, r.rows, r.edit});
    for (const auto &t : std::as_const(logging)) {
        all.append({QStringLiteral("tarnwick_log_insert"), t.table, events[0], false, false, false,
                    t.rows});
        all.append({QStringLiteral("tarnwick_log_delete"), t.table, events[2], false, false, false,
                    t.rows});
        all.append({QStringLiteral("tarnwick_log_update"), t.table, events[1], false, true, false,
                    t.edit});
    }
    if (version >= Schema::studentNotesVersion) {
        for (const QString &event : {events[0], events[1]})
            all.append({QStringLiteral("tarnwick_log_%1").arg(event.toLower()), notesTable, event,
                        false, true, false, QStringLiteral("tarnwick_log_notes")});
    }
    all.append({QStringLiteral("tarnwick_log_row"), QStringLiteral("Users"),
                QStringLiteral("INSERT"), false, true, false, QStringLiteral("tarnwick_log_user")});
    all.append({QStringLiteral("tarnwick_log_update"), QStringLiteral("Users"),
                QStringLiteral("UPDATE"), false, true, false, QStringLiteral("tarnwick_log_user")});
    all.append({QStringLiteral("tarnwick_log_delete"), QStringLiteral("Users"),
                QStringLiteral("DELETE"), false, false, false,
                QStringLiteral("tarnwick_log_users_gone")});
    for (const QString &event : events) {
        all.append({QStringLiteral("tarnwick_log_%1").arg(event.toLower()),
                    QStringLiteral("用户角色"), event, false, true, false,
                    QStringLiteral("tarnwick_log_role")});
        all.append({QStringLiteral("tarnwick_log_%1").arg(event.toLower()),
                    QStringLiteral("办公室设置"), event, false, true, false,
                    QStringLiteral("tarnwick_log_setting")});
    }
    // Without the statement's rows: it only marks the transaction.
    Trigger mark{QStringLiteral("tarnwick_mark"),
                 QStringLiteral("操作记录"),
                 QStringLiteral("INSERT"),
                 false,
                 false,
                 false,
                 QStringLiteral("tarnwick_mark_log")};
    mark.readsRows = false;
    all.append(mark);
    if (version >= Schema::undoVersion)
        all.append({QStringLiteral("tarnwick_batch"), QStringLiteral("操作记录"),
                    QStringLiteral("INSERT"), true, true, false,
                    QStringLiteral("tarnwick_batch_log")});
    all.append({QStringLiteral("tarnwick_number"), QStringLiteral("操作记录待编号"),
                QStringLiteral("INSERT"), false, true, true,
                QStringLiteral("tarnwick_number_log")});

    // The office's rule.
    all.append({QStringLiteral("tarnwick_rule_insert"), QStringLiteral("学生信息"),
                QStringLiteral("INSERT"), false, false, false,
                QStringLiteral("tarnwick_rule_new_students")});
    all.append({QStringLiteral("tarnwick_rule_update"), QStringLiteral("学生信息"),
                QStringLiteral("UPDATE"), false, true, false,
                QStringLiteral("tarnwick_rule_moved_student")});
    all.append({QStringLiteral("tarnwick_rule_full"), QStringLiteral("入住检查暂存"),
                QStringLiteral("INSERT"), false, true, true,
                QStringLiteral("tarnwick_rule_full_rooms")});
    // A student's room, by its number and its identity alike, before the rule reads it.
    if (version >= Schema::roomIdentityVersion) {
        for (const QString &event : {events[0], events[1]})
            all.append({QStringLiteral("tarnwick_room_%1").arg(event.toLower()),
                        QStringLiteral("学生信息"), event, true, true, false,
                        QStringLiteral("tarnwick_room_of_student")});
    }
    if (version >= Schema::feesVersion)
        all += feeTriggers();
    return all;
}

// pg_trigger's tgtype: row 1, before 2, insert 4, delete 8, update 16.
int triggerType(const Trigger &trigger)
{
    int type = (trigger.row ? 1 : 0) | (trigger.before ? 2 : 0);
    if (trigger.event == QLatin1String("INSERT"))
        type |= 4;
    else if (trigger.event == QLatin1String("DELETE"))
        type |= 8;
    else
        type |= 16;
    return type;
}

QString definitionOf(const Trigger &trigger)
{
    QByteArray arguments;
    for (const QString &argument : trigger.arguments)
        arguments += argument.toUtf8() + '\0';
    const QString transition = trigger.transition();
    return QStringLiteral("%1|O|%2|%3|%4|%5")
        .arg(triggerType(trigger))
        .arg(trigger.deferred ? QStringLiteral("11") : QStringLiteral("00"), trigger.function,
             transition.startsWith(u'O')   ? QStringLiteral("old_rows|")
             : transition.startsWith(u'N') ? QStringLiteral("|new_rows")
                                           : QStringLiteral("|"),
             QString::fromLatin1(arguments.toHex()));
}

QString definitionOf(const Function &function)
{
    return QStringLiteral("%1|%2|%3")
        .arg(function.language, function.definer ? QStringLiteral("1") : QStringLiteral("0"),
             function.body);
}

QString createStatement(const Function &function, const QString &schema)
{
    return QStringLiteral("CREATE OR REPLACE FUNCTION %1(%2) RETURNS %3 LANGUAGE %4 %5%6 SET "
                          "search_path = %7, pg_temp AS $body$%8$body$")
        .arg(function.name, function.arguments, function.returns, function.language,
             function.volatility,
             function.definer ? QStringLiteral(" SECURITY DEFINER") : QString(), schema,
             function.body);
}

QString createStatement(const Trigger &trigger)
{
    QStringList arguments;
    for (const QString &argument : trigger.arguments)
        arguments.append(literal(argument));
    const QString transition = trigger.transition();
    return QStringLiteral("CREATE %1TRIGGER %2 %3 %4 ON %5%6%7 FOR EACH %8 EXECUTE FUNCTION "
                          "%9(%10)")
        .arg(trigger.deferred ? QStringLiteral("CONSTRAINT ") : QString(), trigger.name,
             trigger.before ? QStringLiteral("BEFORE") : QStringLiteral("AFTER"), trigger.event,
             quoteIdentifier(trigger.table),
             trigger.deferred ? QStringLiteral(" DEFERRABLE INITIALLY DEFERRED") : QString(),
             transition.isEmpty() ? QString() : QStringLiteral(" REFERENCING ") + transition,
             trigger.row ? QStringLiteral("ROW") : QStringLiteral("STATEMENT"), trigger.function,
             arguments.join(QStringLiteral(", ")));
}

// Who sees which rows: a connection logged in with an account sees the dormitory; only an
// administrator the accounts and the log, and an account its own.
struct Visibility
{
    QString table;
    QString rows;
};

QList<Visibility> visibility(int version)
{
    const QString loggedIn = QStringLiteral("(select tarnwick_role()) is not null");
    const QString asAdministrator =
        QStringLiteral("(select tarnwick_role()) = %1").arg(literal(administrator));
    QList<Visibility> all;
    for (const QString &table :
         {QStringLiteral("房间类型"), QStringLiteral("房间信息"), QStringLiteral("学生信息"),
          QStringLiteral("住宿记录"), QStringLiteral("学生学籍号"), QStringLiteral("办公室设置")})
        all.append({table, loggedIn});
    for (const Register &r : registersAt(version))
        all.append({r.table, loggedIn});
    if (version >= Schema::studentNotesVersion)
        all.append({notesTable, loggedIn});
    if (version >= Schema::buildingsVersion)
        all.append({QStringLiteral("楼栋"), loggedIn});
    all.append({QStringLiteral("Users"),
                asAdministrator + QStringLiteral(" or \"Name\" = (select tarnwick_account())")});
    all.append({QStringLiteral("用户角色"),
                asAdministrator + QStringLiteral(" or 用户名 = (select tarnwick_account())")});
    if (version >= Schema::feesVersion) {
        for (const QString &table :
             {QStringLiteral("学期"), QStringLiteral("住宿费标准"), QStringLiteral("住宿费用"),
              QStringLiteral("住宿费收支"), QStringLiteral("收据号"), QStringLiteral("住宿费账户"),
              QStringLiteral("住宿费余额")})
            all.append({table, loggedIn});
    }
    all.append({QStringLiteral("重名用户"), asAdministrator});
    all.append({QStringLiteral("操作记录"), asAdministrator});
    // No connection but the owner's reads these at all.
    all.append({QStringLiteral("登录失败"), QStringLiteral("false")});
    for (const QString &table : tables())
        all.append({table, QStringLiteral("false")});
    return all;
}

// The date columns of ours, each with the name of its check, as the server names a column's
// own.
QList<std::pair<QString, const Schema::Column *>> datesChecked(const Schema::Table &table)
{
    QList<std::pair<QString, const Schema::Column *>> dates;
    for (const Schema::Column &column : table.columns) {
        if (column.kind == Schema::Kind::OptionalDate || column.kind == Schema::Kind::Date)
            dates.append(
                {table.name + QLatin1Char('_') + column.name + QStringLiteral("_check"), &column});
    }
    return dates;
}

// Each date column of the version's tables carries its check.
QStringList dateChecks(int version)
{
    QStringList statements;
    for (const Schema::Table &table : Schema::tablesAt(version)) {
        for (const auto &[name, column] : datesChecked(table)) {
            statements.append(
                QStringLiteral("DO $body$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE "
                               "conrelid = %1::regclass AND conname = %2) THEN ALTER TABLE %3 "
                               "ADD CONSTRAINT %4 CHECK (%5 IS NULL OR %5 ~ "
                               "'^[0-9]{4}-[0-1][0-9]-[0-3][0-9]$') NOT VALID; END IF; END "
                               "$body$")
                    .arg(literal(quoteIdentifier(table.name)), literal(name),
                         quoteIdentifier(table.name), quoteIdentifier(name),
                         quoteIdentifier(column->name)));
        }
    }
    return statements;
}

} // namespace

const QStringList &tables()
{
    static const QStringList names{QStringLiteral("服务器状态"), QStringLiteral("操作记录待编号"),
                                   QStringLiteral("入住检查暂存")};
    return names;
}

bool install(Engine &db, int version, EngineError *error)
{
    Recordset rows;
    if (!db.execute(QStringLiteral("select quote_ident(current_schema())"), {}, &rows, error))
        return false;
    const QString schema = rows.field(0).toString();
    QStringList statements{
        QStringLiteral("CREATE TABLE IF NOT EXISTS 服务器状态 (键 smallint PRIMARY KEY CHECK (键 = "
                       "1), 操作记录已编号 bigint NOT NULL, 口令盐 text NOT NULL)"),
        QStringLiteral("INSERT INTO 服务器状态 VALUES (1, 0, gen_random_uuid()::text) ON CONFLICT "
                       "DO NOTHING"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS 操作记录待编号 (事务 bigint PRIMARY KEY)"),
    };
    // The rooms a transaction moves into, by what a student lives in: its number, later its
    // room's identity. The table holds rows only while a transaction commits, so the one of
    // the version before is made again.
    if (version >= Schema::roomIdentityVersion)
        statements << QStringLiteral("DO $body$ BEGIN IF EXISTS (SELECT 1 FROM "
                                     "information_schema.columns WHERE table_schema = "
                                     "current_schema() AND table_name = '入住检查暂存' AND "
                                     "column_name = '房间编号') THEN DROP TABLE 入住检查暂存; END "
                                     "IF; END $body$")
                   << QStringLiteral(
                          "CREATE TABLE IF NOT EXISTS 入住检查暂存 (事务 bigint NOT NULL, "
                          "房间标识 bigint NOT NULL, 之前人数 bigint NOT NULL, PRIMARY "
                          "KEY (事务, 房间标识))");
    else
        statements << QStringLiteral(
            "CREATE TABLE IF NOT EXISTS 入住检查暂存 (事务 bigint NOT NULL, 房间编号 "
            "smallint NOT NULL, 之前人数 bigint NOT NULL, PRIMARY KEY (事务, 房间编号))");
    statements += dateChecks(version);
    // Rows from before a check or a reference was kept may not fit it: those stay as they
    // are, the check or reference then holds for new rows only, and check names the rows.
    statements.append(QStringLiteral(R"(DO $body$
DECLARE
    c record;
BEGIN
    FOR c IN SELECT conrelid::regclass AS t, conname FROM pg_constraint
            WHERE connamespace = current_schema()::regnamespace AND NOT convalidated AND contype IN ('f', 'c') LOOP
        BEGIN
            EXECUTE format('ALTER TABLE %s VALIDATE CONSTRAINT %I', c.t, c.conname);
        EXCEPTION WHEN foreign_key_violation OR check_violation THEN
            NULL;
        END;
    END LOOP;
END
$body$)"));
    for (const Function &function : functions(version)) {
        statements.append(createStatement(function, schema));
        statements.append(QStringLiteral("REVOKE ALL ON FUNCTION %1(%2) FROM PUBLIC")
                              .arg(function.name, function.arguments));
    }
    for (const Trigger &trigger : triggers(version)) {
        statements.append(QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2")
                              .arg(trigger.name, quoteIdentifier(trigger.table)));
        statements.append(createStatement(trigger));
    }
    for (const Visibility &rows : visibility(version)) {
        const QString table = quoteIdentifier(rows.table);
        statements.append(QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(table));
        statements.append(QStringLiteral("DROP POLICY IF EXISTS tarnwick_rows ON %1").arg(table));
        statements.append(QStringLiteral("CREATE POLICY tarnwick_rows ON %1 USING (%2) WITH "
                                         "CHECK (%2)")
                              .arg(table, rows.rows));
    }
    // Entries from before the log was numbered (or copied from a file) are numbered now, in
    // the order they were written; the count goes on after the highest number.
    statements.append(QStringLiteral("UPDATE 服务器状态 SET 操作记录已编号 = "
                                     "greatest(操作记录已编号, (SELECT coalesce(max(序号), "
                                     "0) FROM 操作记录)) WHERE 键 = 1"));
    statements.append(QStringLiteral(
        "WITH todo AS (SELECT 编号, row_number() OVER (ORDER BY 编号) AS n FROM 操作记录 WHERE "
        "序号 "
        "IS NULL), counted AS (UPDATE 服务器状态 s SET 操作记录已编号 = s.操作记录已编号 + (SELECT "
        "count(*) FROM todo) WHERE s.键 = 1 RETURNING s.操作记录已编号 - (SELECT count(*) FROM "
        "todo) AS base) UPDATE 操作记录 e SET 序号 = counted.base + todo.n FROM todo, counted "
        "WHERE e.编号 = todo.编号"));
    for (const QString &sql : std::as_const(statements)) {
        if (!db.execute(sql, {}, nullptr, error))
            return false;
    }
    return true;
}

namespace {

bool nameOn(Engine &db, bool transaction, EngineError *error)
{
    if (db.dialect() != Engine::Dialect::Postgres)
        return true;
    Recordset set;
    return db.execute(QStringLiteral("select set_config('tarnwick.user', ?, %1)")
                          .arg(transaction ? QStringLiteral("true") : QStringLiteral("false")),
                      {Session::user()}, &set, error);
}

} // namespace

bool nameWhoChanges(Engine &db, EngineError *error)
{
    return nameOn(db, true, error);
}

bool nameWhoWorks(Engine &db, EngineError *error)
{
    return nameOn(db, db.inTransaction(), error);
}

bool dropDateChecks(Engine &db, EngineError *error)
{
    for (const Schema::Table &table : Schema::tables()) {
        for (const auto &[name, column] : datesChecked(table)) {
            if (!db.execute(QStringLiteral("ALTER TABLE IF EXISTS %1 DROP CONSTRAINT IF EXISTS %2")
                                .arg(quoteIdentifier(table.name), quoteIdentifier(name)),
                            {}, nullptr, error))
                return false;
        }
    }
    return true;
}

QString triggerDefinition(const QString &table, const QString &name, int version)
{
    for (const Trigger &trigger : triggers(version)) {
        if (trigger.table == table && trigger.name == name)
            return definitionOf(trigger);
    }
    return QString();
}

QString functionDefinition(const QString &name, int version)
{
    for (const Function &function : functions(version)) {
        if (function.name == name)
            return definitionOf(function);
    }
    return QString();
}

QStringList triggerNames(int version)
{
    QStringList names;
    for (const Trigger &trigger : triggers(version))
        names.append(QStringLiteral("%1 (%2)").arg(trigger.name, trigger.table));
    return names;
}

QStringList functionNames(int version)
{
    QStringList names;
    for (const Function &function : functions(version))
        names.append(function.name);
    return names;
}

namespace {

// The registers for a desk's role (named as SQL names it): every column but a visitor's whole
// number, which it reads through tarnwick_visitor_number, for an administrator.
QStringList registerGrants(const QString &role)
{
    QStringList tables;
    for (const Register &r : registers()) {
        if (r.table != visitors)
            tables.append(r.table);
    }
    QStringList readable;
    for (const QString &column : Schema::table(visitors)->columnNames()) {
        if (column != wholeNumber)
            readable.append(quoteIdentifier(column));
    }
    return {
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO %2")
            .arg(tables.join(QStringLiteral(", ")), role),
        QStringLiteral("GRANT SELECT (%1), INSERT, UPDATE, DELETE ON %2 TO %3")
            .arg(readable.join(QStringLiteral(", ")), visitors, role),
        QStringLiteral("GRANT EXECUTE ON FUNCTION tarnwick_visitor_number(visit bigint) TO %1")
            .arg(role),
    };
}

// The fees: what a desk may do there the rights' triggers say.
QStringList feeGrants(const QString &role)
{
    return {QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON 学期, 住宿费标准, 住宿费用, "
                           "住宿费收支, 收据号, 住宿费账户, 住宿费余额 TO %1")
                .arg(role)};
}

// The grants of what a version brought for a desk's role.
QStringList grantsOf(int version, const QString &role)
{
    if (version == Schema::feesVersion)
        return feeGrants(role);
    if (version == Schema::movesLoggedVersion)
        return {QStringLiteral("GRANT EXECUTE ON FUNCTION tarnwick_logged_in() TO %1").arg(role)};
    if (version == Schema::studentNotesVersion)
        return {QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO %2")
                    .arg(notesTable, role)};
    if (version == Schema::registersVersion)
        return registerGrants(role);
    return {};
}

} // namespace

bool grantToDesks(Engine &db, int version, EngineError *error)
{
    // The desks' roles are those the students' table is granted to.
    Recordset roles;
    if (!db.execute(QStringLiteral("select distinct a.grantee::regrole::text from pg_class c, "
                                   "aclexplode(c.relacl) a where c.oid = '学生信息'::regclass "
                                   "and a.privilege_type = 'INSERT' and a.grantee <> c.relowner "
                                   "and a.grantee <> 0 order by 1"),
                    {}, &roles, error))
        return false;
    for (const QString &role : roles.columnTexts(roles.fieldNames().value(0))) {
        for (const QString &sql : grantsOf(version, role)) {
            if (!db.execute(sql, {}, nullptr, error))
                return false;
        }
    }
    return true;
}

QStringList grantStatements(const QString &role)
{
    const QString r = quoteIdentifier(role);
    QStringList statements{
        // Where everyone may connect already (the server's default), the database's own
        // grants stay as they are.
        QStringLiteral("DO $body$ BEGIN IF NOT has_database_privilege(%1, current_database(), "
                       "'CONNECT') THEN EXECUTE format('GRANT CONNECT ON DATABASE %I TO %s', "
                       "current_database(), %2); END IF; END $body$")
            .arg(literal(role), literal(r)),
        QStringLiteral("DO $body$ BEGIN EXECUTE format('GRANT USAGE ON SCHEMA %I TO %s', "
                       "current_schema(), %1); END $body$")
            .arg(literal(r)),
        QStringLiteral("DO $body$ BEGIN EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA %I "
                       "FROM %s', current_schema(), %1); EXECUTE format('REVOKE ALL ON ALL "
                       "FUNCTIONS IN SCHEMA %I FROM %s', current_schema(), %1); END $body$")
            .arg(literal(r)),
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON 房间类型, 房间信息, 学生信息, "
                       "学生学籍号, 办公室设置, 用户角色, 楼栋 TO %1")
            .arg(r),
        // The notes where the database has them already (an older one gets them, and this
        // grant, when it is upgraded).
        QStringLiteral("DO $body$ BEGIN IF to_regclass(format('%I.学生备注', current_schema())) IS "
                       "NOT NULL THEN EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON "
                       "学生备注 TO %s', %1); END IF; END $body$")
            .arg(literal(r)),
        QStringLiteral("GRANT SELECT, INSERT, UPDATE ON 住宿记录 TO %1").arg(r),
        // Nobody's password hash leaves the server, nor a password in the clear.
        QStringLiteral("GRANT SELECT (\"Name\"), INSERT (\"Name\", \"Password\"), DELETE ON "
                       "\"Users\" TO %1")
            .arg(r),
        QStringLiteral("GRANT SELECT ON 重名用户, 操作记录, %1 TO %2")
            .arg(quoteIdentifier(Schema::versionTable), r),
    };
    statements += feeGrants(r);
    statements += registerGrants(r);
    for (const QString &name :
         {QStringLiteral("tarnwick_login(who text, proof text)"),
          QStringLiteral("tarnwick_login_salt(who text)"), QStringLiteral("tarnwick_accounts()"),
          QStringLiteral("tarnwick_check_password(proof text)"),
          QStringLiteral("tarnwick_set_password(who text, old_proof text, new_hash text)"),
          QStringLiteral("tarnwick_role()"), QStringLiteral("tarnwick_account()"),
          QStringLiteral("tarnwick_logged_in()")})
        statements.append(QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO %2").arg(name, r));
    return statements;
}

bool mustLogIn(Engine &db, bool *must, EngineError *error)
{
    *must = false;
    if (db.dialect() != Engine::Dialect::Postgres)
        return true;
    Recordset rows;
    if (!db.execute(
            QStringLiteral("select coalesce(row_security_active(to_regclass('\"Users\"')), false)"),
            {}, &rows, error))
        return false;
    *must = rows.field(0).toBool();
    return true;
}

bool logIn(Engine &db, const QString &name, const QString &proof, Login *login, EngineError *error)
{
    *login = Login();
    Recordset rows;
    if (!db.execute(QStringLiteral("select 结果, 等待秒数, 角色 from tarnwick_login(?, ?)"),
                    {name, proof}, &rows, error))
        return false;
    const QString kind = rows.field(0).toString();
    login->kind = kind == QLatin1String("ok")     ? Login::Kind::Done
                  : kind == QLatin1String("wait") ? Login::Kind::Wait
                                                  : Login::Kind::Wrong;
    login->seconds = int(rows.field(1).toInt());
    login->role = rows.field(2).toString();
    // A wrong password's row gives the count in a row where a wait's gives the seconds.
    if (login->kind == Login::Kind::Wrong) {
        login->failures = login->seconds;
        login->seconds = 0;
    }
    return true;
}

bool loggedIn(Engine &db, EngineError *error)
{
    Recordset rows;
    return db.execute(QStringLiteral("select tarnwick_logged_in()"), {}, &rows, error);
}

bool saltOf(Engine &db, const QString &name, QString *salt, EngineError *error)
{
    Recordset rows;
    if (!db.execute(QStringLiteral("select tarnwick_login_salt(?)"), {name}, &rows, error))
        return false;
    *salt = rows.field(0).toString();
    return true;
}

} // namespace ServerCode
