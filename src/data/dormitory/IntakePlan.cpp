#include "data/dormitory/IntakePlan.h"

#include "data/base/RoomNames.h"
#include "data/base/Text.h"
#include "data/dormitory/Buildings.h"
#include "data/dormitory/Occupancy.h"
#include "data/dormitory/RecordOperations.h"
#include "data/dormitory/RegistrarNumbers.h"
#include "data/dormitory/RoomAllocation.h"
#include "data/dormitory/RoomTypes.h"
#include "data/dormitory/Rooms.h"
#include "data/dormitory/Stays.h"
#include "data/dormitory/StudentNotes.h"
#include "data/dormitory/Students.h"

#include <QRegularExpression>
#include <QSet>

namespace Intake {

namespace {

using DBCtrl::Rs;

const QString male = QStringLiteral("男");
const QString female = QStringLiteral("女");

// Full-width digits and letters as plain ones, without blanks around.
QString plain(const QString &text)
{
    return text.normalized(QString::NormalizationForm_KC).trimmed();
}

bool isWholeNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^-?\\d+$"));
    return number.match(text).hasMatch();
}

// What a spreadsheet shows of a long number in a column without a text format, and saves so
// into a .csv: the digits past the first few are lost.
bool isExponentForm(const QString &text)
{
    static const QRegularExpression exponent(QStringLiteral("^\\d+(\\.\\d+)?[eE]\\+?\\d+$"));
    return exponent.match(text).hasMatch();
}

QString exponentProblem(const QString &what, const QString &text)
{
    return QStringLiteral("%1[%2]是科学计数法,后面的数字已经丢失:请把这一列设为文本格式,重新填写后"
                          "再导入")
        .arg(what, text);
}

std::optional<qint16> shortNumber(const QString &text)
{
    if (!isWholeNumber(text))
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < -32768 || value > 32767)
        return std::nullopt;
    return qint16(value);
}

// The last serial day of the spreadsheets' 1900 system: 9999-12-31.
constexpr double lastSerial = 2958465;

// A date cell, a serial number in a date column, or a date written as text: as the program
// reads dates, or as 20080503, the form registrars' systems like. A number that is no day from
// 1900 to 9999 (0, -1, 1e300, NaN) is no date.
std::optional<QDate> dateOf(const QString &text, SheetCell::Kind kind)
{
    if (kind == SheetCell::Kind::Date) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
    }
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    const QRegularExpressionMatch m = compact.match(text);
    if (kind == SheetCell::Kind::Number && !m.hasMatch()) {
        bool ok = false;
        const double serial = text.toDouble(&ok);
        if (ok && serial >= 1 && serial < lastSerial + 1)
            return QDate(1899, 12, 30).addDays(qint64(serial));
        return std::nullopt;
    }
    const QDate date =
        m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt())
                     : Stays::readDate(text);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// What is wrong with a date that is none: a number out of the serial days' range is named so.
QString notADate(const QString &header, const QString &text, SheetCell::Kind kind)
{
    if (kind == SheetCell::Kind::Number)
        return QStringLiteral("%1[%2]不是日期(日期的序号应在 1 到 %3 之间)")
            .arg(header, text)
            .arg(qint64(lastSerial));
    return QStringLiteral("%1[%2]不是日期").arg(header, text);
}

// The birth date in an 18-digit resident identity number, when its check digit holds.
std::optional<QDate> birthOfIdNumber(const QString &number)
{
    static const QRegularExpression form(QStringLiteral("^\\d{17}[\\dX]$"));
    const QString id = number.toUpper();
    if (!form.match(id).hasMatch())
        return std::nullopt;
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (id.at(i).unicode() - '0') * weights[i];
    if (id.at(17) != QLatin1Char("10X98765432"[sum % 11]))
        return std::nullopt;
    const QDate born(id.mid(6, 4).toInt(), id.mid(10, 2).toInt(), id.mid(12, 2).toInt());
    return born.isValid() ? std::optional<QDate>(born) : std::nullopt;
}

int yearsBetween(const QDate &from, const QDate &to)
{
    int years = to.year() - from.year();
    if (to.month() < from.month() || (to.month() == from.month() && to.day() < from.day()))
        --years;
    return years;
}

// The rows of the sheet (by their numbers) that share a key, for a problem that names them.
QString rowList(const QList<int> &rows)
{
    QStringList numbers;
    for (const int row : rows)
        numbers.append(QString::number(row));
    return numbers.join(QStringLiteral("、"));
}

