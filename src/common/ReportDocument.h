#pragma once

#include "data/TextTable.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

class QPrinter;
class QTextDocument;
class QWidget;

// A report on paper: on every page the title and the date at the head and the page number at
// the foot; below them headed tables and pictures, in order. A4, portrait.
class ReportDocument
{
public:
    ReportDocument(const QString &title, const QDateTime &when);

    void addHeading(const QString &text);
    void addTable(const TextTable &table);
    void addText(const QString &text);
    // A picture as wide as the page.
    void addPicture(const QImage &picture);

    // A4, portrait, 15 mm margins.
    static void setUpPrinter(QPrinter *printer);
    // Paints every page on the printer; false when the printer could not be started.
    bool print(QPrinter *printer) const;
    // Saves the pages as a PDF file, written under a temporary name and moved into place
    // when complete. False, with what the user is told, when it failed.
    bool writePdf(const QString &path, QString *message) const;

    static QString dateText(const QDateTime &when);

    // What a window's print buttons do with it: a print preview, the print dialog and then
    // the printer, or a PDF file asked for (its name offered from the title); a failure is
    // told in a box.
    void preview(QWidget *parent) const;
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
    void build(QTextDocument *document, qreal width) const;

    QString m_title;
    QDateTime m_when;
    QList<Part> m_parts;
};
