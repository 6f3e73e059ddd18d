// tarnwick-db export LOCATION students|rooms|types|stays OUT: a whole table as an .xlsx or
// .csv file, with the headers the windows show and the same guards as their exports.

#include "CommandLine.h"
#include "Commands.h"
#include "OpenLocation.h"
#include "ToolOutput.h"

#include "data/DatabaseLocation.h"
#include "data/Engine.h"
#include "data/Recordset.h"
#include "data/StayHistory.h"
#include "export/TableExport.h"

#include <QFileInfo>

namespace {

struct Register
{
    QString name;
    QString sheet;
    QString sql;
    QStringList headers;
    // A row's cells as the window shows them; each value's text form when none.
    QStringList (*cells)(const Recordset &rows, int row) = nullptr;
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
         QStringLiteral("select 学号, 姓名, 房间编号, 性别, 年龄, 班级, 电话, 日期 from 学生信息 "
                        "order by 学号"),
         {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("房间"),
          QStringLiteral("性别"), QStringLiteral("年龄"), QStringLiteral("班级"),
          QStringLiteral("电话"), QStringLiteral("入住时间")}},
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
         stayHeaders(), StayHistory::rowTexts},
    };
    return all;
}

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
    if (!TableExport::formatOf(path)) {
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
    Recordset rows;
    if (!db->execute(chosen->sql, {}, &rows, &error)) {
        err(QStringLiteral("无法读取 %1: %2")
                .arg(DatabaseLocation::displayed(location), error.message()));
        return 1;
    }
    QList<QStringList> cells;
    cells.reserve(rows.recordCount());
    for (int r = 0; r < rows.recordCount(); ++r) {
        if (chosen->cells) {
            cells.append(chosen->cells(rows, r));
            continue;
        }
        QStringList row;
        for (int c = 0; c < rows.fieldCount(); ++c)
            row.append(rows.value(r, c).toString());
        cells.append(row);
    }
    const TableExport::Result result = TableExport::write(
        path, chosen->headers, cells, chosen->sheet, {}, TableExport::Existing::Keep);
    if (result.outcome != TableExport::Outcome::Written) {
        err(result.message);
        return 1;
    }
    out(QStringLiteral("已导出 %1 行到 %2。").arg(cells.size()).arg(path));
    return 0;
}
