#pragma once

#include "data/base/TextTable.h"

#include <QAbstractTableModel>

// A report's table in a list: number columns right-aligned, a total row in bold.
class TextTableModel : public QAbstractTableModel
{
public:
    explicit TextTableModel(QObject *parent = nullptr);

    void setTable(const TextTable &table);
    const TextTable &table() const { return m_table; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Qt::Alignment alignment(int column) const;

    TextTable m_table;
};
