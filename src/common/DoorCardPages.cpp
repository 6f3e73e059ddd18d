/*
 * Lays door cards out in a grid on A4 pages and paints each one with sizes worked out in
 * millimetres and turned into device units. writePdf() sets the resolution and page layout on a
 * PDF device and hands it to paint(), which places the cards and calls paintCard() for each. Fonts
 * and their metrics are tied to the device being painted, so the measured widths match what is
 * drawn.
 */
#include "DoorCardPages.h"

#include "PdfFile.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>

namespace DoorCardPages {

namespace {

// As the printed reports: Latin in DejaVu Sans, Chinese in Droid Sans Fallback (whose glyphs
// copy and search in a PDF as the characters they show), Noto Sans CJK for anything else.
QFont cardFont(qreal points, bool bold, QPaintDevice *device)
{
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Droid Sans Fallback"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPointSizeF(points);
    font.setBold(bold);
    // Bound to the device, so that the point size is scaled by its resolution and not the
    // screen's.
    return QFont(font, device);
}

void paintCard(QPainter &painter, const DoorCards::Card &card, const QRectF &area, qreal mm)
{
    // Paired with restore() at the end, so that this card's pens and fonts do not carry over to
    // the next.
    painter.save();
    QPen frame(Qt::black);
    frame.setWidthF(0.4 * mm);
    painter.setPen(frame);
    painter.drawRoundedRect(area, 2 * mm, 2 * mm);
    const QRectF inside = area.adjusted(4 * mm, 3 * mm, -4 * mm, -3 * mm);

    // The head: "3号楼 512室" large, the type at its right.
    const QFont title = cardFont(18, true, painter.device());
    painter.setFont(title);
    const qreal titleHeight = QFontMetricsF(title, painter.device()).height();
    const QRectF head(inside.left(), inside.top(), inside.width(), titleHeight);
    const QString name =
        card.building.isEmpty() ? card.room : card.building + QLatin1Char(' ') + card.room;
    const QFont typeFont = cardFont(11, false, painter.device());
    // The type is drawn in full; the name gets what is left of the head after this width and its 2
    // mm of space, and is cut with an ellipsis if longer.
    const qreal typeWidth =
        QFontMetricsF(typeFont, painter.device()).horizontalAdvance(card.type) + 2 * mm;
    painter.drawText(head.adjusted(0, 0, -typeWidth, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(title, painter.device())
                         .elidedText(name, Qt::ElideRight, head.width() - typeWidth));
    painter.setFont(typeFont);
    painter.drawText(head, Qt::AlignRight | Qt::AlignVCenter, card.type);
    const qreal rule = head.bottom() + 2 * mm;
    QPen thin(Qt::black);
    thin.setWidthF(0.2 * mm);
    painter.setPen(thin);
    painter.drawLine(QPointF(inside.left(), rule), QPointF(inside.right(), rule));

    // Two lines for each bed, as large as the card allows for that many: the bed and who is
    // in it, then the class and the numbers beneath the name.
    const QRectF lines(inside.left(), rule + 2 * mm, inside.width(),
                       inside.bottom() - rule - 2 * mm);
    // At least four shares, so a room of two beds fills the upper half of the space instead of
    // stretching its lines over all of it. This also keeps the division below from meeting zero.
    const qsizetype count = qMax<qsizetype>(card.beds.size(), 4);
    const qreal block = lines.height() / qreal(count);
    qreal points = 12;
    QFont body = cardFont(points, false, painter.device());
    // Goes down from 12 points in half steps until two lines take at most 95 % of a bed's share.
    // It stops at 5 points whether or not they fit.
    while (points > 5 && 2 * QFontMetricsF(body, painter.device()).height() > block * 0.95) {
        points -= 0.5;
        body = cardFont(points, false, painter.device());
    }
    const QFont small = cardFont(points * 0.85, false, painter.device());
    const QFontMetricsF bodyMetrics(body, painter.device()), smallMetrics(small, painter.device());
    // Measured from a sample with a two-digit number, so that the names of all beds start at the
    // same place.
    const qreal bedWidth = bodyMetrics.horizontalAdvance(QStringLiteral("10号床")) + 3 * mm;
    const qreal rest = lines.width() - bedWidth;
    for (qsizetype i = 0; i < card.beds.size(); ++i) {
        const DoorCards::Line &line = card.beds.at(i);
        const qreal top = lines.top() + qreal(i) * block;
        const qreal half = block / 2;
        // This pen also serves the details below, so both lines of a free bed are grey.
        painter.setPen(line.free ? QColor(96, 96, 96) : QColor(Qt::black));
        painter.setFont(body);
        painter.drawText(QRectF(lines.left(), top, bedWidth, half), Qt::AlignLeft | Qt::AlignBottom,
                         line.bed);
        const QRectF name(lines.left() + bedWidth, top, rest, half);
        painter.drawText(name, Qt::AlignLeft | Qt::AlignBottom,
                         bodyMetrics.elidedText(line.name, Qt::ElideRight, name.width()));
        QStringList details;
        for (const QString &detail : {line.className, line.numbers}) {
            if (!detail.isEmpty())
                details.append(detail);
        }
        // The bed and name are already drawn; only the second line is left out.
        if (details.isEmpty())
            continue;
        // Made smaller where it would not fit (down to a size still readable on a door).
        const QString text = details.join(QStringLiteral("   "));
        const QRectF below(lines.left() + bedWidth, top + half, rest, half);
        const qreal wide = smallMetrics.horizontalAdvance(text);
        // Scaled by the ratio of the room to the text's width. With 12-point body text the details
        // start at 10.2 points: text 1.25 times too wide gets 8.16, while text twice too wide
        // would get 5.1, is held at 6 and is then cut with an ellipsis.
        QFont fitted = small;
        if (wide > below.width())
            fitted =
                cardFont(qMax(6.0, points * 0.85 * below.width() / wide), false, painter.device());
        painter.setFont(fitted);
        painter.drawText(below, Qt::AlignLeft | Qt::AlignTop,
                         QFontMetricsF(fitted, painter.device())
                             .elidedText(text, Qt::ElideRight, below.width()));
    }
    painter.restore();
}

} // namespace

int pageCount(qsizetype cards)
{
    // Rounds up: 13 cards give (13 + 5) / 6 = 3 pages. For no cards the division gives 0, which is
    // raised to 1.
    return qMax(1, int((cards + cardsPerPage - 1) / cardsPerPage));
}

void setUpPages(QPagedPaintDevice *device)
{
    // These margins leave 190 by 277 mm, from which paint() works out the size of a card.
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
}

bool paint(const QList<DoorCards::Card> &cards, QPagedPaintDevice *device)
{
    QPainter painter;
    if (!painter.begin(device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal dpi = device->logicalDpiX();
    // Device units in a millimetre, about 11.8 at 300 dpi.
    const qreal mm = dpi / 25.4;
    // Only the width and height are used; the cards are placed from 0, 0, the painter's origin at
    // the corner of the printable area.
    const QRectF page = device->pageLayout().paintRectPixels(device->logicalDpiX());
    const qreal gap = 6 * mm;
    // On A4 with 10 mm margins a card is (190 - 6) / 2 = 92 mm wide and (277 - 12) / 3, about 88.3
    // mm, high.
    const qreal width = (page.width() - gap * (cardsAcross - 1)) / cardsAcross;
    const qreal height = (page.height() - gap * (cardsDown - 1)) / cardsDown;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const qsizetype onPage = i % cardsPerPage;
        // begin() has already opened the first page, so a new one starts only ahead of a card that
        // needs it; 12 cards make two pages with no blank one after them.
        if (i > 0 && onPage == 0)
            device->newPage();
        // Filled row by row: card index 9 is place 3 on its page, so column 1 and row 1.
        const int column = int(onPage % cardsAcross), row = int(onPage / cardsAcross);
        paintCard(painter, cards.at(i),
                  QRectF(column * (width + gap), row * (height + gap), width, height), mm);
    }
    return painter.end();
}

Outcome writePdf(const QList<DoorCards::Card> &cards, const QString &path, const QString &title)
{
    return writePdfFile(path, [&](const QString &temporary) {
        QPdfWriter pdf(temporary);
        // Set before painting, as paint() takes its millimetres, and the fonts their size, from
        // the device's resolution.
        pdf.setResolution(300);
        pdf.setCreator(QStringLiteral("Tarnwick"));
        pdf.setTitle(title);
        setUpPages(&pdf);
        return paint(cards, &pdf);
    });
}

} // namespace DoorCardPages
