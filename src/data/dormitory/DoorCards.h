#pragma once

#include "data/base/Outcome.h"
#include "data/base/RoomId.h"
#include "data/base/TextTable.h"
#include "data/dormitory/Beds.h"
#include "data/dormitory/Rooms.h"

#include <QList>
#include <QString>

// What goes on paper of the beds: a card for each room's door, and a building's list of who is
// in which bed, floor by floor. The texts are made here; the reports module lays them out.
namespace DoorCards {

struct Line
{
    QString bed;       // "2号床"; empty for a student living there without a bed number
    QString name;      // the student's, or 空 for a free bed
    QString className; // empty when none
    QString numbers;   // "学号 1001 / 学籍号 G…", or the 学号 alone; empty for a free bed
    bool free = false;
};

struct Card
{
    QString building; // its name; empty for a room of none
    QString room;     // "512室"
    QString type;     // the room type's name; empty when the type is gone
    QList<Line> beds; // each bed in order, then any student without a bed number
};

// What a free bed says.
inline const QString freeText = QStringLiteral("空");

Card cardOf(const Beds::RoomBeds &room);
QList<Card> cardsOf(const QList<Beds::RoomBeds> &rooms);
// The cards of the rooms the filter picks, in its order; of those rooms only the ones given
// when any are (the rooms chosen in a list).
Fallible<QList<Card>> cards(const Rooms::Filter &filter, const QList<RoomId> &only = {});

// A building's beds (BuildingId() for the rooms of none), floor by floor from the lowest (the
// rooms of no floor last), each room by number, each bed in order: 楼层, 房间, 床位, 学号, 姓名,
// 性别, 班级, 学籍号; a free bed 空.
Fallible<TextTable> bedList(BuildingId building);
TextTable bedListOf(const QList<Beds::RoomBeds> &rooms);

} // namespace DoorCards
