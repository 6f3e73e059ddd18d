// tarnwick-db export LOCATION students|rooms|types|stays OUT: a whole table as an .xlsx or
// .csv file, with the headers the windows show and the same guards as their exports, written
// row by row as the database gives them.

#include "CommandLine.h"
#include "Commands.h"
#include "ExportModule.h"
#include "OpenLocation.h"
#include "ToolOutput.h"

#include "data/base/RoomNames.h"
#include "data/dormitory/StayHistory.h"
#include "data/dormitory/Stays.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/files/DatabaseLocation.h"
#include "data/schema/Schema.h"
#include "export/Utf8.h"

#include <QFileInfo>

#include <algorithm>

#include <cstdio>

namespace {

// What becomes of a column's stored values in the file.
enum class Shown {
    AsStored,
    Number,   // a number column
    Date,     // a date as the lists show it (学生信息.日期, as written)
    StayText, // a cell of the stays as the window shows it
};

struct Column
{
    QString header;
    QString field;
    Shown shown = Shown::AsStored;
};

struct Register
{
    QString name;
    QString sheet;
    QString sql;
    QList<Column> columns;
};

const Column number(const char *header, const char *field = nullptr)
{
    return {QString::fromUtf8(header), QString::fromUtf8(field ? field : header), Shown::Number};
}

const Column text(const char *header, const char *field = nullptr)
{
    return {QString::fromUtf8(header), QString::fromUtf8(field ? field : header), Shown::AsStored};
}

QList<Column> stayColumns()
{
    QList<Column> columns;
    for (const StayHistory::Column &column : StayHistory::allColumns())
        columns.append({column.header, column.field,
                        column.field == QStringLiteral("学号") ||
                                column.field == QStringLiteral("房间编号") ||
                                column.field == QStringLiteral("床位")
                            ? Shown::Number
                            : Shown::StayText});
    return columns;
}

// The student list's and the room list's headers; the whole table, so students have their
// age too, and rooms whose type is missing are there with an empty type.
const QList<Register> &registers()
{
    static const QList<Register> all = {
        {QStringLiteral("students"),
         QStringLiteral("学生名单"),
         QStringLiteral(
             "select s.学号, 姓名, 房间编号, 性别, 年龄, 班级, 电话, 日期, r.学籍号 from "
             "学生信息 s left join 学生学籍号 r on r.学号 = s.学号 order by s.学号"),
         {number("学号"),
          text("姓名"),
          number("房间", "房间编号"),
          text("性别"),
          number("年龄"),
          text("班级"),
          text("电话"),
          {QStringLiteral("入住时间"), QStringLiteral("日期"), Shown::Date},
          text("学籍号")}},
        {QStringLiteral("rooms"),
         QStringLiteral("房间名单"),
         QStringLiteral("select r.房间编号, t.类型名称, r.使用性别, r.可否入住, t.限住人数 from "
                        "房间信息 r left join 房间类型 t on t.类型编号 = r.房间类型 order by "
                        "r.房间编号"),
         {number("房间编号"), text("房间类型", "类型名称"), text("使用性别"),
          text("是否可用", "可否入住"), number("限住人数")}},
        {QStringLiteral("types"),
         QStringLiteral("房间类型"),
         QStringLiteral("select 类型编号, 类型名称, 限住人数 from 房间类型 order by 类型编号"),
         {number("类型编号"), text("类型名称"), number("限住人数")}},
        // As the window of stays lists them all.
        {QStringLiteral("stays"), QStringLiteral("住宿记录"), StayHistory::select({}).sql,
         stayColumns()},
    };
    return all;
}

// A query's rows for an export as the database hands them over, one at a time: nothing is
// held but the current row. Numbers come from the database's number columns only, so a phone
// stays a text; dates go as dates, as ISO dates into a .csv, which is for programs.
class CursorRows : public ExportRows
{
public:
    CursorRows(Cursor &cursor, const QList<Column> &columns, bool csv)
        : m_cursor(cursor), m_columns(columns), m_csv(csv)
    {
        for (const Column &column : columns) {
            headers.append(column.header);
            numberColumns.append(column.shown == Shown::Number);
            dateColumns.append(column.shown == Shown::Date ||
                               (column.shown == Shown::StayText && isStayDate(column)));
            m_fields.append(cursor.columnIndex(column.field));
        }
    }
    int rowCount() const override { return -1; }
    bool next() override
    {
        if (!m_cursor.next())
            return false;
        ++m_count;
        return true;
    }
    void cell(int column, QByteArray *out) const override
    {
        out->truncate(0);
        const Column &shown = m_columns.at(column);
        const int field = m_fields.at(column);
        switch (shown.shown) {
        case Shown::AsStored:
        case Shown::Number:
            m_cursor.appendText(field, out);
            makeValidUtf8(out);
            return;
        case Shown::Date:
            m_cursor.appendText(field, out);
            makeValidUtf8(out);
            if (m_csv)
                isoInPlace(out);
            return;
        case Shown::StayText:
            // A stored date goes as it is stored, ISO, which both formats take (an .xlsx as a
            // date cell); an unknown move-in is 不详, a room of no building 未分楼栋, as the
            // window shows them.
            if (m_cursor.type(field) != Value::Type::Null) {
                m_cursor.appendText(field, out);
                makeValidUtf8(out);
            } else {
                appendUtf8(out, StayHistory::text({shown.header, shown.field}, Value()));
            }
            return;
        }
    }
    QString failure() const override
    {
        return m_cursor.failed()
                   ? QStringLiteral("读取数据库时出错(%1)").arg(m_cursor.error().message())
                   : QString();
    }
    int count() const { return m_count; }

private:
    static bool isStayDate(const Column &column)
    {
        return StayHistory::isDate({column.header, column.field});
    }
    // A date as the program writes it (2026/9/1) made ISO; any other text left as it is. The
    // form the program writes is read by hand: a whole register has one in every row.
    static void isoInPlace(QByteArray *text)
    {
        int parts[3] = {0, 0, 0}, digits[3] = {0, 0, 0}, part = 0;
        bool plain = !text->isEmpty();
        for (const char c : std::as_const(*text)) {
            if (c >= '0' && c <= '9' && digits[part] < 4) {
                parts[part] = parts[part] * 10 + (c - '0');
                ++digits[part];
            } else if (c == '/' && part < 2) {
                ++part;
            } else {
                plain = false;
                break;
            }
        }
        if (plain && part == 2 && digits[0] == 4 && digits[1] && digits[1] <= 2 && digits[2] &&
            digits[2] <= 2 && QDate::isValid(parts[0], parts[1], parts[2])) {
            char iso[11];
            std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", parts[0], parts[1], parts[2]);
            text->truncate(0);
            text->append(iso, 10);
            return;
        }
        const QDate date = Stays::readDate(QString::fromUtf8(*text));
        if (date.isValid())
            *text = Stays::isoText(date).toLatin1();
    }

