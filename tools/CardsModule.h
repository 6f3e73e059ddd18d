#pragma once

#include "data/base/Modules.h"
#include "data/base/Outcome.h"
#include "data/dormitory/DoorCards.h"

#include <QList>
#include <QString>

// The tool's door cards as a PDF need Qt GUI (its painter and PDF writer, with the fonts): the
// module tarnwick-cards, loaded by the cards command only, so that every other command starts
// on Qt Core alone.
namespace CardsModule {

struct Table
{
    Modules::Header header;
    // DoorCardPages::writePdf, on a screenless GUI application of the module's own.
    Outcome (*writePdf)(const QList<DoorCards::Card> &cards, const QString &path,
                        const QString &title);
};

// The module's functions; a failure saying why when it cannot be loaded.
Fallible<const Table *> table();

} // namespace CardsModule