// The fields of one row, each checked on its own.
void readRow(const RawRow &row, const Options &options, Entry *e)
{
    QStringList &problems = e->problems;
    e->sheetRow = row.sheetRow;
    e->included = row.included;
    e->hidden = row.hidden;
    e->notes = row.notes;
    if (e->notes.size() > StudentNotes::longest)
        problems.append(
            QStringLiteral("存入备注的内容太长(最多 %1 个字)").arg(StudentNotes::longest));
    for (const FieldInfo &f : fields()) {
        if (row.kinds[size_t(f.field)] == SheetCell::Kind::Error)
            problems.append(
                QStringLiteral("%1[%2]是公式的错误值").arg(f.header, row.value(f.field)));
    }

    // 学号 and 学籍号: the dormitory's number, the registrar's, or both.
    const QString given = plain(row.value(Field::StudentNo));
    const QString registrar = plain(row.value(Field::RegistrarNo));
    if (!registrar.isEmpty()) {
        if (isExponentForm(registrar))
            problems.append(exponentProblem(QStringLiteral("学籍号"), registrar));
        else if (!RegistrarNumbers::looksLikeOne(registrar))
            problems.append(QStringLiteral("学籍号[%1]应为 10 到 12 位数字").arg(registrar));
        else
            e->registrar = registrar;
    }
    if (!given.isEmpty()) {
        if (RegistrarNumbers::looksLikeOne(given)) {
            if (!e->registrar.isEmpty() && e->registrar != given)
                problems.append(
                    QStringLiteral("学号[%1]与学籍号[%2]不一致").arg(given, e->registrar));
            else
                e->registrar = given;
        } else if (isExponentForm(given)) {
            problems.append(exponentProblem(QStringLiteral("学号"), given));
        } else if (const std::optional<qint16> number = shortNumber(given)) {
            e->number = number;
            e->numberGiven = true;
        } else if (isWholeNumber(given)) {
            problems.append(QStringLiteral("学号[%1]不在 -32768 到 32767 之间,也不是 10 到 12 "
                                           "位的学籍号")
                                .arg(given));
        } else {
            problems.append(QStringLiteral("学号[%1]不是数字").arg(given));
        }
    } else if (registrar.isEmpty()) {
        problems.append(QStringLiteral("没有学号或学籍号"));
    }

    e->name = row.value(Field::Name).trimmed();
    if (e->name.isEmpty())
        problems.append(QStringLiteral("姓名为空"));

    e->sex = plain(row.value(Field::Sex));
    if (e->sex.isEmpty())
        problems.append(QStringLiteral("性别为空"));
    else if (e->sex != male && e->sex != female)
        problems.append(QStringLiteral("性别[%1]不是\"男\"或\"女\"").arg(e->sex));

    const QString age = plain(row.value(Field::Age));
    const QString birth = plain(row.value(Field::BirthDate));
    if (!age.isEmpty()) {
        bool digits = isWholeNumber(age) && !age.startsWith(QLatin1Char('-'));
        const int value = age.toInt();
        if (digits && value <= 32767)
            e->age = qint16(value);
        else if (digits)
            problems.append(QStringLiteral("年龄[%1]太大").arg(age));
        else
            problems.append(QStringLiteral("年龄[%1]不是数字").arg(age));
    } else if (!birth.isEmpty()) {
        const std::optional<QDate> born = dateOf(birth, row.kinds[size_t(Field::BirthDate)]);
        if (!born)
            problems.append(
                notADate(QStringLiteral("出生日期"), birth, row.kinds[size_t(Field::BirthDate)]));
        else if (*born > options.today)
            problems.append(QStringLiteral("出生日期[%1]在今天之后").arg(birth));
        else
            e->age = qint16(qMin(yearsBetween(*born, options.today), 32767));
    } else if (const QString id = plain(row.value(Field::IdNumber)); !id.isEmpty()) {
        const std::optional<QDate> born = birthOfIdNumber(id);
        if (isExponentForm(id))
            problems.append(exponentProblem(QStringLiteral("身份证号"), id));
        else if (!born)
            problems.append(QStringLiteral("身份证号[%1]不是有效的 18 位身份证号(出生日期或校验位"
                                           "不对),无法算出年龄")
                                .arg(id));
        else if (*born > options.today)
            problems.append(QStringLiteral("身份证号[%1]的出生日期在今天之后").arg(id));
        else
            e->age = qint16(qMin(yearsBetween(*born, options.today), 32767));
    }

    e->phone = phoneText(row.value(Field::Phone).trimmed());
    if (isExponentForm(plain(e->phone)))
        problems.append(exponentProblem(QStringLiteral("电话"), e->phone));
    e->className = row.value(Field::Class).trimmed();

    const QString inDate = plain(row.value(Field::InDate));
    if (inDate.isEmpty()) {
        e->inDate = shortDateText(options.today);
    } else if (const std::optional<QDate> date = dateOf(inDate, row.kinds[size_t(Field::InDate)])) {
        e->inDate = shortDateText(*date);
    } else {
        problems.append(
            notADate(QStringLiteral("入住时间"), inDate, row.kinds[size_t(Field::InDate)]));
    }

    // A room by its number, or by its building and number ("3号楼 512"), which the
    // dormitory's rooms tell apart later.
    static const QRegularExpression roomNumber(QStringLiteral("^(.*?)\\s*(-?\\d+)\\s*[室号房]?$"));
    const QString room = plain(row.value(Field::Room));
    if (!room.isEmpty()) {
        const QRegularExpressionMatch m = roomNumber.match(room);
        const std::optional<qint16> number =
            m.hasMatch() ? shortNumber(m.captured(2)) : std::nullopt;
        if (number) {
            e->room = number;
            e->roomBuilding = m.captured(1);
        } else {
            problems.append(QStringLiteral("房间编号[%1]不是房间编号").arg(room));
        }
    }
}

