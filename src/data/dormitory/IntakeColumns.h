#pragma once

#include "data/base/Outcome.h"
#include "data/base/SheetTable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// Bringing students in from a spreadsheet, first step: which column of the sheet holds
// which of a student's fields, found by its header (the header row need not be the first),
// and each row's values as the sheet holds them.
namespace Intake {

enum class Field {
    StudentNo,   // 学号: the dormitory's number, or the registrar's when it has 10 to 12 digits
    RegistrarNo, // 学籍号
    Name,
    Sex,
    Age,
    BirthDate, // for the age, when the sheet has no ages
    IdNumber,  // 身份证号: for the age, when the sheet has neither ages nor birth dates
    Phone,
    Class,
    Room,
    InDate, // the move-in date; today when the sheet has none
};
inline constexpr int fieldCount = 11;

struct FieldInfo
{
    Field field;
    QString header;       // as the template and the window name it
    QStringList variants; // other headers the usual sheets give it
};
const QList<FieldInfo> &fields();
const FieldInfo &info(Field field);

// Where each field is: a column of the sheet (from 0), or -1 for none.
struct Mapping
{
    int headerRow = -1; // the index into the sheet's rows; the rows after it are students
    std::array<int, fieldCount> columns;
    // The columns (any of the sheet's, 身份证号, 备注, ...) whose headers and values go into each
    // student's notes, as the user chose them.
    QList<int> notesColumns;

    Mapping() { columns.fill(-1); }
    int column(Field field) const { return columns[size_t(field)]; }
    void setColumn(Field field, int column) { columns[size_t(field)] = column; }
};

// How many of the first rows are looked at for the header.
inline constexpr int headerSearchRows = 20;

// The header row: of the first rows, the one whose cells name the most fields, at least the
// name and one more; each field is mapped to the first column that names it. Without one,
// headerRow stays -1.
Mapping findColumns(const SheetTable &table);

// Each column of the sheet as the window offers it: its letter and its header ("C 性别").
QStringList columnTitles(const SheetTable &table, const Mapping &mapping);
QString columnLetter(int column);

// What keeps the mapping from being used, for the user (Invalid); done when it can be. `choose`
// says where the user chooses the columns (the window's frame, the tool's option), after a
// missing column.
Outcome checkMapping(const Mapping &mapping, const QString &choose = QString());
// Which field a header names, or -1.
int fieldOfHeader(const QString &header);

// The columns the user chose in place of those found, by the headers' texts, so that the next
// sheet with the same headers is read the same way (the office keeps them: rememberedKey).
// "班级=专业班级" a line; a field left without a column is "班级=".
QString choicesText(const SheetTable &table, const Mapping &found, const Mapping &chosen);
// The choices applied to the mapping found; Invalid, saying what is wrong and leaving the
// mapping as it was, when a choice names a field or a header the sheet does not have.
Outcome applyChoices(const SheetTable &table, const QString &choices, Mapping *mapping);
// The setting that keeps the choices for sheets with the header row of this mapping.
QString rememberedKey(const SheetTable &table, const Mapping &mapping);

// One row of students as the sheet holds it, its texts trimmed; edited by the user in the
// preview, or left out.
struct RawRow
{
    int sheetRow = 0; // as the spreadsheet program shows it
    bool included = true;
    bool hidden = false; // the spreadsheet program does not show it
    std::array<QString, fieldCount> values;
    // Fields whose cell held a value that no field takes as it is: an error of a formula, a
    // date where a number belongs.
    std::array<SheetCell::Kind, fieldCount> kinds{};

    // The notes columns' values, each after its header: "身份证号: 1101…; 备注: 走读".
    QString notes;
    const QString &value(Field field) const { return values[size_t(field)]; }
    void setValue(Field field, const QString &text);
};

// The rows below the header, in order.
QList<RawRow> rowsOf(const SheetTable &table, const Mapping &mapping);
// The column whose header is the text, or -1: a column chosen for the notes by its header.
int columnOfHeader(const SheetTable &table, const Mapping &mapping, const QString &header);

} // namespace Intake
