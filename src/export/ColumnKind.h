#pragma once

#include "data/base/TextTable.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

// What becomes of the cells of an exported column. A table says which of its columns hold
// numbers; in those, each plain number becomes a number cell, and anything else a cell (an
// empty one, the total row's label) is written as text. A text column's cells are always
// texts, however much they look like numbers: a phone number keeps its leading zero and
// every digit.
struct ColumnKind
{
    bool number = false;

    // Plain numbers only: an optional minus, digits without a leading zero (at most 15, what a
    // spreadsheet keeps exactly), and optionally a point with up to 6 digits. "007", "1e5",
    // "+1", " 1" and "1." are texts.
    static bool isPlainNumber(QStringView text, int *decimals = nullptr);
    static bool isPlainNumber(QByteArrayView utf8, int *decimals = nullptr);
    // The value of a plain number; exact for whole numbers.
    static double valueOf(QStringView plainNumber);
    static double valueOf(QByteArrayView plainNumber);
    static QList<ColumnKind> of(const TextTable &table);
};
