/*
 * Reads a list of rooms from a spreadsheet and checks each row against the room types and
 * buildings in the data store. read() looks for the header row first, then loads the types and
 * buildings into lookups by name, and only then goes through the rows. A missing column or a
 * failed load ends the whole read with a message. A bad cell does not: its room stays in the list
 * with the problem written on it.
 */
#include "RoomSheet.h"

#include "data/base/RoomNames.h"
#include "data/dormitory/Buildings.h"
#include "data/dormitory/RoomTypes.h"

#include <QHash>

namespace RoomSheet {

namespace {

// Number, Type and Sex must have a column; Open and Building may be absent.
enum class Field { Number, Type, Sex, Open, Building };

// The headers that name each column, as offices write them.
const QList<QPair<Field, QStringList>> &headers()
{
    // The first name of each list is also the one shown to the user when the column is missing.
    static const QList<QPair<Field, QStringList>> all = {
        {Field::Number,
         {QStringLiteral("房间编号"), QStringLiteral("房间号"), QStringLiteral("房号"),
          QStringLiteral("宿舍号"), QStringLiteral("宿舍编号")}},
        {Field::Type,
         {QStringLiteral("房间类型"), QStringLiteral("类型名称"), QStringLiteral("类型"),
          QStringLiteral("房型")}},
        {Field::Sex, {QStringLiteral("使用性别"), QStringLiteral("性别")}},
        {Field::Open,
         {QStringLiteral("可否入住"), QStringLiteral("是否可用"), QStringLiteral("可以入住"),
          QStringLiteral("是否可住")}},
        {Field::Building,
         {QStringLiteral("楼栋"), QStringLiteral("楼号"), QStringLiteral("宿舍楼")}},
    };
    return all;
}

QString cellText(const SheetRow &row, int column)
{
    // Column -1 stands for a column the sheet does not have. It reads as blank, as does a cell
    // past the end of a short row.
    return column >= 0 && column < row.cells.size() ? row.cells[column].text.trimmed() : QString();
}

// Whether a room is open, as a sheet says it; nullopt for a word that says neither.
std::optional<bool> openness(const QString &text)
{
    // The blank entry makes a room open when its cell is empty or the sheet has no such column.
    static const QStringList yes = {QString(),
                                    QStringLiteral("是"),
                                    QStringLiteral("可以"),
                                    QStringLiteral("可"),
                                    QStringLiteral("能"),
                                    QStringLiteral("TRUE"),
                                    QStringLiteral("1"),
                                    QStringLiteral("Y"),
                                    QStringLiteral("YES")};
    static const QStringList no = {QStringLiteral("否"),    QStringLiteral("不可以"),
                                   QStringLiteral("不可"),  QStringLiteral("不能"),
                                   QStringLiteral("FALSE"), QStringLiteral("0"),
                                   QStringLiteral("N"),     QStringLiteral("NO")};
    // Upper case lets "yes", "Yes" and "y" match the lists.
    const QString word = text.toUpper();
    if (yes.contains(word))
        return true;
    if (no.contains(word))
        return false;
    return std::nullopt;
}

} // namespace

Fallible<Sheet> read(const QString &path)
{
    const Fallible<Spreadsheet::Book> book = Spreadsheet::read(path);
    if (!book)
        return book.outcome;
    const QList<SheetRow> &rows = book->table.rows;
    // The header row: the first of the first few that names the rooms' numbers (title rows
    // come before it).
    QHash<Field, int> columns;
    QStringList headerTexts;
    int headerRow = -1;
    // Stops at the first row with a number column, within the first ten; a title row has none and
    // is passed over.
    for (int r = 0; r < rows.size() && r < 10 && headerRow < 0; ++r) {
        QHash<Field, int> found;
        for (int c = 0; c < rows[r].cells.size(); ++c) {
            const QString text = cellText(rows[r], c);
            for (const auto &[field, names] : headers()) {
                // A header must match a name in full, apart from spaces around it. When two
                // columns carry names of the same field, the left one counts.
                if (!found.contains(field) && names.contains(text))
                    found.insert(field, c);
            }
        }
        if (found.contains(Field::Number)) {
            columns = found;
            headerRow = r;
        }
    }
    // Stays empty when no header row was found, and the message below then names 房间编号. With a
    // header row that has numbers and sexes only, it holds 房间类型.
    QStringList missing;
    for (const auto &[field, names] : headers()) {
        if (headerRow >= 0 && field != Field::Building && field != Field::Open &&
            !columns.contains(field))
            missing.append(names.first());
    }
    if (headerRow < 0 || !missing.isEmpty())
        return Outcome::of(Outcome::Kind::Refused,
                           QStringLiteral("表中没有%1一列(表头应有房间编号、房间类型、使用性别,"
                                          "可以有可否入住)。")
                               .arg(missing.isEmpty() ? QStringLiteral("房间编号")
                                                      : missing.join(QStringLiteral("、"))));
    const Fallible<QList<RoomTypes::RoomType>> types = RoomTypes::list();
    if (!types)
        return types.outcome;
    QHash<QString, qint16> typeByName;
    for (const RoomTypes::RoomType &type : *types)
        typeByName.insert(type.name, type.id);

    const Fallible<QList<Buildings::Building>> buildings = Buildings::list();
    if (!buildings)
        return buildings.outcome;
    QHash<QString, BuildingId> buildingByName;
    for (const Buildings::Building &building : *buildings)
        buildingByName.insert(building.name, building.id);

    Sheet sheet;
    for (int r = headerRow + 1; r < rows.size(); ++r) {
        const SheetRow &row = rows[r];
        // The three required columns are known to exist here. Without that check, value() would
        // give 0 for a missing one and the first column would be read in its place.
        const QString number = cellText(row, columns.value(Field::Number));
        const QString type = cellText(row, columns.value(Field::Type));
        const QString sex = cellText(row, columns.value(Field::Sex));
        // The explicit -1 makes an absent optional column read as blank, not as the first column.
        const QString open = cellText(row, columns.value(Field::Open, -1));
        const QString building = cellText(row, columns.value(Field::Building, -1));
        // A row with only 可否入住 or 楼栋 filled in is skipped as well.
        if (number.isEmpty() && type.isEmpty() && sex.isEmpty())
            continue;
        RoomBatch::Room room;
        room.sheetRow = row.number;
        bool isNumber = false;
        room.number = number.toInt(&isNumber);
        room.type = typeByName.value(type, 0);
        room.sex = sex;
        const std::optional<bool> opened = openness(open);
        // A word that is neither yes nor no leaves the room open here, but it gets a problem
        // below.
        room.open = opened.value_or(true);
        // Only the first problem found is kept, in the order number, type, openness, building. A
        // number such as "12.5" fails at the first step.
        if (!isNumber)
            room.problem = QStringLiteral("房间编号[%1]不是整数").arg(number);
        else if (!typeByName.contains(type))
            room.problem = QStringLiteral("没有房间类型[%1]").arg(type);
        else if (!opened)
            room.problem = QStringLiteral("可否入住[%1]应为是或否").arg(open);
        else if (!building.isEmpty() && building != noBuildingText &&
                 !buildingByName.contains(building))
            room.problem = QStringLiteral("没有楼栋[%1]").arg(building);
        // A blank, unknown or 未分楼栋 building is not in the lookup and gives a default BuildingId.
        room.building = buildingByName.value(building);
        // The size before the append is the index this room is about to get, so the order of these
        // two steps matters. A row that says 未分楼栋 has made its choice and is not listed.
        if (building.isEmpty())
            sheet.unnamed.append(sheet.rooms.size());
        sheet.rooms.append(room);
    }
    return sheet;
}

} // namespace RoomSheet
