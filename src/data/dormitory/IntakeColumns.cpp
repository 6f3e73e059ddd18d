/*
 * Finds out which column of a sheet holds which field of a student, and reads the rows through
 * that mapping. findColumns() proposes a Mapping from the header row, applyChoices() changes it by
 * "field=header" lines such as choicesText() writes, checkMapping() says whether it can be used,
 * and rowsOf() then yields the rows. Headers are recognised through fieldOfHeader(), which knows
 * the names in fields(). A column of -1 means that a field has none, and a negative header row
 * that no header was found.
 */
#include "data/dormitory/IntakeColumns.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>

namespace Intake {

namespace {

// What cannot be used as given, and why, for the user.
Outcome invalid(const QString &why)
{
    return Outcome::of(Outcome::Kind::Invalid, why);
}

// A header as it is compared: full-width forms as their plain ones, without blanks, marks of
// a required column ("*"), a colon at the end or a remark in brackets.
QString headerKey(const QString &header)
{
    // Has to come first: it turns full-width brackets, colons and asterisks into the plain ones,
    // the only forms the steps below look for. "Student_No (必填)" ends up as "studentno", the same
    // key as the variant "student no".
    QString key = header.normalized(QString::NormalizationForm_KC).toLower();
    key.remove(QLatin1Char('*'));
    const qsizetype bracket = key.indexOf(QLatin1Char('('));
    // A header that starts with a bracket is not cut, as nothing would be left of it.
    if (bracket > 0)
        key.truncate(bracket);
    QString compact;
    for (const QChar c : std::as_const(key)) {
        if (!c.isSpace() && c != QLatin1Char(':') && c != QLatin1Char('_'))
            compact.append(c);
    }
    return compact;
}

} // namespace

// Gives the field's number, or -1 for a header that is not known. The names in the table go
// through headerKey() just like the header asked for, so variants can be written in their natural
// form.
int fieldOfHeader(const QString &header)
{
    static const QHash<QString, int> byKey = [] {
        QHash<QString, int> keys;
        for (const FieldInfo &f : fields()) {
            // A later insert replaces an earlier one with the same key, so a name that two fields
            // share would go to the later field. New variants have to be unique after headerKey(),
            // not just as written.
            keys.insert(headerKey(f.header), int(f.field));
            for (const QString &variant : f.variants)
                keys.insert(headerKey(variant), int(f.field));
        }
        return keys;
    }();
    return byKey.value(headerKey(header), -1);
}

const QList<FieldInfo> &fields()
{
    // The entries must stand in the order of the Field values, with none left out, because info()
    // uses the field's number as the position in this list.
    static const QList<FieldInfo> all = {
        {Field::StudentNo,
         QStringLiteral("学号"),
         {QStringLiteral("学生学号"), QStringLiteral("宿舍学号"), QStringLiteral("住宿学号"),
          QStringLiteral("学生编号"), QStringLiteral("学生号"), QStringLiteral("student no"),
          QStringLiteral("student number"), QStringLiteral("student id")}},
        {Field::RegistrarNo,
         QStringLiteral("学籍号"),
         {QStringLiteral("学籍编号"), QStringLiteral("全国学籍号"), QStringLiteral("国家学籍号"),
          QStringLiteral("学生学籍号"), QStringLiteral("学籍号码"), QStringLiteral("学籍")}},
        {Field::Name,
         QStringLiteral("姓名"),
         {QStringLiteral("学生姓名"), QStringLiteral("中文姓名"), QStringLiteral("真实姓名"),
          QStringLiteral("名字"), QStringLiteral("name")}},
        {Field::Sex, QStringLiteral("性别"), {QStringLiteral("sex"), QStringLiteral("gender")}},
        {Field::Age,
         QStringLiteral("年龄"),
         {QStringLiteral("岁数"), QStringLiteral("周岁"), QStringLiteral("年纪"),
          QStringLiteral("age")}},
        {Field::BirthDate,
         QStringLiteral("出生日期"),
         {QStringLiteral("出生年月"), QStringLiteral("出生年月日"), QStringLiteral("出生时间"),
          QStringLiteral("生日"), QStringLiteral("birthday"), QStringLiteral("birth date")}},
        {Field::IdNumber,
         QStringLiteral("身份证号"),
         {QStringLiteral("身份证号码"), QStringLiteral("身份证"), QStringLiteral("公民身份号码"),
          QStringLiteral("公民身份证号"), QStringLiteral("身份证件号"), QStringLiteral("证件号码"),
          QStringLiteral("id number")}},
        {Field::Phone,
         QStringLiteral("电话"),
         {QStringLiteral("手机"), QStringLiteral("手机号"), QStringLiteral("手机号码"),
          QStringLiteral("联系电话"), QStringLiteral("联系方式"), QStringLiteral("联系手机"),
          QStringLiteral("电话号码"), QStringLiteral("移动电话"), QStringLiteral("本人电话"),
          QStringLiteral("本人手机"), QStringLiteral("学生电话"), QStringLiteral("学生手机"),
          QStringLiteral("phone"), QStringLiteral("mobile"), QStringLiteral("tel")}},
        {Field::Class,
         QStringLiteral("班级"),
         {QStringLiteral("班级名称"), QStringLiteral("班级名"), QStringLiteral("专业班级"),
          QStringLiteral("专业班"), QStringLiteral("所在班级"), QStringLiteral("所属班级"),
          QStringLiteral("班"), QStringLiteral("班别"), QStringLiteral("班名"),
          QStringLiteral("行政班"), QStringLiteral("行政班级"), QStringLiteral("class")}},
        {Field::Room,
         QStringLiteral("房间编号"),
         {QStringLiteral("房间号"), QStringLiteral("房间号码"), QStringLiteral("房号"),
          QStringLiteral("房间"), QStringLiteral("宿舍号"), QStringLiteral("宿舍编号"),
          QStringLiteral("宿舍房间"), QStringLiteral("宿舍"), QStringLiteral("寝室号"),
          QStringLiteral("寝室"), QStringLiteral("room")}},
        {Field::InDate,
         QStringLiteral("入住时间"),
         {QStringLiteral("入住日期"), QStringLiteral("入住日"), QStringLiteral("入住")}},
    };
    return all;
}

const FieldInfo &info(Field field)
{
    return fields().at(int(field));
}

// Tries each of the first rows as the header and keeps the one that names the most fields, so a
// title or a remark above the table does no harm. When no row qualifies, the default Mapping is
// returned, which checkMapping() reports as a missing header.
Mapping findColumns(const SheetTable &table)
{
    Mapping best;
    int bestCount = 0;
    const int searched = qMin(int(table.rows.size()), headerSearchRows);
    for (int r = 0; r < searched; ++r) {
        Mapping mapping;
        mapping.headerRow = r;
        int count = 0;
        const QList<SheetCell> &cells = table.rows[r].cells;
        for (int c = 0; c < cells.size(); ++c) {
            // Only text cells can be headers; numbers and dates are passed over.
            if (cells[c].kind != SheetCell::Kind::Text)
                continue;
            const int field = fieldOfHeader(cells[c].text);
            // The leftmost column wins when two name the same field: with 电话 in column D and 手机 in
            // column F, the phone is read from D. The second one does not raise the count either.
            if (field >= 0 && mapping.columns[size_t(field)] < 0) {
                mapping.columns[size_t(field)] = c;
                ++count;
            }
        }
        // A header must name the student's name and at least one more field, so a lone 姓名 in a
        // title is not taken for one. Since the count has to be higher than the best so far, the
        // upper of two equal rows is kept.
        if (count >= 2 && count > bestCount && mapping.column(Field::Name) >= 0) {
            best = mapping;
            bestCount = count;
        }
    }
    return best;
}

// Column letters have no digit for zero, hence the 1 added at the start and taken off at each
// step. Column 0 gives A and 25 gives Z; 26 starts with c = 27, puts down A, goes on with c = 1
// and puts another A before it: AA.
QString columnLetter(int column)
{
    QString name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

QStringList columnTitles(const SheetTable &table, const Mapping &mapping)
{
    QStringList titles;
    // Null when the mapping has no header row within the table; the titles are then the bare
    // letters.
    const SheetRow *header = mapping.headerRow >= 0 && mapping.headerRow < table.rows.size()
                                 ? &table.rows[mapping.headerRow]
                                 : nullptr;
    for (int c = 0; c < table.columns; ++c) {
        // A row may have fewer cells than the table has columns, so the width is checked for each
        // column. A header 姓名 in the third column gives "C 姓名".
        const QString text =
            header && c < header->cells.size() ? header->cells[c].text.trimmed() : QString();
        titles.append(text.isEmpty() ? columnLetter(c) : columnLetter(c) + QLatin1Char(' ') + text);
    }
    return titles;
}

// Tests in order for a header row, the required columns and columns used twice, and reports the
// first problem. The caller's hint in choose is added only to the message about missing columns.
Outcome checkMapping(const Mapping &mapping, const QString &choose)
{
    if (mapping.headerRow < 0)
        return invalid(QStringLiteral("在表的前 %1 行中找不到表头。表头一行应写明各列是什么,至少"
                                      "要有\"姓名\"和\"性别\",以及\"学号\"或\"学籍号\";可以"
                                      "先保存模板,照模板填写。")
                           .arg(headerSearchRows));
    QStringList missing;
    // Either of the two numbers will do, so they are missing only when both are, and are then
    // reported as one item.
    if (mapping.column(Field::StudentNo) < 0 && mapping.column(Field::RegistrarNo) < 0)
        missing.append(QStringLiteral("学号或学籍号"));
    for (const Field field : {Field::Name, Field::Sex}) {
        if (mapping.column(field) < 0)
            missing.append(info(field).header);
    }
    if (missing.isEmpty()) {
        QSet<int> used;
        for (const int column : mapping.columns) {
            // Fields without a column all hold -1, which must not count as a column used twice.
            if (column >= 0 && used.contains(column))
                return invalid(
                    QStringLiteral("%1 列对应了不止一项,请重新选择。").arg(columnLetter(column)));
            used.insert(column);
        }
        return Outcome::done();
    }
    return invalid(
        QStringLiteral("表中没有找到这些列: %1。").arg(missing.join(QStringLiteral("、"))) +
        choose);
}

namespace {

// The trimmed header of a column, or an empty text where there is no header row, no such column or
// no header. Callers can therefore pass a column of -1.
QString headerText(const SheetTable &table, const Mapping &mapping, int column)
{
    if (mapping.headerRow < 0 || mapping.headerRow >= table.rows.size() || column < 0)
        return QString();
    const QList<SheetCell> &cells = table.rows[mapping.headerRow].cells;
    return column < cells.size() ? cells[column].text.trimmed() : QString();
}

} // namespace

// Writes down only where the user's choice differs from what was found, one line per field, in the
// form applyChoices() reads.
QString choicesText(const SheetTable &table, const Mapping &found, const Mapping &chosen)
{
    QStringList lines;
    for (const FieldInfo &f : fields()) {
        const int column = chosen.column(f.field);
        if (column == found.column(f.field))
            continue;
        // Empty for a field the user left without a column, which gives a line such as "电话=".
        // applyChoices() takes that as an order to clear the field.
        const QString header = headerText(table, chosen, column);
        // A column without a header cannot be found again by it.
        if (column >= 0 && header.isEmpty())
            continue;
        lines.append(f.header + QLatin1Char('=') + header);
    }
    return lines.join(QLatin1Char('\n'));
}

Outcome applyChoices(const SheetTable &table, const QString &choices, Mapping *mapping)
{
    // Works on a copy, so a line that cannot be used leaves the caller's mapping as it was,
    // without the lines before it.
    Mapping applied = *mapping;
    // Choices can be separated by line breaks, commas of either width or "、", so they can also be
    // typed on one line.
    const QStringList lines =
        choices.split(QRegularExpression(QStringLiteral("[\\n,，、]")), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString name = line.left(equals).trimmed();
        const QString header = equals < 0 ? QString() : line.mid(equals + 1).trimmed();
        // The field may be given by any header known for it, not just by its main name.
        const int field = fieldOfHeader(name);
        if (equals < 0 || field < 0) {
            return invalid(
                QStringLiteral("[%1]应写成\"字段=表头\",字段是学号、学籍号、姓名、性别、"
                               "年龄、出生日期、身份证号、电话、班级、房间编号或入住时间。")
                    .arg(line.trimmed()));
        }
        int column = -1;
        // With nothing after the "=", the search is skipped and the column stays at -1, which
        // clears the field.
        if (!header.isEmpty()) {
            for (int c = 0; c < table.columns && column < 0; ++c) {
                const QString text = headerText(table, applied, c);
                // The header must match exactly here, unlike in fieldOfHeader(), or the column's
                // letter must. The leftmost match wins, be it by header or by letter.
                if (text == header || columnLetter(c) == header)
                    column = c;
            }
            if (column < 0) {
                return invalid(QStringLiteral("表头中没有[%1]这一列。").arg(header));
            }
        }
        // A column taken from another field leaves that one without.
        for (int &other : applied.columns) {
            if (column >= 0 && other == column)
                other = -1;
        }
        // Must come after the loop, which would otherwise clear this field again. Two fields can
        // be swapped this way: with the name in B and the phone in C, giving C to the name leaves
        // the phone without a column, and the next line gives it B.
        applied.setColumn(Field(field), column);
    }
    *mapping = applied;
    return Outcome::done();
}

// Sheets with the same headers in the same order share a key, whatever their rows hold, so choices
// can be found again for the next sheet of the same form.
QString rememberedKey(const SheetTable &table, const Mapping &mapping)
{
    QStringList headers;
    for (int c = 0; c < table.columns; ++c)
        headers.append(headerText(table, mapping, c));
    // Blank columns at the right end do not change the key; blank ones between headers do, as they
    // shift the columns after them.
    while (!headers.isEmpty() && headers.last().isEmpty())
        headers.removeLast();
    // Joined by tabs so that the borders between headers count: "AB", "C" and "A", "BC" differ.
    // The key keeps 32 hex digits, that is 128 bits of the digest.
    const QByteArray digest = QCryptographicHash::hash(headers.join(QLatin1Char('\t')).toUtf8(),
                                                       QCryptographicHash::Sha256)
                                  .toHex()
                                  .left(32);
    return QStringLiteral("intake.columns.") + QString::fromLatin1(digest);
}

void RawRow::setValue(Field field, const QString &text)
{
    // Text and kind are set together, so a cell that was read as a number or a date counts as text
    // once its value is replaced.
    values[size_t(field)] = text.trimmed();
    kinds[size_t(field)] =
        text.trimmed().isEmpty() ? SheetCell::Kind::Empty : SheetCell::Kind::Text;
}

namespace {

// A column's header as the sheet gives it; its letter when it has none.
QString headerOf(const SheetTable &table, const Mapping &mapping, int column)
{
    // Indexes the header row without a check, so the mapping must have one; rowsOf() returns
    // before it gets here when there is none.
    const SheetRow &row = table.rows[mapping.headerRow];
    const QString header = column < row.cells.size() ? row.cells[column].text.trimmed() : QString();
    return header.isEmpty() ? columnLetter(column) : header;
}

} // namespace

QList<RawRow> rowsOf(const SheetTable &table, const Mapping &mapping)
{
    QList<RawRow> rows;
    if (mapping.headerRow < 0)
        return rows;
    for (qsizetype r = mapping.headerRow + 1; r < table.rows.size(); ++r) {
        const SheetRow &sheetRow = table.rows[r];
        RawRow row;
        // The sheet's own row number is carried along, because rows left out below make the
        // position in the list useless for pointing to a row.
        row.sheetRow = sheetRow.number;
        row.hidden = sheetRow.hidden;
        bool any = false;
        for (int f = 0; f < fieldCount; ++f) {
            const int c = mapping.columns[size_t(f)];
            // A short row simply has no value for the field, which keeps its default.
            if (c < 0 || c >= sheetRow.cells.size())
                continue;
            const SheetCell &cell = sheetRow.cells[c];
            row.values[size_t(f)] = cell.text.trimmed();
            row.kinds[size_t(f)] = cell.kind;
            // Only mapped columns count here. A row that has text in a notes column alone is
            // dropped together with its notes.
            any = any || !cell.isEmpty();
        }
        // Each note is led by its header, so it can be told where it came from: 走读 under 备注 and
        // 301 in a column F without a header become "备注: 走读; F: 301".
        QStringList notes;
        for (const int c : mapping.notesColumns) {
            const QString value =
                c < sheetRow.cells.size() ? sheetRow.cells[c].text.trimmed() : QString();
            if (!value.isEmpty())
                notes.append(headerOf(table, mapping, c) + QStringLiteral(": ") + value);
        }
        row.notes = notes.join(QStringLiteral("; "));
        // A row with nothing in the mapped columns (a note below the list) is no student.
        if (any)
            rows.append(row);
    }
    return rows;
}

// Compares the trimmed texts exactly, without the variants fieldOfHeader() allows, and gives the
// leftmost match or -1. A header row that is not negative must lie within the table.
int columnOfHeader(const SheetTable &table, const Mapping &mapping, const QString &header)
{
    if (mapping.headerRow < 0)
        return -1;
    const SheetRow &row = table.rows[mapping.headerRow];
    for (int c = 0; c < row.cells.size(); ++c) {
        if (row.cells[c].text.trimmed() == header.trimmed())
            return c;
    }
    return -1;
}

} // namespace Intake
