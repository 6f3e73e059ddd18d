// .xlsx: a zip of XML parts (Office Open XML), read with libzip and Qt's XML stream reader.

#include "SheetReaders.h"

#include <QDir>
#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QXmlStreamReader>

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace Spreadsheet::detail {

namespace {

const QString relationshipsNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// No workbook of a registrar's has more.
constexpr int mostSheets = 1000;

// Why a part could not be read.
enum class PartProblem {
    None,
    Missing,
    Encrypted,
    TooLarge,
    TooManyCells,
    TooManyStrings,
    Damaged
};

// One part of the zip as the XML reader reads it: unpacked a chunk at a time as the reader
// asks, each chunk counted against what the whole workbook may unpack to, so that a part is
// never held whole and reading stops at the limit.
class PartDevice : public QIODevice
{
public:
    PartDevice(zip_file_t *file, qint64 *unpacked, qint64 limit)
        : m_file(file), m_unpacked(unpacked), m_limit(limit)
    {
        open(QIODevice::ReadOnly);
    }
    ~PartDevice() override { zip_fclose(m_file); }
    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_ended && QIODevice::atEnd(); }
    qint64 bytesAvailable() const override { return QIODevice::bytesAvailable(); }
    bool tooLarge() const { return m_tooLarge; }
    // What the zip said when a chunk could not be unpacked; empty when none failed.
    QString failure() const { return m_failure; }

protected:
    // The end of the part, and a part given up (damaged, or unpacking past the limit), end the
    // reader's input alike: the reason is asked for afterwards.
    qint64 readData(char *data, qint64 size) override
    {
        if (m_ended || size <= 0)
            return 0;
        const zip_int64_t got = zip_fread(m_file, data, zip_uint64_t(size));
        if (got <= 0) {
            if (got < 0)
                m_failure = QString::fromUtf8(zip_file_strerror(m_file));
            m_ended = true;
            return 0;
        }
        *m_unpacked += got;
        if (*m_unpacked > m_limit) {
            m_tooLarge = true;
            m_ended = true;
            return 0;
        }
        return got;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    zip_file_t *m_file;
    qint64 *m_unpacked;
    qint64 m_limit;
    bool m_ended = false;
    bool m_tooLarge = false;
    QString m_failure;
};

// The zip, and what has been unpacked from it so far against the limit.
class Archive
{
public:
    // The zip is read straight from the caller's bytes: the 0 passed below tells libzip not to
    // free them, and they must stay alive as long as this object.
    Archive(const QByteArray &bytes, qint64 unpackedLimit) : m_limit(unpackedLimit)
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t *source =
            zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
        if (source) {
            // On success the zip takes over the source and frees it itself. On failure the source
            // still belongs to us, hence the zip_source_free. ZIP_CHECKCONS makes libzip compare
            // the zip's headers with each other and refuse an inconsistent file.
            m_zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
            if (!m_zip)
                zip_source_free(source);
        }
        // The message belongs to the error object, so it is copied before zip_error_fini releases
        // it.
        if (!m_zip)
            m_openError = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
    }
    ~Archive()
    {
        // zip_discard closes without writing anything back.
        if (m_zip)
            zip_discard(m_zip);
    }
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    QString openError() const { return m_openError; }
    bool has(const QString &name) const { return locate(name) >= 0; }

    // Opens a part for reading; null with the problem when it cannot be.
    std::unique_ptr<PartDevice> open(const QString &name, PartProblem *problem, QString *reason)
    {
        const zip_int64_t index = locate(name);
        if (index < 0) {
            *problem = PartProblem::Missing;
            return nullptr;
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) != 0) {
            *problem = damagedBy(zip_strerror(m_zip), reason);
            return nullptr;
        }
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
            *problem = PartProblem::Encrypted;
            return nullptr;
        }
        // The size the zip claims is checked before anything is unpacked, and what is unpacked
        // is counted too, in case the claim is a lie.
        if ((stat.valid & ZIP_STAT_SIZE) && qint64(stat.size) > m_limit - m_unpacked) {
            *problem = PartProblem::TooLarge;
            return nullptr;
        }
        zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file) {
            const int code = zip_error_code_zip(zip_get_error(m_zip));
            if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP)
                *problem = PartProblem::Encrypted;
            else
                *problem = damagedBy(zip_strerror(m_zip), reason);
            return nullptr;
        }
        *problem = PartProblem::None;
        return std::make_unique<PartDevice>(file, &m_unpacked, m_limit);
    }

    // A small part whole (the workbook's list of sheets, a list of relationships).
    PartProblem read(const QString &name, QByteArray *data, QString *reason)
    {
        PartProblem problem;
        const std::unique_ptr<PartDevice> part = open(name, &problem, reason);
        if (!part)
            return problem;
        *data = part->readAll();
        return finished(*part, reason);
    }

    // Why reading a part ended early, once its reader is done with it.
    static PartProblem finished(const PartDevice &part, QString *reason)
    {
        if (part.tooLarge())
            return PartProblem::TooLarge;
        if (!part.failure().isEmpty()) {
            *reason = part.failure();
            return PartProblem::Damaged;
        }
        return PartProblem::None;
    }

