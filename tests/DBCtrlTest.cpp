#include "support/EngineTest.h"
#include "support/FullDisk.h"
#include "support/NoticeRecorder.h"
#include "support/TestDatabase.h"

#include "data/dormitory/RecordOperations.h"
#include "data/files/DatabaseFile.h"
#include "data/files/ProgramDirectory.h"
#include "data/store/DBCtrl.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace DBCtrl;

namespace {

const QString typesQuery = QStringLiteral("select * from 房间类型");
const QString roomsQuery = QStringLiteral("select * from 房间信息");

// What the data store does on either engine.
class DataStore : public EngineTest
{
};

} // namespace

RUN_ON_EACH_ENGINE(DataStore);

TEST(DBCtrl, AMissingFileShowsTheConnectionBoxOnEveryStatement)
{
    QTemporaryDir empty;
    setProgramDirectory(empty.path());
    NoticeRecorder notices;

    for (const QString &sql : {typesQuery, QStringLiteral("delete from 学生信息"), typesQuery}) {
        notices.clear();
        EXPECT_FALSE(ExecuteSQL(sql));
        ASSERT_EQ(notices.notices.size(), 1) << sql.toStdString();
        EXPECT_EQ(notices.notices[0].outcome.error.kind, EngineError::Kind::CantOpen);
        EXPECT_EQ(notices.notices[0].text, connectFailedText);
        EXPECT_TRUE(notices.notices[0].details.contains(QStringLiteral("找不到文件")))
            << notices.notices[0].details.toStdString();
    }
    EXPECT_FALSE(QFile::exists(empty.filePath(QStringLiteral("db.mdb"))));
    EXPECT_EQ(Rs.state(), Recordset::Closed);
    CloseConn();
    setProgramDirectory(QString());
}

TEST(DBCtrl, AFileThatIsNotOursIsAMissingDatabaseAndStaysUnchanged)
{
    const QString sources[] = {QStringLiteral(TEST_DATA_DIR "/old-format-sample.mdb"),
                               QStringLiteral(TEST_DATA_DIR "/old-format-sample.Users.tsv")};
    for (const QString &source : sources) {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("db.mdb"));
        ASSERT_TRUE(QFile::copy(source, target));
        QFile original(source);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();

        setProgramDirectory(dir.path());
        NoticeRecorder notices;
        EXPECT_FALSE(ExecuteSQL(typesQuery));
        EXPECT_EQ(notices.texts(), QStringList{connectFailedText});
        CloseConn();
        setProgramDirectory(QString());

        QFile after(target);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), before) << source.toStdString();
    }
}

TEST_P(DataStore, OnlyStatementsStartingWithLowerCaseSelectReplaceRs)
{
    TestDatabase db(standardSeed());
    NoticeRecorder notices;
    ASSERT_TRUE(ExecuteSQL(typesQuery));
    ASSERT_EQ(Rs.recordCount(), 3);

    const QString nonQueries[] = {
        QStringLiteral("SELECT * from 房间信息"),
        QStringLiteral(" select * from 房间信息"),
        QStringLiteral("Select * from 房间信息"),
        QStringLiteral("delete from 学生信息 where 学号 = 3"),
    };
    for (const QString &sql : nonQueries) {
        EXPECT_TRUE(ExecuteSQL(sql)) << sql.toStdString();
        EXPECT_EQ(Rs.recordCount(), 3) << sql.toStdString();
        EXPECT_EQ(Rs.field(QStringLiteral("类型名称")).toString(), QStringLiteral("四人间"));
    }
    EXPECT_TRUE(ExecuteSQL(roomsQuery));
    EXPECT_EQ(Rs.recordCount(), 4);
    EXPECT_TRUE(notices.notices.isEmpty());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息")), QStringLiteral("2"));
}

TEST_P(DataStore, ARejectedStatementShowsTheStatementBoxAndKeepsRs)
{
    TestDatabase db(standardSeed());
    NoticeRecorder notices;
    ASSERT_TRUE(ExecuteSQL(roomsQuery));
    Rs.moveNext();

    const QString rejected[] = {
        QStringLiteral("select * from 没有这个表"),
        QStringLiteral("select 学号 from 学生信息 where"),
        QStringLiteral("insert into 房间信息 (房间编号, 房间类型, 可否入住, 使用性别) values (101, "
                       "1, 1, '男')"),
    };
    for (const QString &sql : rejected) {
        notices.clear();
        EXPECT_FALSE(ExecuteSQL(sql)) << sql.toStdString();
        ASSERT_EQ(notices.notices.size(), 1);
        EXPECT_EQ(notices.notices[0].outcome.kind, Outcome::Kind::Failed);
        EXPECT_EQ(notices.notices[0].text, statementFailedText);
        EXPECT_FALSE(notices.notices[0].details.isEmpty());
        EXPECT_EQ(Rs.recordCount(), 4);
        EXPECT_EQ(Rs.field(QStringLiteral("房间编号")).toInt(), 102) << "position kept";
    }
    // The error state was cleared: the next statement runs normally.
    notices.clear();
    EXPECT_TRUE(ExecuteSQL(typesQuery));
    EXPECT_TRUE(notices.notices.isEmpty());
}

