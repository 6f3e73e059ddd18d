/*
 * Digs the workbook stream out of a compound file, then walks the BIFF records in it for sheet
 * names, rich texts and hidden rows. CompoundFile takes the header first, as its sector size is
 * needed to load the sector table, and that table to follow the chains of the directory and the
 * stream. sheets() then goes over the global records for version, code page and sheet offsets, and
 * after that over each sheet from its offset. A broken container gives an empty result and a
 * reason; a broken record only ends the pass it is in.
 */
#include "BiffRecords.h"

#include <QStringDecoder>
#include <QtEndian>

#include <vector>

namespace Biff {

namespace {

// No bounds check here or in u32(): the caller makes sure that the bytes read lie inside.
quint16 u16(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 u32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// The sector table gives for each sector the number of the next; this value follows the last. A
// chain that starts with it is empty, not broken.
constexpr quint32 endOfChain = 0xFFFFFFFE;

// Holds a reference to the caller's bytes, so it must not outlive them.
class CompoundFile
{
public:
    explicit CompoundFile(const QByteArray &file) : m_file(file) {}

    // Takes the first stream entry with either name, in directory order. `why` is written on
    // failure and must not be null.
    QByteArray workbook(QString *why)
    {
        // The last of the 109 sector numbers that start at 0x4C ends at byte 512, so past this
        // check the fixed header offsets can be read directly.
        if (m_file.size() < 512)
            return fail(why, QStringLiteral("文件头不完整"));
        const quint16 major = u16(m_file, 0x1A);
        const quint16 shift = u16(m_file, 0x1E);
        if (u16(m_file, 0x1C) != 0xFFFE ||
            !((major == 3 && shift == 9) || (major == 4 && shift == 12)) || u16(m_file, 0x20) != 6)
            return fail(why, QStringLiteral("文件头不对"));
        m_sectorSize = qsizetype(1) << shift;
        // Sectors after the header, a partial last one included: 3700 bytes at 512 give 3699 / 512
        // = 7, six full ones and one of 116 bytes.
        m_sectors = (m_file.size() - m_sectorSize + m_sectorSize - 1) / m_sectorSize;
        if (!readFat(why))
            return {};
        // The directory, then the workbook's entry in it.
        QByteArray directory;
        if (!chain(u32(m_file, 0x30), m_fat, &directory, why))
            return {};
        const qsizetype entries = directory.size() / 128;
        QByteArray miniStream;
        bool miniRead = false;
        for (qsizetype e = 0; e < entries; ++e) {
            const qsizetype at = e * 128;
            // The length is in bytes and counts the closing NUL: 18 bytes make 18 / 2 - 1 = 8
            // characters, as in "Workbook". The cap of 64 keeps a damaged length inside the name
            // field.
            const quint16 nameBytes = qMin<quint16>(u16(directory, at + 0x40), 64);
            const QString name =
                QString::fromUtf16(reinterpret_cast<const char16_t *>(directory.constData() + at),
                                   qMax(0, nameBytes / 2 - 1));
            const quint8 type = quint8(directory.at(at + 0x42));
            // Type 5 is the root entry, whose chain holds the mini stream. It has to be met before
            // the workbook's entry, or the sectors of a small workbook are looked up in an empty
            // buffer.
            if (type == 5 && !miniRead) {
                miniRead = true;
                if (!chain(u32(directory, at + 0x74), m_fat, &miniStream, why))
                    return {};
                continue;
            }
            if (type != 2 || (name != QLatin1String("Workbook") && name != QLatin1String("Book")))
                continue;
            const quint32 start = u32(directory, at + 0x74);
            const quint32 size = u32(directory, at + 0x78);
            QByteArray stream;
            // Streams below the header's cutoff lie in 64-byte pieces of the mini stream, linked
            // by a table of their own; the others use full sectors and m_fat.
            if (size < u32(m_file, 0x38)) {
                std::vector<quint32> miniFat;
                if (!readMiniFat(&miniFat, why) ||
                    !chain(start, miniFat, &stream, why, 64, &miniStream))
                    return {};
            } else if (!chain(start, m_fat, &stream, why)) {
                return {};
            }
            if (stream.size() < qsizetype(size))
                return fail(why, QStringLiteral("工作簿比它的扇区长"));
            // Chains yield whole sectors: a size of 5000 takes ten of 512 bytes, and the last 120
            // of those 5120 are cut off here.
            stream.truncate(size);
            return stream;
        }
        return fail(why, noWorkbook);
    }

private:
    QByteArray fail(QString *why, const QString &reason)
    {
        *why = reason;
        return {};
    }

    // Appends to `out` instead of replacing it, which is how chain() and readFat() join sectors.
    bool sector(quint32 number, QByteArray *out, QString *why)
    {
        if (qsizetype(number) >= m_sectors) {
            *why = QStringLiteral("扇区 %1 在文件之外").arg(number);
            return false;
        }
        // The header fills the first sector's place, so sector 0 begins at 512 or 4096. A short
        // last sector is padded with zeros to keep later offsets in the joined bytes right.
        const qsizetype at = (qsizetype(number) + 1) * m_sectorSize;
        out->append(m_file.mid(at, m_sectorSize).leftJustified(m_sectorSize, '\0'));
        return true;
    }

    // Gathers the numbers of the sectors that hold the table, from the header and then from linked
    // extra blocks, and joins those sectors into m_fat. chain() is no use yet, as it needs the
    // finished table.
    bool readFat(QString *why)
    {
        std::vector<quint32> fatSectors;
        for (int i = 0; i < 109; ++i) {
            const quint32 s = u32(m_file, 0x4C + 4 * i);
            // Values from 0xFFFFFFFA up are markers, such as an unused slot, and not sectors.
            if (s < 0xFFFFFFFA)
                fatSectors.push_back(s);
        }
        quint32 difat = u32(m_file, 0x44);
        for (quint32 n = u32(m_file, 0x48), read = 0; n > 0 && difat < 0xFFFFFFFA; --n, ++read) {
            // More blocks than the file has sectors means that the list runs in a circle.
            if (read > quint32(m_sectors)) {
                *why = QStringLiteral("扇区表循环");
                return false;
            }
            QByteArray block;
            if (!sector(difat, &block, why))
                return false;
            // The last number of a block links to the next block: with 512 bytes, 512 / 4 - 1 =
            // 127 entries and the link at byte 508.
            const qsizetype perBlock = m_sectorSize / 4 - 1;
            for (qsizetype i = 0; i < perBlock; ++i) {
                const quint32 s = u32(block, 4 * i);
                if (s < 0xFFFFFFFA)
                    fatSectors.push_back(s);
            }
            difat = u32(block, 4 * perBlock);
        }
        // Checked before the sectors are joined, so that repeated numbers cannot blow the table up
        // past the file's own sectors.
        if (qsizetype(fatSectors.size()) > m_sectors) {
            *why = QStringLiteral("扇区表比文件长");
            return false;
        }
        QByteArray fat;
        for (const quint32 s : fatSectors) {
            if (!sector(s, &fat, why))
                return false;
        }
        m_fat.resize(size_t(fat.size() / 4));
        for (size_t i = 0; i < m_fat.size(); ++i)
            m_fat[i] = u32(fat, qsizetype(i) * 4);
        return true;
    }

    bool readMiniFat(std::vector<quint32> *miniFat, QString *why)
    {
        QByteArray bytes;
        if (u32(m_file, 0x40) > 0 && !chain(u32(m_file, 0x3C), m_fat, &bytes, why))
            return false;
        miniFat->resize(size_t(bytes.size() / 4));
        for (size_t i = 0; i < miniFat->size(); ++i)
            (*miniFat)[i] = u32(bytes, qsizetype(i) * 4);
        return true;
    }

    // The sectors of a chain, in order; each one once.
    bool chain(quint32 first, const std::vector<quint32> &table, QByteArray *out, QString *why,
               qsizetype miniSize = 0, const QByteArray *miniStream = nullptr)
    {
        out->clear();
        quint32 s = first;
        for (size_t steps = 0; s != endOfChain; ++steps) {
            // A link past the table is broken, and the marker of a free sector ends up here too.
            // More steps than the table has entries means a loop.
            if (s >= table.size() || steps > table.size()) {
                *why = QStringLiteral("扇区链断了");
                return false;
            }
            if (miniStream) {
                const qsizetype at = qsizetype(s) * miniSize;
                if (at + miniSize > miniStream->size()) {
                    *why = QStringLiteral("小扇区在文件之外");
                    return false;
                }
                out->append(miniStream->mid(at, miniSize));
            } else if (!sector(s, out, why)) {
                return false;
            }
            s = table[s];
        }
        return true;
    }

    const QByteArray &m_file;
    qsizetype m_sectorSize = 512;
    qsizetype m_sectors = 0;
    std::vector<quint32> m_fat;
};

struct Record
{
    quint16 type;
    QByteArray data;
};

// The decoder of the workbook's code page, for the texts of BIFF5 and older.
QStringDecoder decoderFor(quint16 codePage)
{
    switch (codePage) {
    case 936:
        return QStringDecoder("GB18030");
    case 950:
        return QStringDecoder("Big5");
    case 932:
        return QStringDecoder("Shift_JIS");
    case 949:
        return QStringDecoder("windows-949");
    case 1200:
        return QStringDecoder(QStringDecoder::Utf16LE);
    case 65001:
        return QStringDecoder(QStringDecoder::Utf8);
    default:
        if (codePage >= 1250 && codePage <= 1258)
            return QStringDecoder(
                QByteArray("windows-" + QByteArray::number(codePage)).constData());
        // Latin-1 gives a character for any byte, so a text in an unlisted code page still comes
        // through, if with wrong letters.
        return QStringDecoder(QStringDecoder::Latin1);
    }
}

// A BIFF8 text of `count` characters at `at`, its flags byte first (whether they take one
// byte or two).
QString unicodeText(const QByteArray &data, qsizetype at, qsizetype count)
{
    if (at >= data.size())
        return {};
    const bool wide = data.at(at) & 1;
    ++at;
    if (wide) {
        // A count beyond the data is cut to what is there: 5 wide characters with 6 bytes left
        // become 3.
        count = qMin(count, (data.size() - at) / 2);
        if (count <= 0)
            return {};
        QString text(count, Qt::Uninitialized);
        for (qsizetype i = 0; i < count; ++i)
            text[i] = QChar(u16(data, at + 2 * i));
        return text;
    }
    count = qMin(count, data.size() - at);
    return count <= 0 ? QString() : QString::fromLatin1(data.constData() + at, count);
}

} // namespace

QByteArray workbookStream(const QByteArray &file, QString *why)
{
    CompoundFile compound(file);
    return compound.workbook(why);
}

QList<Sheet> sheets(const QByteArray &stream)
{
    QList<Sheet> found;
    QList<quint32> offsets;
    // These two hold when the global records name no version or code page.
    quint16 version = 0x0600;
    quint16 codePage = 1252;
    // The global records: the sheets and where their records begin.
    auto recordAt = [&](qsizetype at, Record *record) {
        // A record is a type and a size, two bytes each, then the data. One that runs past the end
        // is refused, which ends the caller's loop.
        if (at + 4 > stream.size())
            return false;
        const quint16 size = u16(stream, at + 2);
        if (at + 4 + size > stream.size())
            return false;
        record->type = u16(stream, at);
        record->data = stream.mid(at + 4, size);
        return true;
    };
    Record record;
    qsizetype at = 0;
    QList<QByteArray> rawNames;
    while (recordAt(at, &record)) {
        // The 4 header bytes are added even for an empty record, so the loop moves on each time.
        at += 4 + record.data.size();
        if (record.type == 0x0809 && record.data.size() >= 2)
            version = u16(record.data, 0);
        else if (record.type == 0x0042 && record.data.size() >= 2)
            codePage = u16(record.data, 0);
        else if (record.type == 0x0085 && record.data.size() >= 8) {
            if (quint8(record.data.at(5)) != 0) // a chart or a macro sheet
                continue;
            offsets.append(u32(record.data, 0));
            // Kept raw, length byte first, because version and code page are settled only after
            // the loop.
            rawNames.append(record.data.mid(6));
        } else if (record.type == 0x000A) {
            // Without this stop the sheets' own 0x0809 records would be taken for the global one.
            break;
        }
    }
    const bool biff8 = version >= 0x0600;
    QStringDecoder decode = decoderFor(codePage);
    for (qsizetype s = 0; s < offsets.size(); ++s) {
        Sheet sheet;
        const QByteArray &raw = rawNames.at(s);
        const qsizetype length = quint8(raw.at(0));
        sheet.name = biff8 ? unicodeText(raw, 1, length) : decode(raw.mid(1, length));
        // An offset past the end needs no check: recordAt() refuses it and the sheet keeps just
        // its name.
        qsizetype p = offsets.at(s);
        // The sheet's records, from its BOF to its EOF.
        for (int n = 0; recordAt(p, &record) && n < 10000000; ++n) {
            p += 4 + record.data.size();
            if (record.type == 0x000A)
                break;
            if (record.type == 0x0208 && record.data.size() >= 14) {
                if (u16(record.data, 12) & 0x20)
                    sheet.hiddenRows.append(u16(record.data, 0));
            } else if (record.type == 0x00D6 && record.data.size() >= 8) {
                const qsizetype count = u16(record.data, 6);
                TextCell cell{u16(record.data, 0), u16(record.data, 2), QString()};
                // The count is of characters in BIFF8 but of bytes before it, hence the plain
                // mid() for the decoder.
                cell.text =
                    biff8 ? unicodeText(record.data, 8, count) : decode(record.data.mid(8, count));
                sheet.richTexts.append(cell);
            }
        }
        found.append(sheet);
    }
    return found;
}

} // namespace Biff
