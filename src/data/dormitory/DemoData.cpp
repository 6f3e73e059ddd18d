/*
 * Fills a database with a repeatable dormitory and one user. Room types and buildings go in first,
 * then each floor's rooms with their students, because the rooms refer to the former and the
 * students to the rooms. Once all students exist, their stays are opened from them and completed
 * with bed and building name, and the user is added last. Names, dates, phones and classes draw on
 * one shared pseudo-random sequence, so adding or removing a draw changes the data after it. The
 * first step that fails ends the fill with false.
 */
#include "data/dormitory/DemoData.h"

#include "data/accounts/UserAccounts.h"
#include "data/base/Clock.h"
#include "data/dormitory/Stays.h"
#include "data/schema/CarryOvers.h"

#include "data/base/Text.h"
#include "data/engine/Engine.h"

#include <QDate>
#include <QStringList>

namespace {

struct RoomType
{
    qint16 id;
    const char *name;
    qint16 capacity;
};

// The ids run from 1 without a gap, in array order: fillDemoData finds a type's capacity at
// roomTypes[type - 1].
const RoomType roomTypes[] = {
    {1, "单人间", 1}, {2, "双人间", 2}, {3, "四人间", 4}, {4, "六人间", 6}, {5, "八人间", 8},
};

// The type of the n-th room of a floor (1..10).
qint16 typeOfRoom(int n)
{
    // A floor gets one single, two double, four four-bed, two six-bed and one eight-bed room: 1 +
    // 4 + 16 + 12 + 8 = 41 beds.
    if (n == 1)
        return 1;
    if (n <= 3)
        return 2;
    if (n <= 7)
        return 3;
    if (n <= 9)
        return 4;
    return 5;
}

// The size of these lists is the bound of the draws from them, so adding or removing a word
// changes which ones the same sequence picks.
const QStringList surnames =
    QStringLiteral(
        "王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 郑 梁 谢 宋 唐 许 韩 冯 邓 曹")
        .split(QLatin1Char(' '));
const QStringList maleNames = QStringLiteral("伟 强 磊 洋 勇 军 杰 涛 明 超 浩 宇 鹏 辉 俊 子轩 "
                                             "浩然 宇航 博文 志强 建华 文涛 思远 天佑 嘉乐")
                                  .split(QLatin1Char(' '));
const QStringList femaleNames = QStringLiteral("芳 娜 敏 静 丽 艳 婷 雪 琳 慧 欣怡 思琪 雨涵 梦瑶 "
                                               "佳怡 诗涵 晓燕 玉兰 婉清 若曦 雅琪 子涵 紫萱 晨曦")
                                    .split(QLatin1Char(' '));
const QStringList majors =
    QStringLiteral("计算机 软件工程 英语 会计 机械 土木 电气 临床医学").split(QLatin1Char(' '));

// A fixed sequence, so that every demo database holds the same dormitory.
class Sequence
{
public:
    // Gives a number from 0 to bound - 1; bound must be above 0. The unsigned state wraps on
    // overflow by design, and the upper bits are used because the low bits of such a generator
    // repeat quickly.
    int next(int bound)
    {
        m_state = m_state * 1103515245u + 12345u;
        return int((m_state >> 16) % unsigned(bound));
    }

private:
    unsigned m_state = 20240901u;
};

} // namespace