// The rooms by what a row may name them by, found once for the whole sheet: by number, and
// by a building's name with the number run into it ("A1101" for A1 101).
struct RoomIndex
{
    QHash<qint16, QList<const RoomState *>> byNumber;
    QHash<QString, QList<const RoomState *>> byTyped;
    QHash<BuildingId, QString> buildingNames;

    explicit RoomIndex(const Dormitory &dormitory)
    {
        for (const auto &[id, name] : dormitory.buildings)
            buildingNames.insert(id, name);
        for (const RoomState &room : dormitory.rooms) {
            byNumber[room.number].append(&room);
            const QString name = buildingNames.value(room.building);
            if (!name.isEmpty())
                byTyped[name + roomName(QString(), room.number)].append(&room);
        }
    }
};

// The room a row names: its number in the building it names, or, without one, the room of
// that number in no building, else the only room of that number in the buildings the intake
// goes to (all when none); its name, or why there is none.
const RoomState *roomNamed(const Entry &e, const Dormitory &dormitory, const RoomIndex &index,
                           const Options &options, QString *problem)
{
    const qint16 number = *e.room;
    QString building = e.roomBuilding;
    QList<const RoomState *> found;
    if (building.isEmpty()) {
        found = index.byNumber.value(number);
    } else {
        for (const RoomState *room : index.byNumber.value(number)) {
            if (index.buildingNames.value(room->building) == building)
                found.append(room);
        }
        // A building named with the digits run into the number is read by the longest of the
        // names the text starts with.
        for (const RoomState *room :
             index.byTyped.value(e.roomBuilding + QString::number(number))) {
            if (!found.contains(room))
                found.append(room);
        }
    }
    std::sort(found.begin(), found.end(), [](const RoomState *a, const RoomState *b) {
        return std::pair(a->building.value(), a->number) <
               std::pair(b->building.value(), b->number);
    });
    const QString asTyped = roomName(building, number);
    if (found.isEmpty()) {
        *problem = !building.isEmpty() &&
                           std::none_of(dormitory.buildings.cbegin(), dormitory.buildings.cend(),
                                        [&](const auto &b) { return b.second == building; })
                       ? QStringLiteral("没有楼栋[%1]").arg(building)
                       : QStringLiteral("房间[%1]不存在").arg(asTyped);
        return nullptr;
    }
    if (found.size() > 1 && !found.first()->building)
        return found.first();
    const auto within = [&](const RoomState *room) {
        return options.buildings.isEmpty() || options.buildings.contains(room->building);
    };
    QList<const RoomState *> chosen;
    for (const RoomState *room : std::as_const(found)) {
        if (within(room))
            chosen.append(room);
    }
    if (found.size() == 1 && chosen.isEmpty()) {
        *problem = QStringLiteral("房间[%1]不在所选的楼栋中").arg(found.first()->name);
        return nullptr;
    }
    if (chosen.size() != 1) {
        QStringList names;
        for (const RoomState *room : std::as_const(found))
            names.append(room->name);
        *problem = QStringLiteral("房间[%1]在几个楼栋中都有(%2),请写明楼栋,例如“%3”")
                       .arg(asTyped, names.join(QStringLiteral("、")), names.first());
        return nullptr;
    }
    return chosen.first();
}

