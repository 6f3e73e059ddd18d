/*
 * Builds lists of SQL statements that give a test database a past: stays that have ended next to
 * stays still open. Each function takes a seed from TestDatabase.cpp and cuts it or inserts into
 * it by position, so the order of statements in those seeds matters here. The TestDatabase
 * constructor runs the result in list order.
 */
#include "StayFixture.h"

#include "TestDatabase.h"

QStringList historySeed()
{
    // Keeps only the room types and the rooms. The students and both account statements fall away,
    // which is why the account is inserted again below, here without a row in 用户角色.
    QStringList seed = standardSeed().mid(0, 2);
    seed += {
        QStringLiteral(
            "insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 日期) values (3, '王芳', "
            "'女', 301, 18, '2025/11/1'), (5, '赵六', '男', 301, 19, '2026/2/1')"),
        QStringLiteral(
            "insert into 住宿记录 (学号, 姓名, 性别, 班级, 电话, 房间编号, 类型名称, 入住日期, "
            "迁出日期, 结束方式, 入住登记人, 迁出登记人) values "
            "(1, '张三', '男', null, null, 101, '四人间', '2020-09-01', '2021-01-31', '调换房间', "
            "'甲', '乙'), "
            "(1, '张三', '男', null, null, 102, '四人间', '2021-01-31', '2021-07-15', '迁出', "
            "'乙', "
            "'乙'), "
            "(2, '李四', '男', null, null, 301, '旧类型', null, '2025-10-01', '删除房间', null, "
            "'甲'), "
            "(3, '王芳', '女', null, null, 301, '单人间', '2025-11-01', null, null, '甲', null), "
            "(4, 'O''Brien_50%', '男', '计算机2301班', '=1+1', 201, '六人间', '2024-02-01', "
            "'2024-06-30', '批量迁出', '甲', '乙'), "
            "(5, '赵六', '男', null, null, 301, '单人间', '2026-02-01', null, null, '乙', null)"),
        QStringLiteral("insert into \"Users\" values ('admin', 'admin')"),
    };
    return seed;
}

QStringList bedHistorySeed()
{
    QStringList seed = buildingsSeed();
    // Of six statements, size() - 2 is index 4: after the students, before the two account rows.
    // The stays give no 房间标识, and three rooms are numbered 101; the constructor's update fills it
    // in for open stays that still lack it.
    seed.insert(seed.size() - 2,
                QStringLiteral(
                    "insert into 住宿记录 (学号, 姓名, 性别, 班级, 电话, 房间编号, 楼栋名称, 床位, "
                    "类型名称, 入住日期, 迁出日期, 结束方式, 入住登记人, 迁出登记人) values "
                    "(9, '钱七', '男', null, null, 101, null, null, '四人间', '2020-09-01', "
                    "'2021-06-30', '迁出', '甲', '甲'), "
                    "(1, '张三', '男', null, null, 102, '1号楼', 2, '四人间', '2024-09-01', "
                    "'2025-03-01', '调换房间', '甲', '乙'), "
                    "(3, '王芳', '女', null, null, 101, '2号楼', 1, '四人间', '2024-09-02', null, "
                    "null, '甲', null), "
                    "(4, '赵六', '男', null, null, 301, null, 1, '单人间', '2024-09-02', null, "
                    "null, '乙', null), "
                    "(1, '张三', '男', null, null, 101, '1号楼', 1, '四人间', '2025-03-01', null, "
                    "null, '乙', null), "
                    "(2, '李四', '男', null, null, 101, '1号楼', 3, '四人间', '2024-09-01', null, "
                    "null, '甲', null)"));
    return seed;
}