TEST_P(DataStore, CloseConnDropsRsAndTheNextStatementReopens)
{
    TestDatabase db(standardSeed());
    NoticeRecorder notices;
    ASSERT_TRUE(ExecuteSQL(typesQuery));
    CloseConn();
    EXPECT_EQ(Rs.state(), Recordset::Closed);
    EXPECT_EQ(Rs.recordCount(), 0);
    EXPECT_TRUE(Rs.isEof());
    CloseConn(); // twice is harmless

    ASSERT_TRUE(ExecuteSQL(roomsQuery));
    EXPECT_EQ(Rs.recordCount(), 4);
    EXPECT_TRUE(notices.notices.isEmpty());
}

TEST(DBCtrl, ADatabaseThatIsNoRegularFileIsRefusedSayingWhatItIs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("db.mdb")));
    setProgramDirectory(dir.path());
    NoticeRecorder notices;
    EXPECT_FALSE(ExecuteSQL(typesQuery));
    ASSERT_EQ(notices.notices.size(), 1);
    EXPECT_EQ(notices.notices[0].text, connectFailedText);
    EXPECT_TRUE(
        notices.notices[0].details.contains(QStringLiteral("db.mdb 是一个目录,不是数据库文件")))
        << notices.notices[0].details.toStdString();
    CloseConn();
    setProgramDirectory(QString());
}

TEST(DBCtrl, TheProgramsDirectoryMayHoldAnyCharacter)
{
    // Each directory holds the database; a decoy that a misread connection string would open
    // sits where the directory's name points.
    QTemporaryDir root;
    TestDatabase decoy;
    decoy.exec(QStringLiteral("insert into 房间类型 values (9, '诱饵', 1)"));
    const QString names[] = {
        QStringLiteral("a;b"),
        QStringLiteral("x;Data Source=") + decoy.path() + QStringLiteral(";y"),
        QStringLiteral("Mode=Share Deny Write;Password=secret"),
        QStringLiteral("Persist Security Info=True;Provider=Other"),
        QStringLiteral("\"quoted\" and 'single'"),
        QStringLiteral(" leading and trailing "),
        QStringLiteral("a=b=c"),
    };
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString directory = root.filePath(name);
        ASSERT_TRUE(QDir().mkpath(directory));
        ASSERT_TRUE(createDatabase(directory + QStringLiteral("/db.mdb"), standardSeed()));
        setProgramDirectory(directory);
        NoticeRecorder notices;
        ASSERT_TRUE(ExecuteSQL(typesQuery));
        EXPECT_EQ(Rs.recordCount(), 3) << "the database in the directory, not the decoy";
        EXPECT_TRUE(notices.notices.isEmpty());
        CloseConn();
    }
    setProgramDirectory(QString());
}

// The disk the file is on full: the box says so in the program's words, with SQLite's reason
// behind its details (and on the tool's second line), not the statement; nothing is written.
TEST(DBCtrl, AFullDiskIsToldInItsOwnWordsAndWritesNothing)
{
    TestDatabase db(standardSeed());
    const QString before = db.studentsStaysAndLog();
    const QString full =
        QStringLiteral("磁盘已满,没有保存这次的修改!\r\n请腾出数据库文件所在磁盘的空间后再试。");
    NoticeRecorder notices;
    {
        FullDisk disk;
        const Outcome added = AddStuInfo(9, QStringLiteral("新生"), QStringLiteral("男"),
                                         roomNo(101), 18, {}, {}, QStringLiteral("2026/9/1"));
        EXPECT_EQ(added.kind, Outcome::Kind::Failed);
        EXPECT_TRUE(added.told);
        EXPECT_EQ(added.message(), full + QStringLiteral("\ndatabase or disk is full"));
        ASSERT_EQ(notices.notices.size(), 1);
        EXPECT_EQ(notices.notices[0].text, full);
        EXPECT_EQ(notices.notices[0].details, QStringLiteral("database or disk is full"));
        EXPECT_EQ(notices.notices[0].outcome.error.kind, EngineError::Kind::DiskFull);
    }
    EXPECT_EQ(db.studentsStaysAndLog(), before);
    notices.clear();
    EXPECT_TRUE(AddStuInfo(9, QStringLiteral("新生"), QStringLiteral("男"), roomNo(101), 18, {}, {},
                           QStringLiteral("2026/9/1")))
        << "with room on the disk again";
    EXPECT_TRUE(notices.notices.isEmpty());
    CloseConn();
}
