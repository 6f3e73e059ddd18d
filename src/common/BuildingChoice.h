#pragma once

#include "data/base/BuildingId.h"

#include <QListWidget>

#include <functional>

class QLabel;

// The buildings a batch or a move may be limited to: each building (and 未分楼栋, the rooms of
// none) with a box to tick; none ticked is every building. An office without buildings does not
// see it, nor its label.
class BuildingChoice : public QListWidget
{
public:
    BuildingChoice(QLabel *label, QWidget *parent);

    // The buildings read afresh, those ticked before kept ticked.
    void refresh();
    // The ticked buildings (BuildingId() for the rooms of none); none: every building.
    QList<BuildingId> chosen() const;
    // Their names, "、" between them; empty for every building.
    QString chosenText() const;
    void choose(const QList<BuildingId> &buildings);

    // Told when a box is ticked or cleared.
    std::function<void()> onChanged;

private:
    QLabel *m_label;
};
