/*
 * Checks names and paths before a file is used, so that the user gets a reason in the program's
 * words. usablePath looks at the text and its length in bytes alone; usableFile runs it first and
 * then asks the system what the path leads to. isUtf8Text and notUtf8Text do the same for names
 * still held as raw bytes.
 */
#include "data/base/PathCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr qsizetype longestName = NAME_MAX; // bytes of one name in a path
// PATH_MAX counts the terminating null byte, which the length of a QByteArray does not.
constexpr qsizetype longestPath = PATH_MAX - 1;

Outcome invalid(const QString &why)
{
    return Outcome::of(Outcome::Kind::Invalid, why);
}

} // namespace

bool isUtf8Text(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end an error, instead of keeping it for a next
    // call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder only runs when its result is turned into a QString, so this unused text has to
    // be made before hasError is asked.
    [[maybe_unused]] const QString text = utf8(bytes);
    return !utf8.hasError();
}

QString notUtf8Text(QByteArrayView bytes)
{
    return QStringLiteral("“%1”中有不是 UTF-8 文字的字节,Tarnwick 无法用这个名字找到同一个文件;"
                          "请先把文件(或文件夹)改成一个正常的名字。")
        .arg(QString::fromUtf8(bytes));
}

Outcome usablePath(const QString &path, int added)
{
    // Decoding puts this character where bytes were invalid; encoded again it gives other bytes,
    // which name another file.
    if (path.contains(QChar::ReplacementCharacter))
        return invalid(
            QStringLiteral("“%1”中有无法识别的字符(文件名不是有效的 UTF-8 文字),Tarnwick "
                           "无法用这个名字找到同一个文件;请先把文件(或文件夹)改成一个正常"
                           "的名字。")
                .arg(path));
    // Measured as encoded bytes of the absolute path, as the system's limits count bytes: a
    // Chinese character usually takes three in UTF-8.
    const QByteArray absolute =
        QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (absolute.size() + added > longestPath)
        return invalid(
            QStringLiteral("路径太长(%1 个字节):系统允许的路径最多 %2 个字节%3;请把文件放在"
                           "路径短一些的文件夹中。")
                .arg(absolute.size())
                .arg(longestPath)
                .arg(added > 0 ? QStringLiteral(",Tarnwick 还要在文件旁边用加长的名字建立临时文件"
                                                "或备份")
                               : QString()));
    const QList<QByteArray> names = absolute.split('/');
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Only the last name grows by the added bytes: with a limit of 255 and 20 added, it may
        // have 235 bytes, a folder above it 255.
        const qsizetype room = longestName - (i + 1 == names.size() ? added : 0);
        if (names.at(i).size() <= room)
            continue;
        return invalid(
            QStringLiteral("名字太长(%1 个字节):“%2”。系统允许的文件名最多 %3 个字节%4;请用"
                           "短一些的名字。")
                .arg(names.at(i).size())
                .arg(QFile::decodeName(names.at(i)))
                .arg(longestName)
                .arg(added > 0 && i + 1 == names.size()
                         ? QStringLiteral(",Tarnwick 还要在它后面加上最多 %1 个字节建立临时文件或"
                                          "备份")
                               .arg(added)
                         : QString()));
    }
    return Outcome::done();
}

Outcome usableFile(const QString &path)
{
    // A name read from bytes that are no UTF-8, or too long for the system: said as such,
    // not as the system's "File name too long" or a file that is missing.
    if (const Outcome usable = usablePath(path); !usable)
        return usable;
    struct stat info
    {
    };
    // stat follows symbolic links, so a link to a regular file passes, and it does not open the
    // file, so a FIFO cannot block here.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        // ENOTDIR means that something before the last name is no directory, so the file cannot
        // exist either.
        if (errno == ENOENT || errno == ENOTDIR)
            return invalid(QStringLiteral("找不到文件 %1。").arg(path));
        return invalid(QStringLiteral("无法读取 %1: %2")
                           .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (S_ISREG(info.st_mode))
        return Outcome::done();
    QString what = QStringLiteral("一个特殊文件");
    if (S_ISDIR(info.st_mode))
        what = QStringLiteral("一个目录");
    else if (S_ISFIFO(info.st_mode))
        what = QStringLiteral("一个命名管道 (FIFO)");
    else if (S_ISSOCK(info.st_mode))
        what = QStringLiteral("一个套接字");
    else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        what = QStringLiteral("一个设备文件");
    return invalid(QStringLiteral("%1 是%2,不是数据库文件。").arg(path, what));
}