private:
    // Gives the index of a part, or -1 when there is no such part or the zip didn't open; has()
    // and read() both rest on this.
    zip_int64_t locate(const QString &name) const
    {
        // Part names are compared without letter case.
        return m_zip ? zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE) : -1;
    }
    static PartProblem damagedBy(const char *why, QString *reason)
    {
        *reason = QString::fromUtf8(why);
        return PartProblem::Damaged;
    }

    zip_t *m_zip = nullptr;
    QString m_openError;
    qint64 m_limit;
    qint64 m_unpacked = 0;
};

// A part's relationships: id -> target part, and type -> target part.
struct Relationships
{
    QHash<QString, QString> byId;
    QHash<QString, QString> byType; // the type's last word: "sharedStrings", "styles", ...
};

// The folder of a part, for its relationships' relative targets.
QString folderOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// Relationships lie in a "_rels" folder beside their part: "xl/workbook.xml" has them in
// "xl/_rels/workbook.xml.rels".
QString relationshipsOf(const QString &part)
{
    return folderOf(part) + QStringLiteral("_rels/") + part.mid(folderOf(part).size()) +
           QStringLiteral(".rels");
}

// A target with a leading slash counts from the top of the zip, any other from the folder of the
// part that names it. From "xl/workbook.xml", both "/xl/styles.xml" and "styles.xml" give
// "xl/styles.xml". cleanPath folds any "../", since zip names are matched as plain text.
QString resolve(const QString &fromPart, const QString &target)
{
    const QString path =
        target.startsWith(QLatin1Char('/')) ? target.mid(1) : folderOf(fromPart) + target;
    return QDir::cleanPath(path);
}

bool parseRelationships(const QByteArray &xml, const QString &part, Relationships *rels)
{
    QXmlStreamReader reader(xml);
    // A workbook has a relationship for each sheet and a few more.
    while (!reader.atEnd() && rels->byId.size() < mostSheets * 2) {
        reader.readNext();
        if (!reader.isStartElement() || reader.name() != QLatin1String("Relationship"))
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        if (a.value(QLatin1String("TargetMode")) == QLatin1String("External"))
            continue;
        const QString target = resolve(part, a.value(QLatin1String("Target")).toString());
        rels->byId.insert(a.value(QLatin1String("Id")).toString(), target);
        const QString type = a.value(QLatin1String("Type")).toString();
        rels->byType.insert(type.section(QLatin1Char('/'), -1), target);
    }
    return !reader.hasError();
}

// One visible worksheet: its name as shown on the tab, and the part that holds its cells.
struct SheetEntry
{
    QString name;
    QString part;
};

