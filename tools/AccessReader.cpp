#include "AccessReader.h"

#include "ImportStream.h"
#include "JetValue.h"

#include "data/schema/Schema.h"

// mdbtools.h includes <glib.h> inside extern "C", which glib's C++ parts do not survive.
#include <glib.h>
#include <mdbtools.h>

#include <QFile>
#include <QtEndian>

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

static_assert(int(MDB_BOOL) == Jet::Boolean && int(MDB_BYTE) == Jet::Byte &&
              int(MDB_INT) == Jet::Integer && int(MDB_LONGINT) == Jet::LongInteger &&
              int(MDB_DATETIME) == Jet::DateTime && int(MDB_TEXT) == Jet::Text &&
              int(MDB_OLE) == Jet::Ole && int(MDB_MEMO) == Jet::Memo);

namespace {

constexpr int offsetMask = 0x1fff;          // the flags of a row's offset are in the top bits
constexpr quint32 longValueLimit = 1 << 28; // no memo of a dormitory is a quarter gigabyte

// A memo or OLE value: the row holds a 12-byte head (length and flags, then where the
// bytes are), followed by the bytes themselves when they are kept in the row.
std::optional<QByteArray> longValue(MdbHandle *mdb, const QByteArray &field)
{
    if (field.isEmpty()) // an empty value, as libmdb reads it too
        return QByteArray();
    if (field.size() < MDB_MEMO_OVERHEAD)
        return std::nullopt;
    const quint32 head = qFromLittleEndian<quint32>(field.constData());
    const quint32 length = head & 0x3fffffff;
    if (head & 0x80000000) { // in the row
        if (quint32(field.size() - MDB_MEMO_OVERHEAD) != length)
            return std::nullopt;
        return field.mid(MDB_MEMO_OVERHEAD);
    }
    if (length > longValueLimit)
        return std::nullopt;
    qint32 pageRow = qFromLittleEndian<qint32>(field.constData() + 4);
    const bool onePage = head & 0x40000000;
    QByteArray value;
    // Each further page holds the next one's address in its first four bytes. The chain is
    // followed only as far as the length says, so that a looping chain ends.
    for (quint32 pages = 0; pages <= length / 8 + 1; ++pages) {
        void *buffer = nullptr;
        int start = 0;
        size_t size = 0;
        if (mdb_find_pg_row(mdb, pageRow, &buffer, &start, &size) != 0)
            return std::nullopt;
        const char *bytes = static_cast<const char *>(buffer) + start;
        if (onePage) {
            value = QByteArray(bytes, qsizetype(size));
            break;
        }
        if (size < 4)
            return std::nullopt;
        value.append(bytes + 4, qsizetype(size - 4));
        pageRow = qFromLittleEndian<qint32>(bytes);
        if (pageRow == 0 || quint32(value.size()) >= length)
            break;
    }
    if (quint32(value.size()) != length)
        return std::nullopt;
    return value;
}

// The current row of the table, as mdb_fetch_row left it on the page. libmdb's bound values
// cannot tell NULL from empty text, so the row is cracked again here.
bool readRow(MdbTableDef *table, std::vector<MdbField> &fields, SourceRow *row, QString *why)
{
    MdbHandle *mdb = table->entry->mdb;
    int start = 0;
    size_t size = 0;
    if (table->cur_row == 0 || mdb_find_row(mdb, int(table->cur_row) - 1, &start, &size) != 0) {
        *why = QStringLiteral("找不到行的位置");
        return false;
    }
    start &= offsetMask;
    const int present = mdb_crack_row(table, start, size, fields.data());
    if (present < 0) {
        *why = QStringLiteral("行的格式不对");
        return false;
    }
    // A row written before a column was added has fewer values than the table has columns.
    const unsigned rowColumns = qMin(unsigned(present), table->num_cols);
    row->clear();
    for (unsigned i = 0; i < table->num_cols; ++i) {
        const auto *column = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
        const MdbField &field = fields[i];
        const bool inRow = unsigned(column->col_num) < rowColumns;
        if (column->col_type == MDB_BOOL) {
            // A yes/no value is kept in the row's NULL bits.
            row->push_back(QByteArray(1, inRow && !field.is_null ? 1 : 0));
            continue;
        }
        if (!inRow || field.is_null || !field.value) {
            row->push_back(std::nullopt);
            continue;
        }
        const QByteArray stored(static_cast<const char *>(field.value), field.siz);
        if (column->col_type == MDB_MEMO || column->col_type == MDB_OLE) {
            const std::optional<QByteArray> value = longValue(mdb, stored);
            if (!value) {
                *why = QStringLiteral("列 %1 的长值无法读取").arg(QString::fromUtf8(column->name));
                return false;
            }
            row->push_back(value);
        } else {
            row->push_back(stored);
        }
    }
    return true;
}

// The first page of an Access file names its engine; libmdb opens an empty or foreign file
// as one of the oldest format instead of refusing it.
bool looksLikeJet(const char *path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(20);
    return head.size() == 20 && head.startsWith(QByteArray("\x00\x01\x00\x00", 4)) &&
           (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB");
}

int fail(ImportStream::Writer &out, const QString &message)
{
    out.failure(message);
    return 1;
}

} // namespace

int runAccessReader(qint64 parent, const char *path, const char *onlyTable)
{
    // A reader whose import was killed has nobody to read for: it ends with its parent. The
    // parent may have gone before this was set, so look once more afterwards.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (qint64(getppid()) != parent)
        return 1;

    // No core file of a crash on a damaged file, and no runaway use of memory or time.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const rlimit memory{rlim_t(2) << 30, rlim_t(2) << 30};
    setrlimit(RLIMIT_AS, &memory);
    const rlimit cpu{120, 120};
    setrlimit(RLIMIT_CPU, &cpu);

    // libmdb prints warnings, some on standard output: keep the stream on a descriptor of its
    // own and send everything else to standard error.
    const int streamFd = dup(STDOUT_FILENO);
    if (streamFd < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 1;
    ImportStream::Writer out(streamFd);
    out.begin();

    if (!looksLikeJet(path))
        return fail(out, QStringLiteral("不是 Access 数据库文件。"));
    MdbHandle *mdb = mdb_open(path, MDB_NOFLAGS);
    if (!mdb)
        return fail(out, QStringLiteral("无法打开,文件可能已损坏。"));
    if (mdb->f->jet_version != MDB_VER_JET4) {
        mdb_close(mdb);
        return fail(out, QStringLiteral("不是 Access 2000-2003 (Jet 4.0) 格式的数据库。"));
    }
    if (!mdb_read_catalog(mdb, MDB_TABLE)) {
        mdb_close(mdb);
        return fail(out, QStringLiteral("无法读取文件中的表目录,文件可能已损坏。"));
    }

    quint32 tables = 0;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || !mdb_is_user_table(entry))
            continue;
        SourceTable source;
        source.name = QString::fromUtf8(entry->object_name);
        if (onlyTable && source.name != QString::fromUtf8(onlyTable))
            continue;
        MdbTableDef *table = mdb_read_table(entry);
        if (!table || !mdb_read_columns(table)) {
            if (table)
                mdb_free_tabledef(table);
            mdb_close(mdb);
            return fail(out,
                        QStringLiteral("无法读取表 %1 的结构,文件可能已损坏。").arg(source.name));
        }
        for (unsigned c = 0; c < table->num_cols; ++c) {
            const auto *column = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, c));
            source.columns.append({QString::fromUtf8(column->name), quint8(column->col_type)});
        }
        source.storedRows = table->num_rows;
        source.withRows = onlyTable && Schema::table(source.name, accessVersion);
        out.table(source);

        quint32 rows = 0;
        if (source.withRows) {
            std::vector<MdbField> fields(table->num_cols);
            SourceRow row;
            QString why;
            mdb_rewind_table(table);
            while (mdb_fetch_row(table)) {
                if (!readRow(table, fields, &row, &why)) {
                    mdb_free_tabledef(table);
                    mdb_close(mdb);
                    return fail(out, QStringLiteral("表 %1 第 %2 行无法读取(%3),文件可能已损坏。")
                                         .arg(source.name, QString::number(rows + 1), why));
                }
                out.row(row);
                ++rows;
            }
        }
        out.endTable(rows);
        mdb_free_tabledef(table);
        ++tables;
    }
    mdb_close(mdb);
    return out.end(tables) ? 0 : 1;
}
