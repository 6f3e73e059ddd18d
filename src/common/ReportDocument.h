#pragma once

#include "data/base/Outcome.h"
#include "data/base/TextTable.h"

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

class QPrinter;
class QWidget;
class QTextDocument;
class QWidget;

// A report on paper: on every page the title and the date at the head and the page number at
// the foot; below them headed tables and pictures, in order. A4, portrait unless a wide table
// needs the page on its side.
class ReportDocument
{
public:
    // whenLabel: what the date under the title is ("统计时间" for figures, "打印时间" for a
    // list).
    ReportDocument(const QString &title, const QDateTime &when,
                   const QString &whenLabel = QStringLiteral("统计时间"));

    void addHeading(const QString &text);
    void addTable(const TextTable &table);
    void addText(const QString &text);
    // A picture as wide as the page.
    void addPicture(const QImage &picture);
    void setOrientation(QPageLayout::Orientation orientation) { m_orientation = orientation; }
    QPageLayout::Orientation orientation() const { return m_orientation; }
    // A4 unless set (a receipt is A5).
    void setPageSize(QPageSize::PageSizeId size) { m_pageSize = size; }
    QPageSize::PageSizeId pageSize() const { return m_pageSize; }

    // A4, 15 mm margins.
    static void setUpPrinter(QPrinter *printer,
                             QPageLayout::Orientation orientation = QPageLayout::Portrait);
    // Paints every page on the printer; false when the printer could not be started.
    bool print(QPrinter *printer) const;
    // Saves the pages as a PDF file, written under a temporary name and moved into place
    // when complete. A failure's text is what the user is told.
    Outcome writePdf(const QString &path) const;
    // The print preview, from which the pages can be printed.
    void preview(QWidget *parent) const;

    static QString dateText(const QDateTime &when);

    // The font of the printed text, at a size.
    static QFont bodyFont(double points, bool bold = false);
    QString title() const { return m_title; }
    QDateTime when() const { return m_when; }
    // The document's text, laid out for pages of the width (in pixels of a 96 dpi screen).
    void build(QTextDocument *document, qreal width) const;
    // What a window's print buttons do with it: the print dialog and then the printer, or a
    // PDF file asked for (its name offered from the title); a failure is told in a box.
    void printAsked(QWidget *parent) const;
    void saveAsPdfAsked(QWidget *parent) const;

private:
    struct Part
    {
        enum Kind { Heading, Table, Text, Picture } kind;
        QString text;
        TextTable table;
        QImage picture;
    };
    QString m_title;
    QDateTime m_when;
    QString m_whenLabel;
    QList<Part> m_parts;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QPageSize::PageSizeId m_pageSize = QPageSize::A4;
};