// Built-in number formats that show a date (or a time), with those of East Asian versions.
bool isDateFormatId(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

// A format code shows a date when, outside quotes, brackets and escapes, it has y, m, d or h.
bool isDateFormatCode(const QString &code)
{
    // Traced through: 0"days" has its letters in quotes and [Red]0.00 has them in brackets, so
    // neither is a date; yyyy-mm-dd is one at its first y, and [h]:mm at the m after the bracket.
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*'))
            ++i;
        else if (c == QLatin1Char('['))
            ++bracket;
        else if (c == QLatin1Char(']'))
            bracket = qMax(0, bracket - 1);
        else if (bracket == 0 && QStringLiteral("ymdhsYMDHS").contains(c))
            return true;
    }
    // Reached by formats such as 0.00 or General, which have none of the letters.
    return false;
}

// Whether each cell style (an index into cellXfs) shows a date.
QList<bool> parseDateStyles(QIODevice *part, const Limits &limits)
{
    QHash<int, bool> customIsDate;
    QList<bool> styles;
    QXmlStreamReader reader(part);
    bool inCellXfs = false;
    while (!reader.atEnd() && styles.size() < limits.strings) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        if (!reader.isStartElement())
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        if (reader.name() == QLatin1String("numFmt")) {
            customIsDate.insert(a.value(QLatin1String("numFmtId")).toInt(),
                                isDateFormatCode(a.value(QLatin1String("formatCode")).toString()));
        } else if (reader.name() == QLatin1String("cellXfs")) {
            inCellXfs = true;
        } else if (inCellXfs && reader.name() == QLatin1String("xf")) {
            const int id = a.value(QLatin1String("numFmtId")).toInt();
            styles.append(customIsDate.contains(id) ? customIsDate.value(id) : isDateFormatId(id));
        }
    }
    return styles;
}

// The big parts (the shared strings and the sheet) are read with expat, which takes a tenth of
// the time of Qt's XML reader a byte; the small ones with Qt's. Each part is fed a chunk at a
// time as it unpacks; a handler that has what it needs stops the parser.
class Expat
{
public:
    Expat()
    {
        // Without namespace processing, which would build each element's name with its
        // namespace: a prefix (x:row) is taken off the name instead.
        m_parser = XML_ParserCreate(nullptr);
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &Expat::started, &Expat::ended);
        XML_SetCharacterDataHandler(m_parser, &Expat::characters);
    }
    virtual ~Expat() { XML_ParserFree(m_parser); }
    Expat(const Expat &) = delete;
    Expat &operator=(const Expat &) = delete;

    // Reads the whole part, or until a handler stops; false, with why, for XML that is none.
    bool parse(QIODevice *part, QString *reason)
    {
        char chunk[65536];
        for (;;) {
            const qint64 got = part->read(chunk, sizeof chunk);
            const bool last = got <= 0;
            if (XML_Parse(m_parser, chunk, int(qMax<qint64>(got, 0)), last) == XML_STATUS_ERROR) {
                if (XML_GetErrorCode(m_parser) == XML_ERROR_ABORTED)
                    return true;
                *reason = QStringLiteral("%1 (line %2)")
                              .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(m_parser))))
                              .arg(XML_GetCurrentLineNumber(m_parser));
                return false;
            }
            if (last)
                return true;
        }
    }

protected:
    virtual void start(QByteArrayView name, const char **attributes) = 0;
    virtual void end(QByteArrayView name) = 0;
    virtual void text(QByteArrayView) {}
    void stop() { XML_StopParser(m_parser, XML_FALSE); }

    static QByteArrayView attribute(const char **attributes, const char *name)
    {
        for (const char **a = attributes; *a; a += 2) {
            if (std::strcmp(localName(a[0]).data(), name) == 0)
                return QByteArrayView(a[1]);
        }
        return {};
    }
    static QByteArrayView localName(const char *name)
    {
        const char *local = std::strchr(name, ':');
        return QByteArrayView(local ? local + 1 : name);
    }

