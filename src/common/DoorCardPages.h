#pragma once

#include "data/base/Outcome.h"
#include "data/dormitory/DoorCards.h"

#include <QList>
#include <QString>

class QPagedPaintDevice;

// Door cards on paper: A4 pages of six cards (two across, three down), each a framed card with
// the building and room large at its head, the room type beside, and a line for each bed.
// Qt GUI only, so that the reports module and the tool's PDF writer share it.
namespace DoorCardPages {

inline constexpr int cardsAcross = 2;
inline constexpr int cardsDown = 3;
inline constexpr int cardsPerPage = cardsAcross * cardsDown;

// The pages needed for that many cards (one, empty, for none).
int pageCount(qsizetype cards);
// Paints the cards on the device, whose page layout the caller has set (A4 portrait); false
// when the painter could not be started.
bool paint(const QList<DoorCards::Card> &cards, QPagedPaintDevice *device);
// A4 pages of the device for cards: portrait, 10 mm margins.
void setUpPages(QPagedPaintDevice *device);
// The cards as a PDF file, written under a temporary name and moved into place when complete.
// A failure's text is what the user is told.
Outcome writePdf(const QList<DoorCards::Card> &cards, const QString &path, const QString &title);

} // namespace DoorCardPages
