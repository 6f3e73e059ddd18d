/*
 * Runs the save and open file dialogs and hands back the chosen path, or an empty string on
 * cancel. Saving starts from a folder remembered in a static for the life of the process: ask()
 * reads it through startFolder() and rewrites it once a path is accepted. Opening takes its folder
 * from the caller and leaves that memory alone.
 */
#include "SaveFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QStandardPaths>

namespace SaveFileDialog {

namespace {

QString &lastFolder()
{
    static QString folder;
    return folder;
}

QString startFolder()
{
    // The remembered folder may have been deleted or unplugged since, so it is checked again each
    // time.
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir())
        return lastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

QString suggestedName(const QString &fileStem, const QString &suffix, const QDate &day)
{
    return fileStem + QLatin1Char('-') + day.toString(QStringLiteral("yyyy-MM-dd")) +
           QLatin1Char('.') + suffix;
}

QString ask(QWidget *parent, const QString &caption, const QString &fileStem,
            const QList<Kind> &kinds)
{
    QFileDialog dialog(parent, caption, startFolder());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList filters, notes;
    for (const Kind &kind : kinds) {
        filters.append(kind.filter);
        if (!kind.note.isEmpty())
            notes.append(kind.note);
    }
    // What a kind of file keeps and loses, in a line under the file types, where it is chosen:
    // the dialog is Qt's own, whose layout takes the line.
    if (!notes.isEmpty()) {
        // Set before layout() is read, because a native dialog has no Qt grid to add a row to.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout())) {
            auto *note = new QLabel(notes.join(QLatin1Char('\n')), &dialog);
            note->setObjectName(QStringLiteral("kindNote"));
            note->setWordWrap(true);
            // rowCount() is one past the last row: with rows 0 to 3 the note lands in row 4,
            // across all columns.
            grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    dialog.setNameFilters(filters);
    // value(0) gives an empty Kind for an empty list, where at(0) would assert.
    dialog.setDefaultSuffix(kinds.value(0).suffix);
    dialog.selectFile(suggestedName(fileStem, kinds.value(0).suffix));
    // The references stay valid because dialog and kinds both outlive exec(), during which the
    // user changes the filter.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, &kinds, fileStem](const QString &filter) {
                         for (const Kind &kind : kinds) {
                             // Matched on the exact filter text; of two kinds with equal filters
                             // the last would win.
                             if (kind.filter == filter) {
                                 dialog.setDefaultSuffix(kind.suffix);
                                 dialog.selectFile(suggestedName(fileStem, kind.suffix));
                             }
                         }
                     });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString path = dialog.selectedFiles().constFirst();
    // Reached only after an accepted choice, so cancelling keeps the earlier folder.
    lastFolder() = QFileInfo(path).absolutePath();
    return path;
}

QString askForExisting(QWidget *parent, const QString &caption, const char *objectName,
                       const QStringList &filters, const QString &folder)
{
    QFileDialog dialog(parent, caption, folder);
    dialog.setObjectName(QLatin1String(objectName));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace SaveFileDialog
