#include "IntakePreviewModel.h"

#include "data/base/RoomNames.h"

#include <QBrush>
#include <QColor>

IntakePreviewModel::IntakePreviewModel(QObject *parent) : QAbstractTableModel(parent) {}

void IntakePreviewModel::setPlan(const Intake::Plan &plan)
{
    // Only the numbers of entries are compared. An empty plan takes the reset below, because
    // dataChanged needs valid corner indexes.
    if (plan.entries.size() == m_plan.entries.size() && !plan.entries.isEmpty()) {
        // The same rows judged again: the list keeps its place and selection.
        m_plan = plan;
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
        return;
    }
    beginResetModel();
    m_plan = plan;
    endResetModel();
}

int IntakePreviewModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_plan.entries.size());
}

int IntakePreviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString IntakePreviewModel::text(const Intake::Entry &e, int column) const
{
    switch (column) {
    case Included:
        return e.included ? QStringLiteral("是") : QStringLiteral("否");
    case SheetRow:
        return e.hidden ? QStringLiteral("%1(隐藏)").arg(e.sheetRow) : QString::number(e.sheetRow);
    case Number:
        if (!e.number)
            return QString();
        return e.numberGiven ? QString::number(*e.number) : QStringLiteral("%1(新)").arg(*e.number);
    case Registrar:
        return e.registrar;
    case Name:
        return e.name;
    case Sex:
        return e.sex;
    case Age:
        return QString::number(e.age);
    case Phone:
        return e.phone;
    case Class:
        return e.className;
    case Room:
        if (!e.room)
            return QString();
        {
            // The room found, as the user reads it; as the sheet gives it where none is.
            const QString room =
                !e.roomName.isEmpty() ? e.roomName : roomName(e.roomBuilding, *e.room);
            return e.roomAllocated ? QStringLiteral("%1(分配)").arg(room) : room;
        }
    case Problems:
        return e.problems.join(QStringLiteral(";"));
    }
    return QString();
}

QVariant IntakePreviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_plan.entries.size())
        return QVariant();
    const Intake::Entry &e = m_plan.entries[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return text(e, index.column());
    case Qt::ToolTipRole:
        // The name's tip lists the problems too, one to a line.
        if (index.column() == Problems || index.column() == Name)
            return e.problems.join(QLatin1Char('\n'));
        break;
    case Qt::CheckStateRole:
        if (index.column() == Included)
            return e.included ? Qt::Checked : Qt::Unchecked;
        break;
    case Qt::ForegroundRole:
        // Tested before the problems, so a row that is left out stays grey even if it has some.
        if (!e.included)
            return QBrush(Qt::gray);
        if (!e.problems.isEmpty())
            return QBrush(QColor(192, 0, 0));
        break;
    default:
        break;
    }
    return QVariant();
}

QVariant IntakePreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The order must match enum Column, since a section number is used directly as the position
    // here.
    static const QStringList headers = {
        QStringLiteral("导入"),   QStringLiteral("行"),   QStringLiteral("学号"),
        QStringLiteral("学籍号"), QStringLiteral("姓名"), QStringLiteral("性别"),
        QStringLiteral("年龄"),   QStringLiteral("电话"), QStringLiteral("班级"),
        QStringLiteral("房间"),   QStringLiteral("问题")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return headers.value(section);
    return QVariant();
}

Qt::ItemFlags IntakePreviewModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == Included)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool IntakePreviewModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Without a listener the change is refused, as nothing would carry it into the plan.
    if (role != Qt::CheckStateRole || index.column() != Included || !onIncluded)
        return false;
    // No dataChanged is emitted here; that is left to setPlan(). The listener may replace the plan
    // during this call, so no entry is used afterwards.
    onIncluded(index.row(), value.toInt() == Qt::Checked);
    return true;
}
