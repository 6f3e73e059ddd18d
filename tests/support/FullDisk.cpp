/*
 * Puts a layer between SQLite and its default VFS, in which one shared flag decides whether writes
 * fail. The first FullDisk registers the layer as the new default and nothing here takes it out
 * again; later ones only close the data store's connection and raise the flag, which destruction
 * lowers. SQLite opens files through open, and the method table then passes its calls on to the
 * real file, except for a write while the flag is up.
 */
#include "FullDisk.h"

#include "data/store/DBCtrl.h"

#include <sqlite3.h>

#include <atomic>

namespace {

// SQLite's own files, wrapped: each file of this VFS is followed by the real VFS's file.
sqlite3_vfs *real = nullptr;
sqlite3_vfs wrapping;
std::atomic<bool> full = false;

struct File
{
    // Must stay first: SQLite hands back a pointer to this member, which innerOf casts to the
    // whole File.
    sqlite3_file base;
    sqlite3_file *inner;
};

sqlite3_file *innerOf(sqlite3_file *file)
{
    return reinterpret_cast<File *>(file)->inner;
}

int fileWrite(sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset)
{
    // The flag is looked at here alone, so reads, locks, syncs and truncation go on working while
    // writes fail.
    if (full)
        return SQLITE_FULL;
    return innerOf(f)->pMethods->xWrite(innerOf(f), data, amount, offset);
}

const sqlite3_io_methods methods = {
    3,
    [](sqlite3_file *f) { return innerOf(f)->pMethods->xClose(innerOf(f)); },
    [](sqlite3_file *f, void *data, int amount, sqlite3_int64 offset) {
        return innerOf(f)->pMethods->xRead(innerOf(f), data, amount, offset);
    },
    fileWrite,
    [](sqlite3_file *f, sqlite3_int64 size) {
        return innerOf(f)->pMethods->xTruncate(innerOf(f), size);
    },
    [](sqlite3_file *f, int flags) { return innerOf(f)->pMethods->xSync(innerOf(f), flags); },
    [](sqlite3_file *f, sqlite3_int64 *size) {
        return innerOf(f)->pMethods->xFileSize(innerOf(f), size);
    },
    [](sqlite3_file *f, int lock) { return innerOf(f)->pMethods->xLock(innerOf(f), lock); },
    [](sqlite3_file *f, int lock) { return innerOf(f)->pMethods->xUnlock(innerOf(f), lock); },
    [](sqlite3_file *f, int *out) {
        return innerOf(f)->pMethods->xCheckReservedLock(innerOf(f), out);
    },
    [](sqlite3_file *f, int op, void *arg) {
        return innerOf(f)->pMethods->xFileControl(innerOf(f), op, arg);
    },
    [](sqlite3_file *f) { return innerOf(f)->pMethods->xSectorSize(innerOf(f)); },
    [](sqlite3_file *f) { return innerOf(f)->pMethods->xDeviceCharacteristics(innerOf(f)); },
    [](sqlite3_file *f, int region, int size, int extend, void volatile **out) {
        return innerOf(f)->pMethods->xShmMap(innerOf(f), region, size, extend, out);
    },
    [](sqlite3_file *f, int offset, int n, int flags) {
        return innerOf(f)->pMethods->xShmLock(innerOf(f), offset, n, flags);
    },
    [](sqlite3_file *f) { innerOf(f)->pMethods->xShmBarrier(innerOf(f)); },
    [](sqlite3_file *f, int deleting) {
        return innerOf(f)->pMethods->xShmUnmap(innerOf(f), deleting);
    },
    [](sqlite3_file *f, sqlite3_int64 offset, int amount, void **out) {
        return innerOf(f)->pMethods->xFetch(innerOf(f), offset, amount, out);
    },
    [](sqlite3_file *f, sqlite3_int64 offset, void *page) {
        return innerOf(f)->pMethods->xUnfetch(innerOf(f), offset, page);
    },
};

int open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *wrapped = reinterpret_cast<File *>(file);
    // SQLite allocates szOsFile bytes per file, which the constructor sets to File plus the real
    // VFS's own size, so the real file's part begins right behind this one.
    wrapped->inner = reinterpret_cast<sqlite3_file *>(wrapped + 1);
    wrapped->base.pMethods = nullptr;
    const int rc = real->xOpen(real, name, wrapped->inner, flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open, so it is set exactly
    // when the real open set its own, whatever rc says.
    if (wrapped->inner->pMethods)
        wrapped->base.pMethods = &methods;
    return rc;
}

} // namespace

FullDisk::FullDisk()
{
    if (!real) {
        // The real one's own calls, but for opening a file, which wraps it.
        real = sqlite3_vfs_find(nullptr);
        wrapping = *real;
        wrapping.zName = "tarnwick-full-disk";
        wrapping.szOsFile = int(sizeof(File)) + real->szOsFile;
        wrapping.xOpen = open;
        wrapping.pNext = nullptr;
        // From here on sqlite3_vfs_find(nullptr) finds this layer, so the check of real above
        // keeps a second FullDisk from wrapping the layer in itself.
        sqlite3_vfs_register(&wrapping, 1);
    }
    DBCtrl::CloseConn();
    // Raised after the closing, so that anything SQLite writes as it closes still gets through.
    full = true;
}

FullDisk::~FullDisk()
{
    full = false;
}
