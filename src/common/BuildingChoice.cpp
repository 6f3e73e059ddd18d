/*
 * Shows the buildings as a wrapping row of check boxes and reads the ticks back as ids or as
 * joined names. Each item carries its building's id in Qt::UserRole, and the check states are the
 * only record of what is ticked. The constructor adds no items, so refresh() has to run before
 * choose() has a box to tick.
 */
#include "BuildingChoice.h"

#include "Twips.h"
#include "data/base/RoomNames.h"
#include "data/dormitory/Buildings.h"

#include <QLabel>

BuildingChoice::BuildingChoice(QLabel *label, QWidget *parent) : QListWidget(parent), m_label(label)
{
    label->setBuddy(this);
    setAccessibleName(
        label->text().remove(QLatin1Char('&')).remove(QChar(0xFF1A)).remove(QLatin1Char(':')));
    setSelectionMode(QAbstractItemView::NoSelection);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMaximumHeight(twips(900));
    setMinimumWidth(twips(3000));
    connect(this, &QListWidget::itemChanged, this, [this] {
        if (onChanged)
            onChanged();
    });
}

void BuildingChoice::refresh()
{
    // Read before clear(), which deletes the items that hold the ticks.
    const QList<BuildingId> ticked = chosen();
    const Fallible<QList<Buildings::Building>> buildings = Buildings::list();
    // Setting check states emits itemChanged; without the blocker onChanged would run while the
    // list is half built.
    const QSignalBlocker quiet(this);
    clear();
    if (buildings && !buildings->isEmpty()) {
        QList<QPair<BuildingId, QString>> entries;
        for (const Buildings::Building &b : *buildings)
            entries.append({b.id, b.name});
        entries.append({BuildingId(), noBuildingText});
        for (const auto &[id, name] : entries) {
            auto *item = new QListWidgetItem(name, this);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setData(Qt::UserRole, id.value());
            item->setCheckState(ticked.contains(id) ? Qt::Checked : Qt::Unchecked);
        }
    }
    // The entry for no building is added only beside real ones, so an empty or failed read leaves
    // no items and hides both widgets.
    const bool shown = count() > 0;
    setVisible(shown);
    m_label->setVisible(shown);
}

QList<BuildingId> BuildingChoice::chosen() const
{
    QList<BuildingId> ticked;
    for (int i = 0; i < count(); ++i) {
        if (item(i)->checkState() == Qt::Checked)
            ticked.append(BuildingId(item(i)->data(Qt::UserRole).toLongLong()));
    }
    return ticked;
}

QString BuildingChoice::chosenText() const
{
    QStringList names;
    for (int i = 0; i < count(); ++i) {
        if (item(i)->checkState() == Qt::Checked)
            names.append(item(i)->text());
    }
    return names.join(QStringLiteral("、"));
}

void BuildingChoice::choose(const QList<BuildingId> &buildings)
{
    // Signals stay on here: onChanged runs once for each box whose state changes, with later boxes
    // still in their old state.
    for (int i = 0; i < count(); ++i)
        item(i)->setCheckState(
            buildings.contains(BuildingId(item(i)->data(Qt::UserRole).toLongLong()))
                ? Qt::Checked
                : Qt::Unchecked);
}
