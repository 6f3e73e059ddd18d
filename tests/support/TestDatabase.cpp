#include "TestDatabase.h"

#include "data/DBCtrl.h"
#include "data/DatabaseFile.h"
#include "data/LockWait.h"
#include "data/ProgramDirectory.h"
#include "data/Text.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>

QStringList fileRows(const QString &path, const QString &sql, QChar separator,
                     const QString &nullText)
{
    QStringList result;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        sqlite3_close_v2(db);
        return result;
    }
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(db);
    } else {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList cells;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                // Byte for byte: a leading byte-order mark is part of the text.
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
                cells.append(sqlite3_column_type(stmt, c) == SQLITE_NULL
                                 ? nullText
                                 : textFromUtf8(text, sqlite3_column_bytes(stmt, c)));
            }
            result.append(cells.join(separator));
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    return result;
}

bool execOnFile(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE,
                              nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_busy_timeout(db, 2000);
        char *message = nullptr;
        ok = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK;
        if (!ok)
            ADD_FAILURE() << sql.toStdString() << ": " << (message ? message : "");
        sqlite3_free(message);
    } else {
        ADD_FAILURE() << "cannot open " << path.toStdString();
    }
    sqlite3_close_v2(db);
    return ok;
}

TestDatabase::TestDatabase(const QStringList &seed)
{
    QString error;
    const bool ok = createDatabase(path(), seed, &error);
    EXPECT_TRUE(ok) << error.toStdString();
    setProgramDirectory(m_dir.path());
    LockWait::beginAction();
}

TestDatabase::~TestDatabase()
{
    DBCtrl::CloseConn();
    setProgramDirectory(QString());
}

QStringList TestDatabase::rows(const QString &sql) const
{
    return fileRows(path(), sql);
}

QString TestDatabase::scalar(const QString &sql) const
{
    const QStringList all = rows(sql);
    return all.isEmpty() ? QString() : all.first();
}

void TestDatabase::exec(const QString &sql) const
{
    execOnFile(path(), sql);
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
