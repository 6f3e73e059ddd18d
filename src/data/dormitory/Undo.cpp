#include "data/dormitory/Undo.h"

#include "data/accounts/AuditLog.h"
#include "data/accounts/Rights.h"
#include "data/base/RoomId.h"
#include "data/base/RoomNames.h"
#include "data/dormitory/RecordOperations.h"
#include "data/dormitory/RegistrarNumbers.h"
#include "data/dormitory/Stays.h"
#include "data/dormitory/StudentNotes.h"
#include "data/engine/Recordset.h"
#include "data/store/DBCtrl.h"

#include <QDateTime>
#include <QMap>

#include <optional>

namespace Undo {

namespace {

using Kind = Outcome::Kind;

const QString student = AuditLog::recordName(AuditLog::Record::Student);

struct Entry
{
    qint64 number = 0;
    QString time, user, operation, record, key;
    std::optional<QString> before, after;
    std::optional<qint64> batch, undoes;
};

const QString entryColumns = QStringLiteral(
    "select 编号, 时间, 用户, 操作, 对象, 记录, 原值, 新值, 批次, 撤销 from 操作记录 ");

std::optional<QString> textOrNone(const Value &value)
{
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

std::optional<qint64> numberOrNone(const Value &value)
{
    return value.isNull() ? std::nullopt : std::optional<qint64>(value.toInt());
}

QList<Entry> entriesIn(const Recordset &rows)
{
    QList<Entry> entries;
    for (int r = 0; r < rows.recordCount(); ++r)
        entries.append({rows.value(r, 0).toInt(), rows.value(r, 1).toString(),
                        rows.value(r, 2).toString(), rows.value(r, 3).toString(),
                        rows.value(r, 4).toString(), rows.value(r, 5).toString(),
                        textOrNone(rows.value(r, 6)), textOrNone(rows.value(r, 7)),
                        numberOrNone(rows.value(r, 8)), numberOrNone(rows.value(r, 9))});
    return entries;
}

Fallible<QList<Entry>> read(const QString &condition, const QList<Value> &params)
{
    Recordset rows;
    if (!DBCtrl::select(entryColumns + condition, params, &rows))
        return DBCtrl::failure();
    return entriesIn(rows);
}

Outcome cannot(const QString &reason)
{
    return Outcome::of(Kind::Refused, cannotText(reason));
}

// The office's rule refusing a room a student would go back into, said as the undo's refusal.
Outcome asUndo(Outcome outcome)
{
    if (outcome.is(Kind::Refused) && !outcome.text.isEmpty())
        outcome.text = cannotText(outcome.text);
    return outcome;
}

bool isNotes(const std::optional<QString> &text)
{
    return text && text->startsWith(AuditLog::notesLabel);
}

// A notes entry of a student: its texts are the notes, not the row's fields.
bool isNotesEntry(const Entry &entry)
{
    return isNotes(entry.after) || isNotes(entry.before);
}

// The fields of a student's entry ("姓名: 张三; 性别: 男; ..."), by label: each value runs to
// the next label of those that come after it, so that a value holding "; " stays whole.
QMap<QString, QString> fieldsOf(const QString &text)
{
    QStringList labels;
    for (const AuditLog::Field &field : AuditLog::shapeOf(AuditLog::Record::Student).fields)
        labels.append(field.label);
    QMap<QString, QString> fields;
    qsizetype at = 0;
    qsizetype first = 0;
    while (at < text.size()) {
        qsizetype which = -1;
        for (qsizetype l = first; l < labels.size(); ++l) {
            if (text.mid(at).startsWith(labels.at(l) + QStringLiteral(": "))) {
                which = l;
                break;
            }
        }
        if (which < 0)
            break;
        const qsizetype start = at + labels.at(which).size() + 2;
        qsizetype end = text.size();
        for (qsizetype l = which + 1; l < labels.size(); ++l) {
            const qsizetype next =
                text.indexOf(QStringLiteral("; ") + labels.at(l) + QStringLiteral(": "), start);
            if (next >= 0 && next < end)
                end = next;
        }
        fields.insert(labels.at(which), text.mid(start, end - start));
        first = which + 1;
        at = end + 2;
    }
    return fields;
}

// What a change did to one student, from its entries: whether the student was there before
// and after it, the fields as they were before it, and the notes before it when it changed them.
struct Net
{
    qint16 number = 0;
    bool known = false; // any entry of the row
    bool before = false, after = false;
    QMap<QString, QString> fields;
    std::optional<QString> notes;
};

QList<Net> netOf(const QList<Entry> &batch)
{
    QList<Net> all;
    QMap<QString, qsizetype> at;
    for (const Entry &entry : batch) {
        if (!at.contains(entry.key)) {
            at.insert(entry.key, all.size());
            all.append(Net{qint16(entry.key.toInt())});
        }
        Net &net = all[at.value(entry.key)];
        if (isNotesEntry(entry)) {
            if (!net.notes)
                net.notes =
                    entry.before ? entry.before->mid(AuditLog::notesLabel.size()) : QString();
            continue;
        }
        const bool added = !entry.before, deleted = !entry.after;
        if (!net.known)
            net.before = !added;
        net.known = true;
        net.after = !deleted;
        if (entry.before) {
            const QMap<QString, QString> was = fieldsOf(*entry.before);
            for (auto f = was.cbegin(); f != was.cend(); ++f) {
                if (!net.fields.contains(f.key()))
                    net.fields.insert(f.key(), f.value());
            }
        }
    }
    return all;
}

// The entry and the change it belongs to, each checked: a student's change of this version of
// the log, nothing after it that depends on it.
struct Found
{
    Entry entry;
    QList<Entry> batch;
};

Fallible<Found> find(qint64 number)
{
    const Fallible<QList<Entry>> entries =
        read(QStringLiteral("where 编号=?"), {Value::integer(number)});
    if (!entries)
        return entries.outcome;
    if (entries->isEmpty())
        return Outcome::of(Kind::Gone);
    const Entry entry = entries->first();
    if (entry.record != student)
        return cannot(QStringLiteral("只有学生的入住、迁出、调换房间和修改能够撤销。"));
    if (!entry.batch)
        return cannot(QStringLiteral("它写在操作记录能够撤销之前。"));
    const Fallible<QList<Entry>> batch =
        read(QStringLiteral("where 批次=? order by 编号"), {Value::integer(*entry.batch)});
    if (!batch)
        return batch.outcome;
    for (const Entry &other : *batch) {
        if (other.record != student)
            return cannot(QStringLiteral("同一次修改还改了%1 %2,只有学生的修改能够撤销。")
                              .arg(other.record, other.key));
    }
    // A later entry of one of its students: the change was undone already, or what came after
    // it stands on it.
    const Fallible<QList<Entry>> later =
        read(QStringLiteral("where 对象=? and 编号>? and 记录 in (select 记录 from 操作记录 where "
                            "批次=?) order by 编号 limit 1"),
             {student, Value::integer(batch->last().number), Value::integer(*entry.batch)});
    if (!later)
        return later.outcome;
    if (!later->isEmpty()) {
        const Entry &next = later->first();
        if (next.undoes) {
            const Fallible<QList<Entry>> undone =
                read(QStringLiteral("where 编号=?"), {Value::integer(*next.undoes)});
            if (!undone)
                return undone.outcome;
            if (!undone->isEmpty() && undone->first().batch == entry.batch)
                return cannot(QStringLiteral("这次修改已经在 %1 由 %2 %3。")
                                  .arg(AuditLog::timeText(next.time), next.user, next.operation));
        }
        return cannot(QStringLiteral("学号 %1 的学生在这之后又有变动(%2 %3 %4),须先撤销后来的"
                                     "修改。")
                          .arg(next.key, AuditLog::timeText(next.time), next.user, next.operation));
    }
    return Found{entry, *batch};
}

// A room by its name as entries give it ("3号楼 512", or its number).
Fallible<RoomId> roomNamed(const QString &name)
{
    Recordset rows;
    if (!DBCtrl::select(QStringLiteral("select 房间标识 from 房间信息 r where %1 = ?")
                            .arg(roomNameSql(QStringLiteral("r"))),
                        {name}, &rows))
        return DBCtrl::failure();
    if (rows.recordCount() == 0)
        return cannot(QStringLiteral("房间 %1 已经不在了。").arg(name));
    return RoomId(rows.value(0, 0).toInt());
}

// What the student's newest stay in the room that has ended kept, where it had them: the bed
// a student goes back to, and the registrar's number that went with the student.
struct LastStay
{
    std::optional<qint16> bed;
    QString registrarNumber;
};

Fallible<LastStay> lastStay(qint16 number, RoomId room)
{
    Recordset rows;
    if (!DBCtrl::select(QStringLiteral("select 床位, 学籍号 from 住宿记录 where 学号=? and "
                                       "房间标识=? and 迁出日期 is not null order by 记录编号 desc "
                                       "limit 1"),
                        {Value(number), Value(room)}, &rows))
        return DBCtrl::failure();
    LastStay stay;
    if (rows.recordCount() == 0)
        return stay;
    if (!rows.value(0, 0).isNull())
        stay.bed = qint16(rows.value(0, 0).toInt());
    stay.registrarNumber = rows.value(0, 1).toString();
    return stay;
}

Fallible<std::optional<qint16>> bedOfLastStay(qint16 number, RoomId room)
{
    const Fallible<LastStay> stay = lastStay(number, room);
    if (!stay)
        return stay.outcome;
    return stay->bed;
}

// Whether another student sleeps in the bed of the room now: a student goes back into the bed
// the student left, or not at all.
Outcome bedFree(RoomId room, const std::optional<qint16> &bed, const QString &roomName)
{
    if (!bed)
        return Outcome::done();
    Recordset rows;
    if (!DBCtrl::select(QStringLiteral("select 学号 from 学生信息 where 房间标识=? and 床位=?"),
                        {Value(room), Value(*bed)}, &rows))
        return DBCtrl::failure();
    if (rows.recordCount() == 0)
        return Outcome::done();
    return cannot(QStringLiteral("房间 %1 的 %2 号床位已经住了学号 %3 的学生。")
                      .arg(roomName)
                      .arg(*bed)
                      .arg(rows.value(0, 0).toInt()));
}

// Whether money was paid or paid back for the student's stay under way: a move-in that has
// payments is no mistake to take back.
Fallible<bool> hasPayments(qint16 number)
{
    Recordset rows;
    if (!DBCtrl::select(
            QStringLiteral("select 1 from 住宿费收支 where 住宿编号 in (select "
                           "coalesce(住宿编号, 记录编号) from 住宿记录 where 学号=? and "
                           "迁出日期 is null) limit 1"),
            {Value(number)}, &rows))
        return DBCtrl::failure();
    return rows.recordCount() > 0;
}

Fallible<bool> isHere(qint16 number)
{
    Recordset rows;
    if (!DBCtrl::select(QStringLiteral("select 1 from 学生信息 where 学号=?"), {Value(number)},
                        &rows))
        return DBCtrl::failure();
    return rows.recordCount() > 0;
}

// The notes a student had when the student left: the newest the log has of the number.
Fallible<std::optional<QString>> notesBefore(qint16 number, qint64 entry)
{
    Recordset rows;
    if (!DBCtrl::select(QStringLiteral("select 新值 from 操作记录 where 对象=? and 记录=? and "
                                       "编号<? and 新值 like ? order by 编号 desc limit 1"),
                        {student, QString::number(number), Value::integer(entry),
                         AuditLog::notesLabel + QStringLiteral("%")},
                        &rows))
        return DBCtrl::failure();
    if (rows.recordCount() == 0)
        return std::optional<QString>();
    return std::optional<QString>(rows.value(0, 0).toString().mid(AuditLog::notesLabel.size()));
}

Value textValue(const QString &text)
{
    return text.isEmpty() ? Value() : Value(text);
}

// A student who left in the change, back as the entries say the student was.
Outcome restore(const Net &net, qint64 firstEntry, const QDate &left, MoveInRules::Consent consent)
{
    const Fallible<bool> here = isHere(net.number);
    if (!here)
        return here.outcome;
    if (*here)
        return cannot(QStringLiteral("学号 %1 已经给了另一名学生。").arg(net.number));
    const Fallible<RoomId> room = roomNamed(net.fields.value(AuditLog::roomLabel));
    if (!room)
        return room.outcome;
    const Fallible<std::optional<QString>> notes = notesBefore(net.number, firstEntry);
    if (!notes)
        return notes.outcome;
    const Fallible<LastStay> stay = lastStay(net.number, *room);
    if (!stay)
        return stay.outcome;
    const std::optional<qint16> bed = stay->bed;
    if (const Outcome free = bedFree(*room, bed, net.fields.value(AuditLog::roomLabel)); !free)
        return free;
    const Stays::StartingOn from(left);
    const Outcome added = DBCtrl::AddStuInfo(
        net.number, net.fields.value(QStringLiteral("姓名")),
        net.fields.value(QStringLiteral("性别")), *room,
        qint16(net.fields.value(QStringLiteral("年龄")).toInt()),
        net.fields.value(QStringLiteral("电话")), net.fields.value(QStringLiteral("班级")),
        net.fields.value(QStringLiteral("入住时间")), consent, bed, *notes);
    if (added.is(Kind::Taken))
        return cannot(QStringLiteral("学号 %1 已经给了另一名学生。").arg(net.number));
    if (added.is(Kind::Gone))
        return cannot(
            QStringLiteral("房间 %1 已经不在了。").arg(net.fields.value(AuditLog::roomLabel)));
    if (!added)
        return asUndo(added);
    return DBCtrl::outcomeOf(stay->registrarNumber.isEmpty() ||
                             RegistrarNumbers::keepNew({{net.number, stay->registrarNumber}}));
}

// A student edited in the change, with the fields it changed as they were.
struct Edit
{
    const Net *net;
    RoomId now;                 // the room the student is in now
    std::optional<RoomId> room; // the room the student goes back to, where it is another
    std::optional<qint16> bed;  // the bed in the room the student lived in (same room: given)
    bool bedGiven = false;
    std::optional<qint16> bedNow;
};

// The fields other than the room and the bed, as they were.
Outcome putFieldsBack(const Net &net)
{
    QStringList assignments;
    QList<Value> params;
    const struct
    {
        const char *label, *column;
        bool optional;
    } columns[] = {{"姓名", "姓名", false},
                   {"性别", "性别", false},
                   {"班级", "班级", true},
                   {"电话", "电话", true},
                   {"入住时间", "日期", false}};
    for (const auto &c : columns) {
        const QString label = QString::fromUtf8(c.label);
        if (!net.fields.contains(label))
            continue;
        assignments.append(QString::fromUtf8(c.column) + QStringLiteral("=?"));
        params.append(c.optional ? textValue(net.fields.value(label))
                                 : Value(net.fields.value(label)));
    }
    if (net.fields.contains(QStringLiteral("年龄"))) {
        assignments.append(QStringLiteral("年龄=?"));
        params.append(Value(qint16(net.fields.value(QStringLiteral("年龄")).toInt())));
    }
    if (assignments.isEmpty())
        return Outcome::done();
    AuditLog::Edit logged;
    if (!AuditLog::beforeEdit(AuditLog::Record::Student, net.number, &logged))
        return DBCtrl::failure();
    params.append(Value(net.number));
    if (!DBCtrl::ExecuteSQL(QStringLiteral("update 学生信息 set ") +
                                assignments.join(QStringLiteral(", ")) +
                                QStringLiteral(" where 学号=?"),
                            params))
        return DBCtrl::failure();
    DBCtrl::noteChange({DBCtrl::Table::Students, net.number});
    return DBCtrl::outcomeOf(Stays::edited(net.number) && AuditLog::afterEdit(logged));
}

// The student into the room and bed of the edit, the other fields as they are now (the rule
// applied already).
Outcome moveBack(const Edit &edit)
{
    Recordset rows;
    if (!DBCtrl::select(QStringLiteral("select 姓名, 性别, 年龄, 电话, 班级 from 学生信息 where "
                                       "学号=?"),
                        {Value(edit.net->number)}, &rows))
        return DBCtrl::failure();
    if (rows.recordCount() == 0)
        return Outcome::of(Kind::Gone);
    return asUndo(DBCtrl::EditStuInfo(
        edit.net->number, rows.value(0, 0).toString(), rows.value(0, 1).toString(),
        edit.room.value_or(edit.now), qint16(rows.value(0, 2).toInt()), rows.value(0, 3).toString(),
        rows.value(0, 4).toString(), MoveInRules::Consent::AppliedToTheWhole, edit.bed));
}

// The students edited back, under the rule for changes where a room or a sex changes back: a
// swap undone is a swap back, which leaves every room as full as it is.
Outcome putBack(const QList<const Net *> &edited, MoveInRules::Consent consent)
{
    QList<Edit> edits;
    QList<MoveInRules::Target> targets;
    QList<RoomId> leaving;
    Recordset rows;
    for (const Net *net : edited) {
        if (!DBCtrl::select(
                QStringLiteral("select 房间标识, 性别, 床位 from 学生信息 where 学号=?"),
                {Value(net->number)}, &rows))
            return DBCtrl::failure();
        if (rows.recordCount() == 0)
            return Outcome::of(Kind::Gone);
        Edit edit{net, RoomId(rows.value(0, 0).toInt()), std::nullopt, std::nullopt};
        if (!rows.value(0, 2).isNull())
            edit.bedNow = qint16(rows.value(0, 2).toInt());
        const QString sexNow = rows.value(0, 1).toString();
        if (net->fields.contains(AuditLog::roomLabel)) {
            const Fallible<RoomId> room = roomNamed(net->fields.value(AuditLog::roomLabel));
            if (!room)
                return room.outcome;
            if (*room != edit.now) {
                edit.room = *room;
                leaving.append(edit.now);
                const Fallible<std::optional<qint16>> bed = bedOfLastStay(net->number, *room);
                if (!bed)
                    return bed.outcome;
                edit.bed = *bed;
            }
        }
        const QString bedLabel = QStringLiteral("床位");
        if (!edit.room && net->fields.contains(bedLabel)) {
            edit.bedGiven = true;
            const QString bed = net->fields.value(bedLabel);
            if (!bed.isEmpty())
                edit.bed = qint16(bed.toInt());
        }
        const QString sex = net->fields.value(QStringLiteral("性别"), sexNow);
        if (edit.room || sex != sexNow)
            targets.append({edit.room.value_or(edit.now), sex, net->number,
                            edit.room ? MoveInRules::allIssues
                                      : MoveInRules::Issues(MoveInRules::Issue::OtherSex)});
        edits.append(edit);
    }
    // Rooms that others of the change leave as these come in stay as full as they are.
    for (MoveInRules::Target &target : targets) {
        if (leaving.removeOne(target.room))
            target.counted =
                MoveInRules::Issues(MoveInRules::Issue::Closed) | MoveInRules::Issue::OtherSex;
    }
    if (!targets.isEmpty()) {
        if (const Outcome rule =
                MoveInRules::apply(targets, consent, MoveInRules::Move::ChangeOfRoom);
            !rule)
            return asUndo(rule);
    }
    for (const Edit &edit : edits) {
        if (const Outcome done = putFieldsBack(*edit.net); !done)
            return done;
        if (edit.net->notes && !StudentNotes::keep(edit.net->number, *edit.net->notes))
            return DBCtrl::failure();
    }
    // Two students each going back into the room (or, in one room, the bed) the other is in: a
    // swap back, beds too.
    const auto swapsWith = [](const Edit &one, const Edit &other) {
        return one.room
                   ? *one.room == other.now
                   : one.bedGiven && one.now == other.now && one.bed && one.bed == other.bedNow;
    };
    if (edits.size() == 2 && swapsWith(edits[0], edits[1]) && swapsWith(edits[1], edits[0]))
        return asUndo(DBCtrl::SwapStuInfo(edits[0].net->number, edits[1].net->number,
                                          MoveInRules::Consent::AppliedToTheWhole,
                                          MoveInRules::Move::ChangeOfRoom));
    for (const Edit &edit : edits) {
        if (edit.room || edit.bedGiven) {
            if (const Outcome free = bedFree(edit.room.value_or(edit.now), edit.bed,
                                             edit.net->fields.value(AuditLog::roomLabel));
                !free)
                return free;
            if (const Outcome moved = moveBack(edit); !moved)
                return moved;
        }
    }
    return Outcome::done();
}

QDate dayOf(const QString &time)
{
    const QDateTime when = QDateTime::fromString(time, Qt::ISODate);
    return when.isValid() ? when.toLocalTime().date() : QDate();
}

} // namespace

QString cannotText(const QString &reason)
{
    return QStringLiteral("这条记录不能撤销: ") + reason;
}

Fallible<Change> changeOf(qint64 entry)
{
    if (const Outcome allowed = Rights::check(Rights::Right::Undo); !allowed)
        return allowed;
    const Fallible<Found> found = find(entry);
    if (!found)
        return found.outcome;
    Change change{entry,
                  found->entry.operation,
                  AuditLog::timeText(found->entry.time),
                  found->entry.user,
                  AuditLog::undoWord(found->entry.operation),
                  {}};
    for (const Entry &e : found->batch) {
        if (!change.students.contains(e.key))
            change.students.append(e.key);
    }
    return change;
}

QString question(const Change &change)
{
    QString who = change.students.mid(0, 5).join(QStringLiteral("、"));
    if (change.students.size() > 5)
        who += QStringLiteral(" 等 %1 名").arg(change.students.size());
    // A redo names the change the undo took back: "重做 … admin 撤销了的删除".
    if (change.undoWord.startsWith(AuditLog::redoPrefix))
        return QStringLiteral("%1 %2 %3 撤销了的%4(学号 %5 的学生)吗?")
            .arg(AuditLog::redoPrefix, change.time, change.user,
                 change.operation.mid(AuditLog::undoPrefix.size()), who);
    return QStringLiteral("%1 %2 %3 的%4(学号 %5 的学生)吗?")
        .arg(AuditLog::undoPrefix, change.time, change.user, change.operation, who);
}

Outcome undo(qint64 entry, MoveInRules::Consent consent)
{
    // What the entries say the work is, before its transaction: a server's log reads it there.
    const Fallible<Change> change = changeOf(entry);
    if (!change)
        return change.outcome;
    const AuditLog::Undoing undoing(entry, change->undoWord);
    return DBCtrl::inOneTransaction(
        [&] {
            if (const Outcome allowed = Rights::check(Rights::Right::Undo); !allowed)
                return allowed;
            const Fallible<Found> found = find(entry);
            if (!found)
                return found.outcome;
            const QList<Net> nets = netOf(found->batch);
            // Students taken out again (an intake undone): a backup of the file first, as
            // before any deletion of many.
            qsizetype leaving = 0;
            for (const Net &net : nets)
                leaving += net.known && !net.before && net.after ? 1 : 0;
            if (leaving > 0) {
                if (const Outcome backedUp =
                        DBCtrl::backedUpBefore(QStringLiteral("select %1").arg(leaving));
                    !backedUp)
                    return backedUp;
            }
            const QDate left = dayOf(found->batch.first().time);
            QList<const Net *> edited;
            for (const Net &net : nets) {
                if (net.known && !net.before && net.after) {
                    const Fallible<bool> here = isHere(net.number);
                    if (!here)
                        return here.outcome;
                    if (!*here)
                        return Outcome::of(Kind::Gone);
                    const Fallible<bool> paid = hasPayments(net.number);
                    if (!paid)
                        return paid.outcome;
                    if (*paid)
                        return cannot(QStringLiteral("学号 %1 的学生入住后已经交过或退过住宿费。")
                                          .arg(net.number));
                    if (const Outcome out = DBCtrl::DelStuInfo(net.number); !out)
                        return out;
                } else if (net.known && net.before && !net.after) {
                    if (const Outcome back =
                            restore(net, found->batch.first().number, left, consent);
                        !back)
                        return back;
                } else if (net.known ? net.before && net.after : net.notes.has_value()) {
                    edited.append(&net);
                }
            }
            return putBack(edited, consent);
        },
        Stays::deleting);
}

} // namespace Undo