// Numbers that are the living students' or given twice in the sheet.
void findTakenNumbers(QList<Entry> &entries, const Dormitory &dormitory)
{
    QHash<qint16, QList<int>> byNumber;
    QHash<QString, QList<int>> byRegistrar;
    for (int i = 0; i < entries.size(); ++i) {
        if (!entries[i].included)
            continue;
        if (entries[i].numberGiven)
            byNumber[*entries[i].number].append(i);
        if (!entries[i].registrar.isEmpty())
            byRegistrar[entries[i].registrar].append(i);
    }
    for (Entry &e : entries) {
        if (!e.included)
            continue;
        if (e.numberGiven) {
            const qint16 number = *e.number;
            if (dormitory.students.contains(number))
                e.problems.append(QStringLiteral("学号[%1]已有学生住宿(%2)")
                                      .arg(number)
                                      .arg(dormitory.students.value(number)));
            const QList<int> &same = byNumber.value(number);
            if (same.size() > 1) {
                QList<int> rows;
                for (const int i : same)
                    rows.append(entries[i].sheetRow);
                e.problems.append(QStringLiteral("学号[%1]在表中出现了 %2 次(第 %3 行)")
                                      .arg(number)
                                      .arg(same.size())
                                      .arg(rowList(rows)));
            }
        }
        if (!e.registrar.isEmpty()) {
            if (dormitory.registrars.contains(e.registrar))
                e.problems.append(QStringLiteral("学籍号[%1]的学生已经住宿(学号 %2)")
                                      .arg(e.registrar)
                                      .arg(dormitory.registrars.value(e.registrar)));
            const QList<int> &same = byRegistrar.value(e.registrar);
            if (same.size() > 1) {
                QList<int> rows;
                for (const int i : same)
                    rows.append(entries[i].sheetRow);
                e.problems.append(QStringLiteral("学籍号[%1]在表中出现了 %2 次(第 %3 行)")
                                      .arg(e.registrar)
                                      .arg(same.size())
                                      .arg(rowList(rows)));
            }
        }
    }
}

// The lowest numbers from 1 up that nobody has lived here with, for the rows that bring only
// a registrar's number.
void giveNumbers(QList<Entry> &entries, const Dormitory &dormitory)
{
    QSet<qint16> used = dormitory.numbersUsed;
    for (auto it = dormitory.students.cbegin(); it != dormitory.students.cend(); ++it)
        used.insert(it.key());
    for (const Entry &e : std::as_const(entries)) {
        if (e.included && e.numberGiven)
            used.insert(*e.number);
    }
    int next = 1;
    for (Entry &e : entries) {
        if (!e.included || e.numberGiven || e.registrar.isEmpty())
            continue;
        while (next <= 32767 && used.contains(qint16(next)))
            ++next;
        if (next > 32767) {
            e.problems.append(QStringLiteral("没有空闲的学号了(1 到 32767 都已有学生用过)"));
            continue;
        }
        e.number = qint16(next++);
    }
}

QString sexOfRoom(const RoomState &room)
{
    return room.sex == female ? QStringLiteral("女生") : QStringLiteral("男生");
}

// The rooms the sheet names, in the sheet's order: each must be there, open, of the
// student's sex, and not over its type's capacity with the rows before.
void checkGivenRooms(QList<Entry> &entries, const Dormitory &dormitory, const Options &options,
                     QHash<RoomId, int> *taken)
{
    const RoomIndex index(dormitory);
    for (Entry &e : entries) {
        if (!e.included || !e.room)
            continue;
        QString problem;
        const RoomState *room = roomNamed(e, dormitory, index, options, &problem);
        if (!room) {
            e.problems.append(problem);
            continue;
        }
        e.roomId = room->id;
        e.roomName = room->name;
        const QString name = room->name;
        const qsizetype before = e.problems.size();
        if (room->typeName.isEmpty())
            e.problems.append(QStringLiteral("房间[%1]的房间类型不存在").arg(name));
        if (!room->open)
            e.problems.append(QStringLiteral("房间[%1]不能入住").arg(name));
        if ((e.sex == male || e.sex == female) && room->sex != e.sex)
            e.problems.append(QStringLiteral("房间[%1]是%2宿舍").arg(name).arg(sexOfRoom(*room)));
        // A row that cannot go into the room takes no bed of it.
        if (e.problems.size() > before)
            continue;
        if (room->occupants + ++(*taken)[room->id] > room->capacity)
            e.problems.append(QStringLiteral("房间[%1]将超过限住人数(限住 %2 人,已住 %3 人)")
                                  .arg(name)
                                  .arg(room->capacity)
                                  .arg(room->occupants));
    }
}

