// tarnwick-db export LOCATION students|rooms|types|stays OUT: a whole table as an .xlsx or
// .csv file, with the headers the windows show and the same guards as their exports.

#include "CommandLine.h"
#include "Commands.h"
#include "ExportModule.h"
#include "OpenLocation.h"
#include "ToolOutput.h"

#include "data/dormitory/StayHistory.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/files/DatabaseLocation.h"
#include "data/schema/Schema.h"
#include "export/Utf8.h"

#include <QFileInfo>

namespace {

struct Register
{
    QString name;
    QString sheet;
    QString sql;
    QStringList headers;
    // The rows as the window shows them; straight from the snapshot when none.
    TextTable (*cells)(const Recordset &rows) = nullptr;
};

QStringList stayHeaders()
{
    QStringList headers;
    for (const StayHistory::Column &column : StayHistory::columns())
        headers.append(column.header);
    return headers;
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
         {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("房间"),
          QStringLiteral("性别"), QStringLiteral("年龄"), QStringLiteral("班级"),
          QStringLiteral("电话"), QStringLiteral("入住时间"), QStringLiteral("学籍号")}},
        {QStringLiteral("rooms"),
         QStringLiteral("房间名单"),
         QStringLiteral("select r.房间编号, t.类型名称, r.使用性别, r.可否入住, t.限住人数 from "
                        "房间信息 r left join 房间类型 t on t.类型编号 = r.房间类型 order by "
                        "r.房间编号"),
         {QStringLiteral("房间编号"), QStringLiteral("房间类型"), QStringLiteral("使用性别"),
          QStringLiteral("是否可用"), QStringLiteral("限住人数")}},
        {QStringLiteral("types"),
         QStringLiteral("房间类型"),
         QStringLiteral("select 类型编号, 类型名称, 限住人数 from 房间类型 order by 类型编号"),
         {QStringLiteral("类型编号"), QStringLiteral("类型名称"), QStringLiteral("限住人数")}},
        // As the window of stays lists them all.
        {QStringLiteral("stays"), QStringLiteral("住宿记录"), StayHistory::select({}).sql,
         stayHeaders(), StayHistory::table},
    };
    return all;
}

// A query's rows for an export, straight from the snapshot's UTF-8. Numbers come from the
// database's number columns only: a phone stays a text.
class SnapshotRows : public ExportRows
{
public:
    SnapshotRows(const Recordset &rows, const QStringList &columnHeaders) : m_rows(rows)
    {
        headers = columnHeaders;
        for (int c = 0; c < rows.fieldCount(); ++c) {
            bool numbers = rows.recordCount() > 0;
            for (int r = 0; r < rows.recordCount() && numbers; ++r) {
                const Value::Type type = rows.typeAt(r, c);
                numbers = type == Value::Type::Integer || type == Value::Type::Null;
            }
            numberColumns.append(numbers);
        }
    }
    int rowCount() const override { return m_rows.recordCount(); }
    void cell(int row, int column, QByteArray *out) const override
    {
        out->truncate(0);
        m_rows.appendText(row, column, out);
        makeValidUtf8(out);
    }

private:
    const Recordset &m_rows;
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
    const std::shared_ptr<Engine> db = openLocation(location);
    if (!db)
        return 1;
    EngineError error;
    // A database from before the registrar's numbers is read as it is, without them.
    int version = 0;
    Register older = *chosen;
    if (chosen->name == QLatin1String("students") && Schema::storedVersion(*db, &version, &error) &&
        version < Schema::registrarNumberVersion) {
        older.sql = QStringLiteral("select 学号, 姓名, 房间编号, 性别, 年龄, 班级, 电话, 日期 from "
                                   "学生信息 order by 学号");
        older.headers.removeLast();
        chosen = &older;
    }
    Recordset rows;
    if (!db->execute(chosen->sql, {}, &rows, &error)) {
        err(QStringLiteral("无法读取 %1: %2")
                .arg(DatabaseLocation::displayed(location), error.message()));
        return 1;
    }
    // A register with cells of its own (dates as the window shows them) goes as their texts;
    // the others straight from the snapshot.
    const TextTable shown = chosen->cells ? chosen->cells(rows) : TextTable();
    const TextTableRows texts(shown);
    const SnapshotRows snapshot(rows, chosen->headers);
    const ExportRows &table = chosen->cells ? static_cast<const ExportRows &>(texts) : snapshot;
    const Outcome written =
        exports->write(path, table, chosen->sheet, {}, TableExport::Existing::Keep);
    if (!written) {
        err(written.text);
        return 1;
    }
    out(QStringLiteral("已导出 %1 行到 %2。").arg(table.rowCount()).arg(path));
    return 0;
}
