#pragma once

#include "common/RecordsetModel.h"
#include "data/base/BuildingId.h"

#include <QList>
#include <QString>

class QComboBox;

// The windows' drop-down lists of buildings: each building by name, carrying its identity, and
// 未分楼栋 for the rooms of none (identity 0).
namespace BuildingEntries {

inline const QString allEntry = QStringLiteral("所有楼栋");

enum class Kind {
    // A filter: 所有楼栋 first, then each building and 未分楼栋 (where there are buildings).
    Filter,
    // Where a room is: 未分楼栋 first, then each building.
    Place,
    // A building to print: each building, then 未分楼栋.
    Choice,
};

// Fills the list afresh, the building given chosen (else the first entry); false when the
// buildings could not be read (the data store has said why).
bool fill(QComboBox *list, Kind kind, BuildingId chosen = BuildingId());
// The same, the entry chosen before kept where it is still there.
bool refill(QComboBox *list, Kind kind);
// The building of the entry chosen: BuildingId() for 未分楼栋 (and for 所有楼栋).
BuildingId chosen(const QComboBox *list);
// What a filter's entry picks: every building (empty) or one (BuildingId() for 未分楼栋).
QList<BuildingId> picked(const QComboBox *list);

// A list's column of the building's name (Null: 未分楼栋).
RecordsetModel::Column column(const QString &field);

} // namespace BuildingEntries