void allocateRooms(QList<Entry> &entries, const Dormitory &dormitory, const Options &options,
                   const QHash<RoomId, int> &taken)
{
    QList<RoomAllocation::Room> rooms;
    QList<const RoomState *> states;
    for (const RoomState &room : dormitory.rooms) {
        if (room.typeName.isEmpty() ||
            (!options.buildings.isEmpty() && !options.buildings.contains(room.building)))
            continue;
        rooms.append({room.number, room.type, room.sex, room.open,
                      room.capacity - room.occupants - taken.value(room.id), room.building,
                      room.floor});
        states.append(&room);
    }
    QList<int> wanting;
    QList<RoomAllocation::Student> students;
    for (int i = 0; i < entries.size(); ++i) {
        Entry &e = entries[i];
        if (!e.included || e.room)
            continue;
        if (!options.allocate) {
            e.problems.append(QStringLiteral("没有房间编号"));
            continue;
        }
        if (e.sex != male && e.sex != female)
            continue;
        wanting.append(i);
        students.append({e.sex, e.className});
    }
    const QList<std::optional<int>> found =
        RoomAllocation::place(rooms, students, options.roomType);
    QString typeName = QStringLiteral("任何类型");
    for (const auto &type : dormitory.types) {
        if (options.roomType && type.first == *options.roomType)
            typeName = type.second;
    }
    QString where;
    if (!options.buildings.isEmpty()) {
        QStringList names;
        for (const BuildingId id : options.buildings) {
            QString name = noBuildingText;
            for (const auto &[building, buildingName] : dormitory.buildings) {
                if (building == id)
                    name = buildingName;
            }
            names.append(name);
        }
        where = QStringLiteral(",") + names.join(QStringLiteral("、"));
    }
    for (int k = 0; k < wanting.size(); ++k) {
        Entry &e = entries[wanting[k]];
        e.roomAllocated = found[k].has_value();
        if (!found[k]) {
            e.problems.append(
                QStringLiteral("没有可分配的空床位(%1生宿舍,%2%3)").arg(e.sex, typeName, where));
            continue;
        }
        const RoomState &room = *states[*found[k]];
        e.room = room.number;
        e.roomId = room.id;
        e.roomName = room.name;
    }
}

bool samePlan(const Plan &a, const Plan &b)
{
    if (a.entries.size() != b.entries.size())
        return false;
    for (int i = 0; i < a.entries.size(); ++i) {
        const Entry &x = a.entries[i];
        const Entry &y = b.entries[i];
        if (x.ready() != y.ready() || x.number != y.number || x.roomId != y.roomId)
            return false;
    }
    return true;
}

} // namespace

Fallible<Dormitory> readDormitory()
{
    Dormitory dormitory;
    Dormitory *d = &dormitory;
    const Fallible<QList<RoomTypes::RoomType>> types = RoomTypes::list();
    if (!types)
        return types.outcome;
    for (const RoomTypes::RoomType &type : *types)
        d->types.append({type.id, type.name});
    const Fallible<QHash<RoomId, qint64>> occupants = Occupancy::ofEveryRoom();
    if (!occupants)
        return occupants.outcome;
    const Fallible<Rows<Rooms::Room>> rooms = Rooms::list();
    if (!rooms)
        return rooms.outcome;
    for (int r = 0; r < rooms->size(); ++r) {
        const Rooms::Room found = rooms->at(r);
        RoomState room;
        room.number = found.number;
        room.id = found.id;
        room.type = found.type;
        room.open = found.canUse;
        room.sex = found.sex;
        room.typeName = found.typeName; // empty, and no beds, when the type is not there
        room.capacity = found.capacity;
        room.occupants = int(occupants->value(found.id));
        room.building = found.building;
        room.name = found.name();
        room.floor = found.floor;
        d->rooms.insert(room.id, room);
    }
    const Fallible<QList<Buildings::Building>> buildings = Buildings::list();
    if (!buildings)
        return buildings.outcome;
    for (const Buildings::Building &building : *buildings)
        d->buildings.append({building.id, building.name});
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select 学号, 姓名 from 学生信息")))
        return DBCtrl::failure();
    for (int r = 0; r < Rs.recordCount(); ++r)
        d->students.insert(qint16(Rs.value(r, 0).toInt()), Rs.value(r, 1).toString());
    Fallible<QSet<qint16>> used = Students::numbersEverUsed();
    if (!used)
        return used.outcome;
    d->numbersUsed = std::move(*used);
    QHash<qint16, QString> registrars;
    if (!RegistrarNumbers::all(&registrars))
        return DBCtrl::failure();
    for (auto it = registrars.cbegin(); it != registrars.cend(); ++it)
        d->registrars.insert(it.value(), it.key());
    return dormitory;
}

