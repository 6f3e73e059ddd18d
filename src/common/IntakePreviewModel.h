#pragma once

#include "data/dormitory/IntakePlan.h"

#include <QAbstractTableModel>

#include <functional>

// The preview of a batch brought in from a spreadsheet: each row of the sheet, whether it is
// brought in (a check box the user may clear), the numbers and the room it would get, and
// its problems, those rows in red.
class IntakePreviewModel : public QAbstractTableModel
{
public:
    explicit IntakePreviewModel(QObject *parent = nullptr);

    void setPlan(const Intake::Plan &plan);
    const Intake::Plan &plan() const { return m_plan; }

    // The user set or cleared a row's check box.
    std::function<void(int row, bool included)> onIncluded;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    enum Column {
        Included,
        SheetRow,
        Number,
        Registrar,
        Name,
        Sex,
        Age,
        Phone,
        Class,
        Room,
        Problems,
        ColumnCount
    };

private:
    QString text(const Intake::Entry &entry, int column) const;

    Intake::Plan m_plan;
};
