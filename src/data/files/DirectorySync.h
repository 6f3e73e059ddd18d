#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

// Makes a rename or link in the directory durable: without it a crash may forget that the
// new name exists. Header-only, so that the export library shares it without linking the
// data library.
inline void syncDirectory(const QString &directory)
{
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