    Cursor &m_cursor;
    QList<Column> m_columns;
    QList<int> m_fields;
    bool m_csv;
    int m_count = 0;
};

} // namespace

int runExport(const Invocation &invocation)
{
    const QString location = invocation.operands.at(0);
    const QString which = invocation.operands.at(1);
    const QString path = invocation.operands.at(2);
    const Register *chosen = nullptr;
    for (const Register &candidate : registers()) {
        if (candidate.name == which)
            chosen = &candidate;
    }
    if (!chosen) {
        err(QStringLiteral("不认识的表: %1(应为 students、rooms、types 或 stays)").arg(which));
        return 2;
    }
    const Fallible<const ExportModule::Table *> loaded = ExportModule::table();
    if (!loaded) {
        err(loaded.outcome.text);
        return 1;
    }
    const ExportModule::Table *exports = *loaded;
    if (!exports->formatOf(path)) {
        err(QStringLiteral("OUT 应以 .xlsx 或 .csv 结尾: %1").arg(path));
        return 2;
    }
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        err(QStringLiteral("文件已存在,不会覆盖: %1").arg(path));
        return 1;
    }
    const std::shared_ptr<Engine> db = openForReadingOnce(location);
    if (!db)
        return 1;
    EngineError error;
    // A database from before the registrar's numbers is read as it is, without them.
    int version = 0;
    if (!Schema::storedVersion(*db, &version, &error))
        version = 0; // read as the newest; a query that cannot be made says why
    Register older = *chosen;
    if (chosen->name == QLatin1String("students") && version != 0 &&
        version < Schema::registrarNumberVersion) {
        older.sql = QStringLiteral("select 学号, 姓名, 房间编号, 性别, 年龄, 班级, 电话, 日期 from "
                                   "学生信息 order by 学号");
        older.columns.removeLast();
        chosen = &older;
    }
    // Where rooms are in buildings, a room is its building and number: the students' and the
    // rooms' sheets have the building (未分楼栋 for none) before the room, the students their
    // bed and the rooms their floor after it, rooms in the order of the room manager.
    if ((chosen->name == QLatin1String("students") || chosen->name == QLatin1String("rooms")) &&
        (version == 0 || version >= Schema::buildingsVersion)) {
        Recordset any;
        if (!db->execute(QStringLiteral("select case when exists (select 1 from 房间信息 where "
                                        "楼栋标识 is not null) then 1 else 0 end"),
                         {}, &any, &error)) {
            err(QStringLiteral("无法读取 %1: %2")
                    .arg(DatabaseLocation::displayed(location), error.message()));
            return 1;
        }
        if (any.value(0, 0).toInt() != 0) {
            older = *chosen;
            const QString building =
                QStringLiteral("coalesce(b.楼栋名称, '%1') as 楼栋名称").arg(noBuildingText);
            if (chosen->name == QLatin1String("students")) {
                older.sql =
                    QStringLiteral("select s.学号, s.姓名, %1, s.房间编号, s.床位, s.性别, s.年龄, "
                                   "s.班级, s.电话, s.日期, g.学籍号 from 学生信息 s left join "
                                   "房间信息 r on r.房间标识 = s.房间标识 left join 楼栋 b on "
                                   "b.楼栋标识 = r.楼栋标识 left join 学生学籍号 g on g.学号 = "
                                   "s.学号 order by s.学号")
                        .arg(building);
                older.columns.insert(2, text("楼栋", "楼栋名称"));
                older.columns.insert(4, number("床位"));
            } else {
                older.sql =
                    QStringLiteral("select %1, r.房间编号, r.楼层, t.类型名称, r.使用性别, "
                                   "r.可否入住, t.限住人数 from 房间信息 r left join 房间类型 t on "
                                   "t.类型编号 = r.房间类型 left join 楼栋 b on b.楼栋标识 = "
                                   "r.楼栋标识 order by r.楼栋标识 nulls first, r.房间编号")
                        .arg(building);
                older.columns.insert(0, text("楼栋", "楼栋名称"));
                older.columns.insert(2, number("楼层"));
            }
            chosen = &older;
        }
    }
    // The students' notes are a column, last, where any student has some.
    if (chosen->name == QLatin1String("students") && version >= Schema::studentNotesVersion) {
        Recordset any;
        if (!db->execute(QStringLiteral("select case when exists (select 1 from 学生备注 where "
                                        "备注 <> '') then 1 else 0 end"),
                         {}, &any, &error)) {
            err(QStringLiteral("无法读取 %1: %2")
                    .arg(DatabaseLocation::displayed(location), error.message()));
            return 1;
        }
        if (any.value(0, 0).toInt() == 1) {
            Register withNotes = *chosen;
            withNotes.sql
                .replace(QStringLiteral(" from 学生信息 s "),
                         QStringLiteral(", n.备注 from 学生信息 s "))
                .replace(
                    QStringLiteral(" order by s.学号"),
                    QStringLiteral(" left join 学生备注 n on n.学号 = s.学号 order by s.学号"));
            withNotes.columns.append(text("备注"));
            older = withNotes;
            chosen = &older;
        }
    }
    // The stays' building, bed and registrar's numbers are columns only where a stay has one,
    // as in the window; a database from before buildings is read without them.
    if (chosen->name == QLatin1String("stays")) {
        Recordset any;
        const StayHistory::Query stays = StayHistory::select({}, {}, version);
        const StayHistory::Query asked = StayHistory::optionalColumnsQuery(stays);
        if (!db->execute(asked.sql, asked.params, &any, &error)) {
            err(QStringLiteral("无法读取 %1: %2")
                    .arg(DatabaseLocation::displayed(location), error.message()));
            return 1;
        }
        older = *chosen;
        older.sql = stays.sql;
        const QList<StayHistory::Column> shown = StayHistory::shownColumnsOf(any);
        older.columns.removeIf([&shown](const Column &column) {
            return std::none_of(shown.cbegin(), shown.cend(), [&](const StayHistory::Column &s) {
                return s.field == column.field;
            });
        });
        chosen = &older;
    }
    std::unique_ptr<Cursor> cursor = db->query(chosen->sql, {}, &error);
    if (!cursor) {
        err(QStringLiteral("无法读取 %1: %2")
                .arg(DatabaseLocation::displayed(location), error.message()));
        return 1;
    }
    CursorRows rows(*cursor, chosen->columns, exports->formatOf(path) == TableExport::Format::Csv);
    const Outcome written =
        exports->write(path, rows, chosen->sheet, {}, TableExport::Existing::Keep);
    if (!written) {
        err(written.text);
        return 1;
    }
    out(QStringLiteral("已导出 %1 行到 %2。").arg(rows.count()).arg(path));
    return 0;
}
