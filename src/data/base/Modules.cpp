/*
 * Finds a module's shared object, loads it and hands out the header that its entry function
 * returns. loadHeader tries the places from directories in order, takes the first that has the
 * file, and accepts the module only when its version equals the program's. Accepted headers stay
 * in a static table by name, so later calls return the same pointer; a failure is not kept, and
 * the next call tries again.
 */
#include "data/base/Modules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <dlfcn.h>

namespace Modules {

namespace {

// The directory of the running program, whatever the process calls itself.
QString programBinDirectory()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

} // namespace

QStringList directories()
{
    const QString bin = programBinDirectory();
    return {QDir::cleanPath(bin + QStringLiteral("/../" TARNWICK_MODULE_DIR)),
            bin + QStringLiteral("/" TARNWICK_MODULE_DIR)};
}

Fallible<const Header *> loadHeader(const QString &name)
{
    static QHash<QString, const Header *> loaded;
    if (const Header *header = loaded.value(name))
        return header;
    const QString file = name + QStringLiteral(".so");
    const QStringList places = directories();
    QString path;
    for (const QString &directory : places) {
        if (QFileInfo::exists(directory + QLatin1Char('/') + file)) {
            path = directory + QLatin1Char('/') + file;
            break;
        }
    }
    if (path.isEmpty()) {
        return Outcome::failed(
            QStringLiteral("找不到 Tarnwick 的模块 %1(在 %2 中都没有),请重新安装 Tarnwick。")
                .arg(file, places.join(QStringLiteral(" 和 "))));
    }
    // Every symbol at once: a module that does not fit the program fails here, never later.
    void *handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        return Outcome::failed(QStringLiteral("无法载入 Tarnwick 的模块 %1: %2")
                                   .arg(path, QString::fromLocal8Bit(::dlerror())));
    }
    using Entry = const Header *(*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, "tarnwickModule"));
    const Header *header = entry ? entry() : nullptr;
    if (!header || qstrcmp(header->version, TARNWICK_VERSION) != 0) {
        ::dlclose(handle);
        // Made from the path and the program's own version only: header may point into memory that
        // dlclose has just unmapped.
        return Outcome::failed(
            QStringLiteral("Tarnwick 的模块 %1 不属于这个版本的程序 (%2),请重新安装 Tarnwick。")
                .arg(path, QStringLiteral(TARNWICK_VERSION)));
    }
    // An accepted module is never closed here, so the pointer stays usable while the process runs.
    loaded.insert(name, header);
    return header;
}

} // namespace Modules
