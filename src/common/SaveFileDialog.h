#pragma once

#include "data/base/Clock.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// Asking where a file is to be saved: a save dialog that offers the stem with the day's date
// (学生名单-2026-12-22.xlsx), starts in the folder used last in this run (else the documents
// folder) and asks before replacing a file.
namespace SaveFileDialog {

struct Kind
{
    QString filter;           // "Excel 工作簿 (*.xlsx)"
    QString suffix;           // "xlsx"
    QString note = QString(); // what to know before choosing it, said under the file types
};

// The chosen file, or an empty text when the user cancelled. The offered name follows the
// kind of file chosen in the dialog.
QString ask(QWidget *parent, const QString &caption, const QString &fileStem,
            const QList<Kind> &kinds);

QString suggestedName(const QString &fileStem, const QString &suffix,
                      const QDate &day = Clock::today());

// Asking for a file that is there, to open: the dialog named `objectName`, showing the files
// of the filters, in `folder` first. The chosen file, or empty when the user cancelled.
QString askForExisting(QWidget *parent, const QString &caption, const char *objectName,
                       const QStringList &filters, const QString &folder);

} // namespace SaveFileDialog