int Plan::ready() const
{
    return int(
        std::count_if(entries.cbegin(), entries.cend(), [](const Entry &e) { return e.ready(); }));
}

int Plan::withProblems() const
{
    return int(std::count_if(entries.cbegin(), entries.cend(),
                             [](const Entry &e) { return e.included && !e.problems.isEmpty(); }));
}

int Plan::leftOut() const
{
    return int(std::count_if(entries.cbegin(), entries.cend(),
                             [](const Entry &e) { return !e.included; }));
}

QMap<qint16, int> Plan::rooms() const
{
    QMap<qint16, int> counts;
    for (const Entry &e : entries) {
        if (e.ready())
            ++counts[*e.room];
    }
    return counts;
}

QList<QPair<QString, int>> Plan::rooms(const Dormitory &dormitory) const
{
    QHash<RoomId, int> counts;
    for (const Entry &e : entries) {
        if (e.ready())
            ++counts[e.roomId];
    }
    QList<const RoomState *> rooms;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        rooms.append(&*dormitory.rooms.constFind(it.key()));
    std::sort(rooms.begin(), rooms.end(), [](const RoomState *a, const RoomState *b) {
        return std::pair(a->building.value(), a->number) <
               std::pair(b->building.value(), b->number);
    });
    QList<QPair<QString, int>> named;
    for (const RoomState *room : std::as_const(rooms))
        named.append({room->name, counts.value(room->id)});
    return named;
}

Plan makePlan(const QList<RawRow> &rows, const Dormitory &dormitory, const Options &options)
{
    Plan plan;
    plan.entries.resize(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        readRow(rows[i], options, &plan.entries[i]);
    findTakenNumbers(plan.entries, dormitory);
    giveNumbers(plan.entries, dormitory);
    QHash<RoomId, int> taken;
    checkGivenRooms(plan.entries, dormitory, options, &taken);
    allocateRooms(plan.entries, dormitory, options, taken);
    return plan;
}

Fallible<Plan> write(const QList<RawRow> &rows, const Options &options, const Plan &shown)
{
    Plan plan;
    Outcome outcome = DBCtrl::inOneTransaction([&] {
        // Every room held before their beds are counted: another desk's intake or move-in
        // waits for this one, and then finds the beds it took.
        if (!Occupancy::holdEveryRoom())
            return DBCtrl::failure();
        const Fallible<Dormitory> dormitory = readDormitory();
        if (!dormitory)
            return dormitory.outcome;
        plan = makePlan(rows, *dormitory, options);
        if (!plan.writable() || !samePlan(plan, shown))
            return Outcome::of(Outcome::Kind::Changed);
        if (const Outcome backedUp =
                DBCtrl::backedUpBefore(QStringLiteral("select %1").arg(plan.ready()));
            !backedUp)
            return backedUp;
        QList<QPair<qint16, QString>> registrars, notes;
        QList<DBCtrl::NewStudent> students;
        for (const Entry &e : std::as_const(plan.entries)) {
            if (!e.ready())
                continue;
            students.append(
                {*e.number, e.name, e.sex, e.roomId, e.age, e.phone, e.className, e.inDate});
            if (!e.registrar.isEmpty())
                registrars.append({*e.number, e.registrar});
            if (!e.notes.isEmpty())
                notes.append({*e.number, e.notes});
        }
        const Outcome added = DBCtrl::AddStudents(students, options.consent);
        // A number taken or a room gone since the plan was made: the database changed.
        if (added.is(Outcome::Kind::Taken) || added.is(Outcome::Kind::Gone))
            return Outcome::of(Outcome::Kind::Changed);
        if (!added)
            return added;
        // A student just moved in has no number kept yet: they are all kept together.
        return DBCtrl::outcomeOf(RegistrarNumbers::keepNew(registrars) &&
                                 StudentNotes::keepNew(notes));
    });
    return {std::move(outcome), std::move(plan)};
}

} // namespace Intake