private:
    static void XMLCALL started(void *self, const char *name, const char **attributes)
    {
        static_cast<Expat *>(self)->start(localName(name), attributes);
    }
    static void XMLCALL ended(void *self, const char *name)
    {
        static_cast<Expat *>(self)->end(localName(name));
    }
    static void XMLCALL characters(void *self, const char *text, int length)
    {
        static_cast<Expat *>(self)->text(QByteArrayView(text, length));
    }

    XML_Parser m_parser;
};

// The texts of <si> and <is>: their runs' texts (<t>), without the phonetic guides (<rPh>).
class RichText
{
public:
    void start(QByteArrayView name)
    {
        if (name == "rPh")
            ++m_phonetic;
        else if (name == "t" && m_phonetic == 0)
            m_inText = true;
    }
    void end(QByteArrayView name)
    {
        if (name == "rPh")
            --m_phonetic;
        else if (name == "t")
            m_inText = false;
    }
    void text(QByteArrayView utf8)
    {
        if (m_inText)
            m_text.append(utf8.data(), utf8.size());
    }
    QString take()
    {
        const QString text = QString::fromUtf8(m_text);
        m_text.truncate(0);
        m_phonetic = 0;
        m_inText = false;
        return text;
    }

private:
    QByteArray m_text;
    int m_phonetic = 0;
    bool m_inText = false;
};

class SharedStrings : public Expat
{
public:
    SharedStrings(const Limits &limits, QStringList *strings) : m_limits(limits), m_strings(strings)
    {
    }
    bool tooMany = false;

protected:
    void start(QByteArrayView name, const char **) override
    {
        ++m_depth;
        if (name == "si" && !m_inItem) {
            if (m_strings->size() >= m_limits.strings) {
                tooMany = true;
                stop();
                return;
            }
            m_inItem = true;
            m_itemDepth = m_depth;
        } else if (m_inItem) {
            m_rich.start(name);
        }
    }
    void end(QByteArrayView name) override
    {
        if (m_inItem && m_depth == m_itemDepth && name == "si") {
            m_strings->append(m_rich.take());
            m_inItem = false;
        } else if (m_inItem) {
            m_rich.end(name);
        }
        --m_depth;
    }
    void text(QByteArrayView utf8) override
    {
        if (m_inItem)
            m_rich.text(utf8);
    }

private:
    const Limits &m_limits;
    QStringList *m_strings;
    RichText m_rich;
    int m_depth = 0;
    int m_itemDepth = 0;
    bool m_inItem = false;
};

PartProblem parseSharedStrings(QIODevice *part, const Limits &limits, QStringList *strings,
                               QString *reason)
{
    SharedStrings parse(limits, strings);
    if (!parse.parse(part, reason))
        return PartProblem::Damaged;
    return parse.tooMany ? PartProblem::TooManyStrings : PartProblem::None;
}

// A merged range with both corners included; columns count from 0, rows from 1, as parseReference
// gives them.
struct CellRange
{
    int firstColumn, firstRow, lastColumn, lastRow;
};

// What the functions below share while one sheet is read. The pointers are borrowed and have no
// defaults: readXlsx sets them all before parseSheet. from1904 comes earlier, from the workbook
// part. merges is filled by parseSheet and used up by spreadMerges.
struct SheetParse
{
    const QStringList *strings;
    const QList<bool> *dateStyles;
    bool from1904 = false;
    const Limits *limits;
    SheetTable *table;
    QList<CellRange> merges;
};

