#pragma once

#include "data/base/Outcome.h"
#include "export/ReplacingFile.h"

#include <QFileInfo>
#include <QString>

// Writes a PDF file under a temporary name beside the path and moves it into place when
// complete. `paint` writes the file of the name it is given, closing it before it returns, and
// says whether it could. A failure's text is what the user is told.
template <class Paint> Outcome writePdfFile(const QString &path, Paint paint)
{
    ReplacingFile file(path);
    const bool earlier = QFileInfo::exists(path);
    Outcome written = file.create();
    if (written) {
        file.releaseHandle();
        if (!paint(file.temporaryPath()))
            written = Outcome::failed(QStringLiteral("无法写入 PDF"));
    }
    if (written)
        written = file.commit();
    if (!written)
        return Outcome::failed(saveFailedText(path, written.text, earlier));
    return written;
}
