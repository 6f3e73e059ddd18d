#include "ReplacingFile.h"

#include "data/files/DirectorySync.h"
#include "data/files/TemporaryFiles.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary file being written, for a signal handler: a fixed buffer, as nothing may be
// allocated there.
struct Pending
{
    static constexpr size_t size = 4096;
    std::array<char, size> path{};
    volatile sig_atomic_t active = 0;
};
Pending pending;

void remember(const QByteArray &path)
{
    pending.active = 0;
    if (size_t(path.size()) >= Pending::size)
        return;
    std::memcpy(pending.path.data(), path.constData(), size_t(path.size()) + 1);
    pending.active = 1;
}

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

} // namespace

QString fileErrorText(int code)
{
    switch (code) {
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入这个位置的权限");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间不足");
    case EROFS:
        return QStringLiteral("磁盘是只读的");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件夹不存在");
    case EISDIR:
        return QStringLiteral("同名的是一个文件夹");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    case EFBIG:
        return QStringLiteral("文件超过了系统允许的大小");
    case ETXTBSY:
    case EBUSY:
        return QStringLiteral("文件正被别的程序使用");
    default:
        return QString::fromLocal8Bit(std::strerror(code));
    }
}

QString saveFailedText(const QString &path, const QString &reason, bool earlierFile)
{
    QString text = QStringLiteral("无法保存文件 %1:%2。").arg(path, reason);
    if (earlierFile)
        text += QStringLiteral("\r\n原有的同名文件没有改动。");
    return text;
}

ReplacingFile::ReplacingFile(const QString &target) : m_target(target) {}

ReplacingFile::~ReplacingFile()
{
    discard();
}

Outcome ReplacingFile::create()
{
    const QFileInfo target(m_target);
    if (target.isDir())
        return Outcome::failed(fileErrorText(EISDIR));
    if (target.exists() && !target.isWritable())
        return Outcome::failed(QStringLiteral("文件是只读的"));
    // What an earlier save into this folder left when it was killed.
    TemporaryFiles::removeStaleIn(target.absolutePath(), QStringLiteral(".+"));
    // A hidden name in the same folder, so that the rename stays on one file system. What
    // the program saves holds students' names and phone numbers: only its owner may read it.
    for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
        m_temporary = TemporaryFiles::nameBeside(target);
        const QByteArray name = QFile::encodeName(m_temporary);
        m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_fd < 0 && errno != EEXIST) {
            const int code = errno;
            m_temporary.clear();
            return Outcome::failed(fileErrorText(code));
        }
        if (m_fd >= 0)
            remember(name);
    }
    if (m_fd < 0) {
        m_temporary.clear();
        return Outcome::failed(fileErrorText(EEXIST));
    }
    // A file that is replaced keeps who may read it.
    struct stat existing = {};
    if (::stat(QFile::encodeName(m_target).constData(), &existing) == 0)
        ::fchmod(m_fd, existing.st_mode & 07777);
    return Outcome::done();
}

Outcome ReplacingFile::write(const QByteArray &bytes)
{
    if (m_fd < 0 || !writeAll(m_fd, bytes.constData(), size_t(bytes.size())))
        return Outcome::failed(fileErrorText(m_fd < 0 ? EBADF : errno));
    return Outcome::done();
}

void ReplacingFile::releaseHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

Outcome ReplacingFile::commit(bool replace)
{
    if (m_temporary.isEmpty())
        return Outcome::failed(fileErrorText(EBADF));
    const QByteArray name = QFile::encodeName(m_temporary);
    if (m_fd < 0)
        m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    // Only a file that is on the disk replaces the earlier one: a full disk shows here.
    if (m_fd < 0 || ::fsync(m_fd) != 0)
        return Outcome::failed(fileErrorText(errno));
    if (::close(m_fd) != 0) {
        m_fd = -1;
        return Outcome::failed(fileErrorText(errno));
    }
    m_fd = -1;
    const QByteArray target = QFile::encodeName(m_target);
    // link() refuses to replace a file, unlike rename().
    if (replace ? ::rename(name.constData(), target.constData()) != 0
                : ::link(name.constData(), target.constData()) != 0)
        return Outcome::failed(errno == EEXIST ? QStringLiteral("文件已存在,不会覆盖")
                                               : fileErrorText(errno));
    if (!replace)
        ::unlink(name.constData());
    pending.active = 0;
    m_committed = true;
    m_temporary.clear();
    syncDirectory(QFileInfo(m_target).absolutePath());
    return Outcome::done();
}

void ReplacingFile::discard()
{
    releaseHandle();
    if (!m_committed && !m_temporary.isEmpty()) {
        pending.active = 0;
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
    }
}

void ReplacingFile::removePendingNow()
{
    if (pending.active)
        ::unlink(pending.path.data());
}