SheetCell cellValue(const QString &type, const QString &value, const QString &inlineText, int style,
                    const SheetParse &parse)
{
    using Kind = SheetCell::Kind;
    if (type == QLatin1String("inlineStr"))
        return {inlineText.isEmpty() ? Kind::Empty : Kind::Text, inlineText};
    if (value.isNull())
        return {};
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.toInt(&ok);
        if (!ok || index < 0 || index >= parse.strings->size())
            return {};
        const QString &text = parse.strings->at(index);
        return {text.isEmpty() ? Kind::Empty : Kind::Text, text};
    }
    if (type == QLatin1String("str"))
        return {value.isEmpty() ? Kind::Empty : Kind::Text, value};
    if (type == QLatin1String("b"))
        return {Kind::Boolean,
                value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE")};
    if (type == QLatin1String("e"))
        return {Kind::Error, value};
    if (type == QLatin1String("d")) // an ISO date and time, as some programs write them
        return {Kind::Date, value.left(10)};
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return {value.isEmpty() ? Kind::Empty : Kind::Text, value};
    if (style >= 0 && style < parse.dateStyles->size() && parse.dateStyles->at(style)) {
        // A number out of the dates' range stays the number it is, for the reader to judge.
        const QString date = serialDateText(number, parse.from1904);
        if (!date.isEmpty())
            return {Kind::Date, date};
    }
    return {Kind::Number, numberText(number)};
}

// "AB12" -> column 27 (from 0) and row 12, from the attribute's bytes.
bool parseReference(QByteArrayView ref, int *column, int *row)
{
    qsizetype i = 0;
    qint64 c = 0;
    for (; i < ref.size() && i < 4; ++i) {
        char letter = ref[i];
        if (letter >= 'a' && letter <= 'z')
            letter = char(letter - 'a' + 'A');
        if (letter < 'A' || letter > 'Z')
            break;
        c = c * 26 + (letter - 'A' + 1);
    }
    if (i == 0 || i == ref.size() || ref.size() - i > 9)
        return false;
    qint64 r = 0;
    for (qsizetype k = i; k < ref.size(); ++k) {
        if (ref[k] < '0' || ref[k] > '9')
            return false;
        r = r * 10 + (ref[k] - '0');
    }
    if (r < 1 || r > std::numeric_limits<int>::max())
        return false;
    *column = int(c - 1);
    *row = int(r);
    return true;
}

// A whole number as the cell's text, read from its bytes: most numbers of a registrar's list
// are (numbers, phones, rooms), and the general conversion is the slow part of a cell. Null for
// anything else: a sign, a point, an exponent, more digits than a double keeps.
QString wholeNumberText(QByteArrayView value)
{
    const bool negative = !value.isEmpty() && value[0] == '-';
    QByteArrayView digits = negative ? value.sliced(1) : value;
    if (digits.isEmpty() || digits.size() > 15)
        return QString();
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return QString();
    }
    while (digits.size() > 1 && digits[0] == '0')
        digits = digits.sliced(1);
    QString text = QString::fromLatin1(digits.data(), digits.size());
    if (negative && text != QLatin1String("0"))
        text.prepend(QLatin1Char('-'));
    return text;
}

