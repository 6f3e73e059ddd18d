#include "OccupancyFixture.h"

// Worked out by hand:
//   四人间 (4): 101 open, 5 students (over-full); 102 open, 2; 103 closed, 1.
//               beds 12, students 8, free 0 + 2 + 0 = 2, 8/12 = 66.7 %
//   双人间 (2): 201 open, 1; 202 closed, none.  beds 4, students 1, free 1, 25.0 %
//   单人间 (1): 301 open, none.                 beds 1, students 0, free 1, 0.0 %
//   八人间 (8): no rooms.
//   Room 401 is of type 9, which does not exist, with student 11; student 10 lives in room
//   999, which does not exist. Neither counts in the figures; both are listed.
//   男: 101, 102, 103: beds 12, 8 students, free 2.  女: 201, 202, 301: beds 5, 1, free 2.
QStringList occupancySeed()
{
    return {
        QStringLiteral("insert into 房间类型 values (1, '四人间', 4), (2, '双人间', 2), "
                       "(3, '单人间', 1), (4, '八人间', 8)"),
        QStringLiteral("insert into 房间信息 values (101, 1, true, '男'), (102, 1, true, '男'), "
                       "(103, 1, false, '男'), (201, 2, true, '女'), (202, 2, false, '女'), "
                       "(301, 3, true, '女'), (401, 9, true, '男')"),
        QStringLiteral(
            "insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 日期) values "
            "(1, '甲', '男', 101, 18, '2024/9/1'), (2, '乙', '男', 101, 18, '2024/9/1'), "
            "(3, '丙', '男', 101, 18, '2024/9/1'), (4, '丁', '男', 101, 18, '2024/9/1'), "
            "(5, '戊', '男', 101, 18, '2024/9/1'), (6, '己', '男', 102, 18, '2024/9/1'), "
            "(7, '庚', '男', 102, 18, '2024/9/1'), (8, '辛', '男', 103, 18, '2024/9/1'), "
            "(9, '壬', '女', 201, 18, '2024/9/1'), (10, '=癸', '女', 999, 18, '2024/9/1'), "
            "(11, '子', '男', 401, 18, '2024/9/1')"),
    };
}

QList<QStringList> occupancyByType()
{
    return {
        {"四人间", "4", "3", "2", "12", "8", "2", "66.7"},
        {"双人间", "2", "2", "1", "4", "1", "1", "25.0"},
        {"单人间", "1", "1", "1", "1", "0", "1", "0.0"},
        {"八人间", "8", "0", "0", "0", "0", "0", ""},
        {"合计", "", "6", "4", "17", "9", "4", "52.9"},
    };
}

QList<QStringList> occupancyBySex()
{
    return {
        {"男", "3", "2", "12", "8", "2", "66.7"},
        {"女", "3", "2", "5", "1", "2", "20.0"},
        {"合计", "6", "4", "17", "9", "4", "52.9"},
    };
}

QList<QStringList> occupancyIssues()
{
    return {
        {"超员的房间", "101", "", "", "住有 5 人,限住 4 人"},
        {"不可入住但住有学生的房间", "103", "", "", "住有 1 人"},
        {"房间不存在的学生", "999", "10", "=癸", "房间 999 不存在"},
        {"类型不存在的房间", "401", "", "", "房间类型 9 不存在,住有 1 人"},
    };
}
