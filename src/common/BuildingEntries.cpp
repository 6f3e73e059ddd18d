/*
 * Fills combo boxes with buildings and turns the current entry back into a building id or a
 * filter. The entry's data carries the meaning: -1 for every building, 0 for no building,
 * otherwise the id. refill() wraps fill() to keep the selection, and picked() builds on chosen().
 */
#include "BuildingEntries.h"

#include "data/base/RoomNames.h"
#include "data/dormitory/Buildings.h"

#include <QComboBox>

namespace BuildingEntries {

namespace {

constexpr int allData = -1;

} // namespace

bool fill(QComboBox *list, Kind kind, BuildingId chosen)
{
    list->clear();
    const Fallible<QList<Buildings::Building>> buildings = Buildings::list();
    if (kind == Kind::Filter)
        list->addItem(allEntry, allData);
    if (kind == Kind::Place)
        list->addItem(noBuildingText, 0);
    if (buildings) {
        for (const Buildings::Building &b : *buildings)
            list->addItem(b.name, int(b.id.value()));
    }
    // A filter of an office without buildings has nothing but 所有楼栋.
    if (kind == Kind::Choice || (kind == Kind::Filter && buildings && !buildings->isEmpty()))
        list->addItem(noBuildingText, 0);
    // A filter given no building picks every one.
    const int at = kind == Kind::Filter && !chosen ? 0 : list->findData(int(chosen.value()));
    // findData() gives -1 for a building no longer listed, which falls back to the first entry;
    // each kind has added at least one by now.
    list->setCurrentIndex(qMax(0, at));
    return bool(buildings);
}

bool refill(QComboBox *list, Kind kind)
{
    // Taken before fill() clears the list. Data 0 is found again as itself, although fill() alone
    // would put a filter on its first entry.
    const QVariant before = list->currentData();
    const bool read = fill(list, kind);
    if (before.isValid())
        list->setCurrentIndex(qMax(0, list->findData(before)));
    return read;
}

BuildingId chosen(const QComboBox *list)
{
    const int data = list->currentIndex() < 0 ? 0 : list->currentData().toInt();
    return BuildingId(qMax(0, data));
}

QList<BuildingId> picked(const QComboBox *list)
{
    // Tested before chosen(), which turns both -1 and 0 into BuildingId() and so loses the
    // difference.
    if (list->currentIndex() < 0 || list->currentData().toInt() == allData)
        return {};
    return {chosen(list)};
}

RecordsetModel::Column column(const QString &field)
{
    return {field, field, Qt::AlignHCenter,
            [](const Value &name) { return name.isNull() ? noBuildingText : name.toString(); }};
}

} // namespace BuildingEntries
