#include "TestDatabase.h"

#include "common/ProgramDirectory.h"
#include "data/DBCtrl.h"
#include "data/DatabaseFile.h"
#include "data/SqliteHandle.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

sqlite3 *openRaw(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    return db;
}

} // namespace

TestDatabase::TestDatabase(const QStringList &seed)
{
    QString error;
    const bool ok = createDatabase(path(), seed, &error);
    EXPECT_TRUE(ok) << error.toStdString();
    setProgramDirectory(m_dir.path());
}

TestDatabase::~TestDatabase()
{
    DBCtrl::CloseConn();
    setProgramDirectory(QString());
}

QStringList TestDatabase::rows(const QString &sql) const
{
    QStringList result;
    sqlite3 *db = openRaw(path());
    if (!db)
        return result;
    EngineError error;
    sqlite3_stmt *stmt = sqlite::prepare(db, sql, &error);
    if (!stmt) {
        ADD_FAILURE() << sql.toStdString() << ": " << error.description.toStdString();
    } else {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList cells;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                cells.append(sqlite3_column_type(stmt, c) == SQLITE_NULL
                                 ? QStringLiteral("NULL")
                                 : QString::fromUtf8(reinterpret_cast<const char *>(
                                       sqlite3_column_text(stmt, c))));
            }
            result.append(cells.join(QLatin1Char('|')));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    return result;
}

QString TestDatabase::scalar(const QString &sql) const
{
    const QStringList all = rows(sql);
    return all.isEmpty() ? QString() : all.first();
}

void TestDatabase::exec(const QString &sql) const
{
    sqlite3 *db = openRaw(path());
    if (!db)
        return;
    EngineError error;
    if (!sqlite::run(db, sql, {}, &error))
        ADD_FAILURE() << sql.toStdString() << ": " << error.description.toStdString();
    sqlite3_close_v2(db);
}

QStringList standardSeed()
{
    return {
        QStringLiteral("insert into 房间类型 values (1, '四人间', 4), (2, '六人间', 6), "
                       "(5, '单人间', 1)"),
        QStringLiteral("insert into 房间信息 values (101, 1, 1, '男'), (102, 1, 1, '男'), "
                       "(201, 2, 1, '女'), (301, 5, 0, '男')"),
        QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 电话, 班级, 日期) "
                       "values (1, '张三', '男', 101, 19, '13800138000', '计算机2301班', "
                       "'2024/9/1'), (2, '李四', '男', 101, 20, NULL, NULL, '2024/9/1'), "
                       "(3, '王芳', '女', 201, 18, '13900139000', '英语2302班', '2024/9/2')"),
        QStringLiteral("insert into Users values ('admin', 'admin')"),
    };
}