// The rows and cells of a worksheet, the merged ranges, within the limits.
class SheetCells : public Expat
{
public:
    explicit SheetCells(SheetParse &parse) : m_parse(parse) {}
    PartProblem problem = PartProblem::None;
    bool full = false;

protected:
    void start(QByteArrayView name, const char **attributes) override
    {
        ++m_depth;
        if (m_cellDepth >= 0) {
            startInCell(name);
            return;
        }
        if (m_rowDepth < 0 && name == "row") {
            if (!counted())
                return;
            const QByteArrayView r = attribute(attributes, "r");
            const QByteArrayView hidden = attribute(attributes, "hidden");
            bool ok = false;
            const int number = r.isEmpty() ? m_lastRow + 1 : r.toByteArray().toInt(&ok);
            m_lastRow = qMax(number, m_lastRow + 1);
            m_hidden = hidden == "1" || hidden == "true";
            m_rowDepth = m_depth;
            m_column = -1;
            m_cells.clear();
        } else if (m_rowDepth >= 0 && m_depth == m_rowDepth + 1 && name == "c") {
            if (!counted())
                return;
            int c = m_column + 1, r = 0;
            const QByteArrayView reference = attribute(attributes, "r");
            if (!reference.isEmpty())
                parseReference(reference, &c, &r);
            m_column = c;
            m_type = QString::fromLatin1(attribute(attributes, "t").toByteArray());
            const QByteArrayView style = attribute(attributes, "s");
            m_style = style.isEmpty() ? 0 : style.toByteArray().toInt();
            m_value.truncate(0);
            m_hasValue = false;
            m_inlineText.clear();
            m_cellDepth = m_depth;
        } else if (m_rowDepth < 0 && name == "mergeCell") {
            if (!counted())
                return;
            const QList<QByteArray> ends = attribute(attributes, "ref").toByteArray().split(':');
            CellRange range;
            if (ends.size() == 2 && parseReference(ends[0], &range.firstColumn, &range.firstRow) &&
                parseReference(ends[1], &range.lastColumn, &range.lastRow))
                m_parse.merges.append(range);
        }
    }
    void end(QByteArrayView name) override
    {
        if (m_cellDepth >= 0) {
            if (m_depth == m_cellDepth) {
                endCell();
            } else if (m_depth == m_cellDepth + 1 && name == "v") {
                m_inValue = false;
            } else if (m_inInline && m_depth == m_cellDepth + 1 && name == "is") {
                m_inlineText = m_rich.take();
                m_inInline = false;
            } else if (m_inInline) {
                m_rich.end(name);
            }
        } else if (m_rowDepth >= 0 && m_depth == m_rowDepth) {
            full = !addRow(m_parse.table, m_lastRow, std::move(m_cells), *m_parse.limits, m_hidden);
            m_cells = QList<SheetCell>();
            m_rowDepth = -1;
            if (full)
                stop();
        }
        --m_depth;
    }
    void text(QByteArrayView utf8) override
    {
        if (m_inValue)
            m_value.append(utf8.data(), utf8.size());
        else if (m_inInline)
            m_rich.text(utf8);
    }

private:
    // Every row, cell and merged range counts, empty ones too.
    bool counted()
    {
        if (++m_elements <= m_parse.limits->cells)
            return true;
        problem = PartProblem::TooManyCells;
        stop();
        return false;
    }
    // A formula is never evaluated: its stored value, <v>, is what the cell holds.
    void startInCell(QByteArrayView name)
    {
        if (m_inInline) {
            m_rich.start(name);
        } else if (m_depth == m_cellDepth + 1 && name == "v") {
            m_inValue = true;
            m_hasValue = true;
        } else if (m_depth == m_cellDepth + 1 && name == "is") {
            m_inInline = true;
        }
    }
    void endCell()
    {
        m_cellDepth = -1;
        m_inValue = m_inInline = false;
        const int c = m_column;
        if (c < 0 || c >= m_parse.limits->columns)
            return;
        SheetCell cell;
        const bool dateStyle =
            m_style >= 0 && m_style < m_parse.dateStyles->size() && m_parse.dateStyles->at(m_style);
        const QString whole =
            m_hasValue && (m_type.isEmpty() || m_type == QLatin1String("n")) && !dateStyle
                ? wholeNumberText(m_value)
                : QString();
        if (!whole.isNull()) {
            cell = {SheetCell::Kind::Number, whole};
        } else {
            const QString value = m_hasValue ? QString::fromUtf8(m_value) : QString();
            cell = cellValue(m_type, value, m_inlineText, m_style, m_parse);
        }
        if (cell.isEmpty())
            return;
        while (m_cells.size() <= c)
            m_cells.append(SheetCell());
        m_cells[c] = cell;
    }

    SheetParse &m_parse;
    int m_depth = 0;
    int m_rowDepth = -1;
    int m_cellDepth = -1;
    int m_lastRow = 0;
    int m_column = -1;
    int m_elements = 0;
    bool m_hidden = false;
    QList<SheetCell> m_cells;
    QString m_type;
    int m_style = 0;
    QByteArray m_value;
    bool m_hasValue = false;
    bool m_inValue = false;
    bool m_inInline = false;
    RichText m_rich;
    QString m_inlineText;
};