// The ids of types and buildings and the first student number are fixed, so the tables are
// expected to be without these rows. The password arrives already hashed and is handed on as it
// is.
bool fillDemoData(Engine &db, const QString &adminPasswordHash, EngineError *error,
                  const QString &userName)
{
    for (const RoomType &type : roomTypes) {
        if (!db.execute(QStringLiteral("insert into 房间类型 (类型编号, 类型名称, 限住人数) values "
                                       "(%1, ?, %2)")
                            .arg(type.id)
                            .arg(type.capacity),
                        {QString::fromUtf8(type.name)}, nullptr, error))
            return false;
    }

    // Two buildings: the first two floors in 1号楼, the third, shared by halves, in 2号楼.
    if (!db.execute(QStringLiteral("insert into 楼栋 (楼栋标识, 楼栋名称, 备注) values (1, ?, ?), "
                                   "(2, ?, ?)"),
                    {QStringLiteral("1号楼"), QStringLiteral("一层男生,二层女生"),
                     QStringLiteral("2号楼"), QStringLiteral("三层,男女各半")},
                    nullptr, error))
        return false;

    Sequence random;
    // Read once, so that all entry years and ages are counted from the same year.
    const int thisYear = Clock::today().year();
    // Runs on from room to room, so no two students share a number.
    int studentNo = 23001;
    for (int floor = 1; floor <= 3; ++floor) {
        for (int n = 1; n <= 10; ++n) {
            // Floor 3, room 7 is 307; the floor in the number keeps rooms apart across both
            // buildings.
            const int roomNo = floor * 100 + n;
            // Floor 1 for men, floor 2 for women, floor 3 shared by halves.
            const bool male = floor == 1 || (floor == 3 && n <= 5);
            const QString sex = male ? QStringLiteral("男") : QStringLiteral("女");
            const qint16 type = typeOfRoom(n);
            // One room a floor is being repaired: nobody may move in, and nobody lives there.
            const bool canUse = n != 9;
            if (!db.execute(QStringLiteral("insert into 房间信息 (房间编号, 房间类型, 可否入住, "
                                           "使用性别, 楼栋标识, 楼层) values (%1, %2, %3, ?, %4, "
                                           "%5)")
                                .arg(roomNo)
                                .arg(type)
                                .arg(canUse ? QStringLiteral("true") : QStringLiteral("false"))
                                .arg(floor < 3 ? 1 : 2)
                                .arg(floor),
                            {sex}, nullptr, error))
                return false;
            // Skipped only after the insert: the closed room is in the table, but gets no
            // students.
            if (!canUse)
                continue;

            const int capacity = roomTypes[type - 1].capacity;
            // A single room is filled; a larger one is full or has one bed free, so a four-bed
            // room gets 4 or 3 students.
            const int residents = capacity == 1 ? 1 : capacity - random.next(2);
            for (int r = 0; r < residents; ++r, ++studentNo) {
                const QStringList &given = male ? maleNames : femaleNames;
                const QString name = surnames.at(random.next(int(surnames.size()))) +
                                     given.at(random.next(int(given.size())));
                // Entered in one of the last four years, moving in at the end of August.
                const int year = thisYear - 1 - random.next(4);
                // 17 or 18 on entry plus the years since: someone who entered in 2022 is 20 or 21
                // in 2025.
                const int age = 17 + (thisYear - year) + random.next(2);
                const QString major = majors.at(random.next(int(majors.size())));
                // The day falls on 28 to 31, all of which August has, and in last year at the
                // latest, so the stay has begun by today.
                const QDate moveIn(year, 8, 28 + random.next(4));

                // The parameters must keep the order of the question marks: the three here, then
                // the phone and the class if present.
                QList<Value> params{name, sex, shortDateText(moveIn)};
                QString columns = QStringLiteral("学号, 姓名, 性别, 房间编号, 床位, 年龄, 日期");
                // Beds are numbered from 1 upwards, so a bed left free is the room's last.
                QString values = QStringLiteral("%1, ?, ?, %2, %3, %4, ?")
                                     .arg(studentNo)
                                     .arg(roomNo)
                                     .arg(r + 1)
                                     .arg(age);
                // Some students gave no phone, a few no class.
                if (studentNo % 7 != 3) {
                    // Column, placeholder and parameter are added together to keep the three in
                    // step. A student without a phone, 23005 being the first (23005 % 7 is 3), has
                    // the column left out.
                    columns += QStringLiteral(", 电话");
                    values += QStringLiteral(", ?");
                    params.append(
                        QStringLiteral("1%1%2")
                            .arg(QStringList{"35", "38", "39", "50", "86"}.at(random.next(5)))
                            .arg(random.next(100000000), 8, 10, QLatin1Char('0')));
                }
                if (studentNo % 11 != 5) {
                    columns += QStringLiteral(", 班级");
                    values += QStringLiteral(", ?");
                    // The major, the entry year in two digits and a class from 01 to 03: 软件工程,
                    // 2022 and 3 give 软件工程2203班.
                    params.append(QStringLiteral("%1%2%3班")
                                      .arg(major)
                                      .arg(year % 100, 2, 10, QLatin1Char('0'))
                                      .arg(1 + random.next(3), 2, 10, QLatin1Char('0')));
                }
                if (!db.execute(QStringLiteral("insert into 学生信息 (%1) values (%2)")
                                    .arg(columns, values),
                                params, nullptr, error))
                    return false;
            }
        }
    }

    // Each student's stay, from the move-in date, in the student's building and bed.
    return Schema::openStaysForEveryStudent(db, error) &&
           db.execute(QStringLiteral("update 住宿记录 set 床位 = (select s.床位 from 学生信息 s "
                                     "where s.学号 = 住宿记录.学号), 楼栋名称 = (select b.楼栋名称 "
                                     "from 学生信息 s join 房间信息 r on r.房间编号 = s.房间编号 "
                                     "join 楼栋 b on b.楼栋标识 = r.楼栋标识 where s.学号 = "
                                     "住宿记录.学号)"),
                      {}, nullptr, error) &&
           UserAccounts::addWithHash(db, userName, adminPasswordHash, error);
}
