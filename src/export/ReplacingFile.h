#pragma once

#include "data/base/Outcome.h"

#include <QByteArray>
#include <QString>

// A file written under a temporary name beside its target and moved into place only when
// complete: until commit() an earlier file of that name stays as it was, and a failure or a
// cancel leaves nothing behind.
class ReplacingFile
{
public:
    explicit ReplacingFile(const QString &target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // Makes the temporary file. A failure's text: why the target cannot be written.
    Outcome create();
    QString temporaryPath() const { return m_temporary; }

    Outcome write(const QByteArray &bytes);
    // For a library that writes the temporary file by its name: closes this handle to it.
    void releaseHandle();
    // Puts the complete file in place of the target; with replace false, only where no file
    // of that name is, even one that appeared meanwhile.
    Outcome commit(bool replace = true);

    // Removes the temporary file now, if any. Safe in a signal handler.
    static void removePendingNow();

private:
    void discard();

    QString m_target;
    QString m_temporary;
    int m_fd = -1;
    bool m_committed = false;
};

// What an errno means for a file being saved, in the program's words.
QString fileErrorText(int code);
// What the user is told when a file could not be saved, and that an earlier one is intact.
QString saveFailedText(const QString &path, const QString &reason, bool earlierFile);
