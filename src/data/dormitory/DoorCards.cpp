/*
 * Turns the occupancy read by Beds::ofRooms into text for paper: a card for a room's door, or a
 * table of a building's beds. cards and bedList do the reading and hand a failure on unchanged,
 * while cardOf, cardsOf and bedListOf only convert the rooms they are given. Both forms list a
 * room's numbered beds first and then the students without a bed number, so that nobody living
 * there is left out.
 */
#include "data/dormitory/DoorCards.h"

#include <QSet>

#include <algorithm>

namespace DoorCards {

namespace {

QString numbersOf(const Beds::Occupant &occupant)
{
    QString numbers = QStringLiteral("学号 ") + QString::number(occupant.number);
    if (!occupant.registrar.isEmpty())
        numbers += QStringLiteral(" / 学籍号 ") + occupant.registrar;
    return numbers;
}

// No occupant means a free bed. The flag at the end marks it, so a reader of the line need not
// compare the name with freeText.
Line lineOf(const QString &bed, const std::optional<Beds::Occupant> &occupant)
{
    if (!occupant)
        return {bed, freeText, QString(), QString(), true};
    return {bed, occupant->name, occupant->className, numbersOf(*occupant), false};
}

} // namespace

Card cardOf(const Beds::RoomBeds &room)
{
    // The values follow the order of Card's members; the first three are all strings, so
    // reordering the members would swap them without a compile error.
    Card card{room.room.buildingName,
              QString::number(room.room.number) + QStringLiteral("室"),
              room.room.typeName,
              {}};
    for (const Beds::Bed &bed : room.beds)
        card.beds.append(lineOf(Beds::bedText(bed.number), bed.occupant));
    for (const Beds::Occupant &occupant : room.withoutBed)
        card.beds.append(lineOf(QString(), occupant));
    return card;
}

QList<Card> cardsOf(const QList<Beds::RoomBeds> &rooms)
{
    QList<Card> cards;
    cards.reserve(rooms.size());
    for (const Beds::RoomBeds &room : rooms)
        cards.append(cardOf(room));
    return cards;
}

Fallible<QList<Card>> cards(const Rooms::Filter &filter, const QList<RoomId> &only)
{
    const Fallible<QList<Beds::RoomBeds>> rooms = Beds::ofRooms(filter);
    if (!rooms)
        return rooms.outcome;
    // An empty list means no restriction, not an empty result.
    if (only.isEmpty())
        return cardsOf(*rooms);
    // The loop below walks the rooms, not the chosen ids: this keeps the filter's order, prints a
    // room once even if its id is given twice, and passes over ids the filter did not pick.
    const QSet<RoomId> chosen(only.cbegin(), only.cend());
    QList<Beds::RoomBeds> picked;
    for (const Beds::RoomBeds &room : *rooms) {
        if (chosen.contains(room.room.id))
            picked.append(room);
    }
    return cardsOf(picked);
}

TextTable bedListOf(const QList<Beds::RoomBeds> &rooms)
{
    TextTable table;
    table.headers = {QStringLiteral("楼层"), QStringLiteral("房间"),  QStringLiteral("床位"),
                     QStringLiteral("学号"), QStringLiteral("姓名"),  QStringLiteral("性别"),
                     QStringLiteral("班级"), QStringLiteral("学籍号")};
    // One flag for each header, in the same order; the rows below must have the same eight cells.
    table.numberColumns = {true, true, true, true, false, false, false, false};
    // Pointers are sorted so that no room with its beds is copied; they stay valid because rooms
    // outlives them.
    QList<const Beds::RoomBeds *> ordered;
    ordered.reserve(rooms.size());
    for (const Beds::RoomBeds &room : rooms)
        ordered.append(&room);
    // Floor by floor, those of no floor last; the rooms' own order (by number) within one.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Beds::RoomBeds *a, const Beds::RoomBeds *b) {
                         // Two rooms without a floor compare as equal and keep their order. Floors
                         // 2, none, 1 come out as 1, 2, none.
                         const auto &x = a->room.floor, &y = b->room.floor;
                         if (x.has_value() != y.has_value())
                             return x.has_value();
                         return x && *x < *y;
                     });
    for (const Beds::RoomBeds *room : std::as_const(ordered)) {
        const QString floor = room->room.floor ? QString::number(*room->room.floor) : QString();
        const QString number = QString::number(room->room.number);
        // Adds one row for a bed or a student. Floor and room number are repeated in each row, so
        // a row can be read by itself.
        const auto add = [&](const QString &bed, const std::optional<Beds::Occupant> &occupant) {
            if (!occupant) {
                table.rows.append(
                    {floor, number, bed, QString(), freeText, QString(), QString(), QString()});
                return;
            }
            table.rows.append({floor, number, bed, QString::number(occupant->number),
                               occupant->name, occupant->sex, occupant->className,
                               occupant->registrar});
        };
        for (const Beds::Bed &bed : room->beds)
            add(QString::number(bed.number), bed.occupant);
        for (const Beds::Occupant &occupant : room->withoutBed)
            add(QString(), occupant);
    }
    return table;
}

Fallible<TextTable> bedList(BuildingId building)
{
    Rooms::Filter filter;
    filter.buildings = {building};
    const Fallible<QList<Beds::RoomBeds>> rooms = Beds::ofRooms(filter);
    if (!rooms)
        return rooms.outcome;
    return bedListOf(*rooms);
}

} // namespace DoorCards
