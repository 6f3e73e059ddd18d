#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What an .xls holds that is read without libfreexl: the compound file's workbook stream,
// checked sector by sector before anything else reads it, and from it the records libfreexl
// leaves out: the rich texts (RSTRING, as Gnumeric writes them) and which rows are hidden.
namespace Biff {

// Why a compound file that holds together is no workbook (a Word document, say).
inline const QString noWorkbook = QStringLiteral("没有工作簿");

// The workbook stream of a compound file; empty, with why, when the file's structure does not
// hold together (a sector or a chain outside the file, a loop, a size past its sectors), or
// noWorkbook.
QByteArray workbookStream(const QByteArray &file, QString *why);

struct TextCell
{
    int row = 0; // from 0
    int column = 0;
    QString text;
};

struct Sheet
{
    QString name;
    QList<TextCell> richTexts;
    QList<int> hiddenRows; // from 0
};

// Every worksheet of the stream, in the workbook's order, as far as its records can be read.
QList<Sheet> sheets(const QByteArray &stream);

} // namespace Biff
