#include "Schema.h"

#include "SqliteHandle.h"

#include <sqlite3.h>

#include <QSet>

namespace Schema {

namespace {

QString int16Column(const QString &name, const QString &extra = QString())
{
    return QStringLiteral("%1 INTEGER NOT NULL%2 CHECK (typeof(%1) = 'integer' AND %1 BETWEEN "
                          "-32768 AND 32767)")
        .arg(name, extra);
}

} // namespace

const QList<Table> &tables()
{
    static const QList<Table> all = {
        {QStringLiteral("房间类型"),
         {QStringLiteral("类型编号"), QStringLiteral("类型名称"), QStringLiteral("限住人数")}},
        {QStringLiteral("房间信息"),
         {QStringLiteral("房间编号"), QStringLiteral("房间类型"), QStringLiteral("可否入住"),
          QStringLiteral("使用性别")}},
        {QStringLiteral("学生信息"),
         {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("性别"),
          QStringLiteral("房间编号"), QStringLiteral("年龄"), QStringLiteral("电话"),
          QStringLiteral("班级"), QStringLiteral("日期")}},
        {QStringLiteral("Users"), {QStringLiteral("Name"), QStringLiteral("Password")}},
    };
    return all;
}

QStringList createStatements()
{
    const QString pk = QStringLiteral(" PRIMARY KEY");
    return {
        QStringLiteral("CREATE TABLE 房间类型 (%1, 类型名称 TEXT NOT NULL, %2)")
            .arg(int16Column(QStringLiteral("类型编号"), pk),
                 int16Column(QStringLiteral("限住人数"))),
        QStringLiteral("CREATE TABLE 房间信息 (%1, %2, 可否入住 BOOLEAN NOT NULL CHECK (可否入住 "
                       "IN (0, 1)), 使用性别 TEXT NOT NULL)")
            .arg(int16Column(QStringLiteral("房间编号"), pk),
                 int16Column(QStringLiteral("房间类型"))),
        QStringLiteral("CREATE INDEX 房间信息_房间类型 ON 房间信息 (房间类型)"),
        QStringLiteral("CREATE TABLE 学生信息 (%1, 姓名 TEXT NOT NULL, 性别 TEXT NOT NULL, %2, "
                       "%3, 电话 TEXT, 班级 TEXT, 日期 TEXT NOT NULL)")
            .arg(int16Column(QStringLiteral("学号"), pk), int16Column(QStringLiteral("房间编号")),
                 int16Column(QStringLiteral("年龄"))),
        QStringLiteral("CREATE INDEX 学生信息_房间编号 ON 学生信息 (房间编号)"),
        QStringLiteral("CREATE TABLE Users (Name TEXT NOT NULL, Password TEXT NOT NULL)"),
        QStringLiteral("PRAGMA application_id = %1").arg(applicationId),
        QStringLiteral("PRAGMA user_version = %1").arg(version),
    };
}

bool create(sqlite3 *db, EngineError *error)
{
    for (const QString &sql : createStatements()) {
        char *message = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            if (error) {
                error->number = sqlite3_extended_errcode(db);
                error->description = QString::fromUtf8(message ? message : "");
            }
            sqlite3_free(message);
            return false;
        }
    }
    return true;
}

bool missingParts(sqlite3 *db, QStringList *missing, EngineError *error)
{
    missing->clear();
    for (const Table &table : tables()) {
        sqlite3_stmt *stmt =
            sqlite::prepare(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"), error);
        if (!stmt)
            return false;
        if (!sqlite::bind(stmt, {Value(table.name)}, error)) {
            sqlite3_finalize(stmt);
            return false;
        }
        QSet<QString> present;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            present.insert(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)))
                    .toLower());
        if (rc != SQLITE_DONE) {
            if (error)
                *error = sqlite::lastError(db);
            sqlite3_finalize(stmt);
            return false;
        }
        sqlite3_finalize(stmt);
        if (present.isEmpty()) {
            missing->append(QStringLiteral("表 %1").arg(table.name));
            continue;
        }
        for (const QString &column : table.columns) {
            if (!present.contains(column.toLower()))
                missing->append(QStringLiteral("列 %1.%2").arg(table.name, column));
        }
    }
    return true;
}

} // namespace Schema