PartProblem parseSheet(QIODevice *part, SheetParse &parse, QString *reason)
{
    SheetCells cells(parse);
    if (!cells.parse(part, reason) && !cells.full)
        return PartProblem::Damaged;
    return cells.problem;
}

// A merged range shows its first cell's value over the whole range: each row that holds
// anything gets it too (a class written once beside the rows of its students).
bool spreadMerges(SheetParse &parse)
{
    QList<SheetRow> &rows = parse.table->rows;
    // The rows each range is spread over count against the cells a sheet may hold, so that
    // many ranges over many rows end in the message, not in a long wait.
    qint64 visited = 0;
    for (const CellRange &range : std::as_const(parse.merges)) {
        const int lastColumn = qMin(range.lastColumn, parse.limits->columns - 1);
        const SheetRow *first = nullptr;
        auto row =
            std::lower_bound(rows.begin(), rows.end(), range.firstRow,
                             [](const SheetRow &r, int number) { return r.number < number; });
        for (; row != rows.end(); ++row) {
            if (row->number > range.lastRow)
                break;
            if (++visited > parse.limits->cells)
                return false;
            if (!first) {
                if (row->number != range.firstRow)
                    break; // the range's first row holds nothing
                first = &*row;
                continue;
            }
            for (int c = range.firstColumn; c <= lastColumn && c < first->cells.size(); ++c) {
                while (row->cells.size() <= c)
                    row->cells.append(SheetCell());
                if (row->cells[c].isEmpty())
                    row->cells[c] = first->cells[c];
            }
        }
    }
    return true;
}

QString problemText(PartProblem problem, const QString &path, const QString &reason,
                    const Limits &limits)
{
    switch (problem) {
    case PartProblem::Encrypted:
        return encrypted(path);
    case PartProblem::TooLarge:
        return tooLarge(path, limits.unpackedBytes);
    case PartProblem::TooManyCells:
        return QStringLiteral("文件[%1]的单元格太多(超过 %2 个),不像一份学生名单,没有读取。")
            .arg(path)
            .arg(limits.cells);
    case PartProblem::TooManyStrings:
        return QStringLiteral("文件[%1]中的文字太多(超过 %2 条),不像一份学生名单,没有读取。")
            .arg(path)
            .arg(limits.strings);
    case PartProblem::Missing:
        return damaged(path, QStringLiteral("缺少工作簿的组成部分"));
    case PartProblem::Damaged:
    case PartProblem::None:
        break;
    }
    return damaged(path, reason);
}

} // namespace

