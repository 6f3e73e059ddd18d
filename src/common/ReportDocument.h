#pragma once

#include "data/TextTable.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QString>

class QPrinter;
class QTextDocument;

// A report on paper: on every page the title and the date at the head and the page number at
// the foot; below them headed tables and pictures, in order. A4, portrait unless a wide table
// needs the page on its side.
class ReportDocument
{
public:
    ReportDocument(const QString &title, const QDateTime &when);

    void addHeading(const QString &text);
    void addTable(const TextTable &table);
    void addText(const QString &text);
    // A picture as wide as the page.
    void addPicture(const QImage &picture);
    void setOrientation(QPageLayout::Orientation orientation) { m_orientation = orientation; }
    QPageLayout::Orientation orientation() const { return m_orientation; }

    // A4, 15 mm margins.
    static void setUpPrinter(QPrinter *printer,
                             QPageLayout::Orientation orientation = QPageLayout::Portrait);
    // Paints every page on the printer; false when the printer could not be started.
    bool print(QPrinter *printer) const;
    // Saves the pages as a PDF file, written under a temporary name and moved into place
    // when complete. False, with what the user is told, when it failed.
    bool writePdf(const QString &path, QString *message) const;

    static QString dateText(const QDateTime &when);

private:
    struct Part
    {
        enum Kind { Heading, Table, Text, Picture } kind;
        QString text;
        TextTable table;
        QImage picture;
    };
    void build(QTextDocument *document, qreal width) const;

    QString m_title;
    QDateTime m_when;
    QList<Part> m_parts;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
};