Outcome readXlsx(const QString &path, const QByteArray &bytes, int sheet, const Limits &limits,
                 Book *book)
{
    Archive zip(bytes, limits.unpackedBytes);
    if (!zip.isOpen())
        return unreadable(damaged(path, zip.openError()));
    QByteArray xml;
    QString reason;
    const auto fail = [&](PartProblem problem) {
        return unreadable(problemText(problem, path, reason, limits));
    };

    Relationships root;
    QString workbook = QStringLiteral("xl/workbook.xml");
    if (zip.read(QStringLiteral("_rels/.rels"), &xml, &reason) == PartProblem::None &&
        parseRelationships(xml, QString(), &root) &&
        root.byType.contains(QStringLiteral("officeDocument")))
        workbook = root.byType.value(QStringLiteral("officeDocument"));
    if (!zip.has(workbook)) {
        // Another kind of zip: a document, an OpenDocument sheet, an archive.
        if (zip.read(QStringLiteral("mimetype"), &xml, &reason) == PartProblem::None &&
            xml.startsWith("application/vnd.oasis.opendocument.spreadsheet"))
            return unreadable(QStringLiteral("文件[%1]是 OpenDocument 表格(.ods)。请在 WPS 或 "
                                             "LibreOffice 中另存为 .xlsx,再读取另存的文件。")
                                  .arg(path));
        if (zip.has(QStringLiteral("EncryptedPackage")))
            return unreadable(encrypted(path));
        return unreadable(notASpreadsheet(path));
    }

    QByteArray workbookXml;
    PartProblem problem = zip.read(workbook, &workbookXml, &reason);
    if (problem != PartProblem::None)
        return fail(problem);
    Relationships rels;
    if (zip.read(relationshipsOf(workbook), &xml, &reason) == PartProblem::None)
        parseRelationships(xml, workbook, &rels);
    QList<SheetEntry> sheets;
    SheetParse parse;
    {
        QXmlStreamReader reader(workbookXml);
        while (!reader.atEnd()) {
            reader.readNext();
            if (!reader.isStartElement())
                continue;
            const QXmlStreamAttributes a = reader.attributes();
            if (reader.name() == QLatin1String("workbookPr")) {
                const QStringView on = a.value(QLatin1String("date1904"));
                parse.from1904 = on == QLatin1String("1") || on == QLatin1String("true");
            } else if (reader.name() == QLatin1String("sheet")) {
                if (a.value(QLatin1String("state")).contains(QLatin1String("idden")))
                    continue; // hidden sheets stay hidden
                QString id;
                for (const QXmlStreamAttribute &attribute : a) {
                    if (attribute.name() == QLatin1String("id") &&
                        attribute.namespaceUri() == relationshipsNamespace)
                        id = attribute.value().toString();
                }
                // A chart sheet, or a sheet whose part is missing, is no worksheet.
                const QString part = rels.byId.value(id);
                if (!part.isEmpty() && sheets.size() < mostSheets && zip.has(part))
                    sheets.append({a.value(QLatin1String("name")).toString(), part});
            }
        }
        if (reader.hasError()) {
            reason = reader.errorString();
            return fail(PartProblem::Damaged);
        }
    }
    if (sheets.isEmpty())
        return unreadable(QStringLiteral("文件[%1]中没有工作表!").arg(path));
    for (const SheetEntry &entry : std::as_const(sheets))
        book->sheetNames.append(entry.name);
    book->sheet = qBound(0, sheet, int(sheets.size()) - 1);

    QStringList strings;
    const QString sharedStrings = rels.byType.value(QStringLiteral("sharedStrings"));
    if (!sharedStrings.isEmpty()) {
        const std::unique_ptr<PartDevice> part = zip.open(sharedStrings, &problem, &reason);
        if (part) {
            problem = parseSharedStrings(part.get(), limits, &strings, &reason);
            if (const PartProblem ended = Archive::finished(*part, &reason);
                ended != PartProblem::None)
                problem = ended;
        }
        if (problem != PartProblem::None && problem != PartProblem::Missing)
            return fail(problem);
    }
    QList<bool> dateStyles;
    const QString styles = rels.byType.value(QStringLiteral("styles"));
    if (!styles.isEmpty()) {
        const std::unique_ptr<PartDevice> part = zip.open(styles, &problem, &reason);
        if (part) {
            dateStyles = parseDateStyles(part.get(), limits);
            problem = Archive::finished(*part, &reason);
        }
        if (problem != PartProblem::None && problem != PartProblem::Missing)
            return fail(problem);
    }

    const SheetEntry &chosen = sheets.at(book->sheet);
    const std::unique_ptr<PartDevice> part = zip.open(chosen.part, &problem, &reason);
    if (!part)
        return fail(problem);
    book->table.name = chosen.name;
    parse.strings = &strings;
    parse.dateStyles = &dateStyles;
    parse.limits = &limits;
    parse.table = &book->table;
    problem = parseSheet(part.get(), parse, &reason);
    // A sheet that stopped at the row limit was read as far as it needed to be.
    if (const PartProblem ended = Archive::finished(*part, &reason);
        ended != PartProblem::None && !book->table.tooManyRows)
        problem = ended;
    if (problem != PartProblem::None)
        return fail(problem);
    if (!spreadMerges(parse))
        return fail(PartProblem::TooManyCells);
    return Outcome::done();
}

} // namespace Spreadsheet::detail
