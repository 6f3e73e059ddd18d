// A student's notes: kept with the edit or the move-in, logged as the student's on each engine
// alike, and gone with the student.

#include "data/dormitory/StudentNotes.h"
#include "data/dormitory/RecordOperations.h"
#include "support/EngineTest.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

namespace {

class StudentNotesTest : public EngineTest
{
};

} // namespace

RUN_ON_EACH_ENGINE(StudentNotesTest);

TEST_P(StudentNotesTest, AreKeptLoggedAndGoWithTheStudent)
{
    TestDatabase db(standardSeed());
    db.exec(QStringLiteral("delete from 操作记录"));
    // A null joined with || makes the whole row null in SQL, so a missing old or new value is
    // written as "-". The filter leaves out entries that do not concern notes.
    const QString log =
        QStringLiteral("select 操作 || '|' || 记录 || '|' || coalesce(原值, '-') || "
                       "'|' || coalesce(新值, '-') from 操作记录 where 原值 like "
                       "'备注%' or 新值 like '备注%' order by 编号");
    const auto notesOf = [&](int student) {
        QString notes;
        EXPECT_TRUE(StudentNotes::of(qint16(student), &notes));
        return notes;
    };
    // The edit takes three kinds of notes: no value keeps what is there, a text replaces it, and
    // an empty text clears it.
    const auto edit = [&](const std::optional<QString> &notes) {
        return DBCtrl::EditStuInfo(1, QStringLiteral("张三"), QStringLiteral("男"), roomNo(101), 19,
                                   {}, {}, MoveInRules::Consent::NotAsked, std::nullopt, notes);
    };
    ASSERT_TRUE(edit(QStringLiteral(" 身份证号: 110101200501011234 ")));
    EXPECT_EQ(notesOf(1), QStringLiteral("身份证号: 110101200501011234")) << "trimmed";
    ASSERT_TRUE(edit(std::nullopt));
    EXPECT_EQ(notesOf(1), QStringLiteral("身份证号: 110101200501011234")) << "none given: kept";
    ASSERT_TRUE(edit(QStringLiteral("走读")));
    // Saving the same text again changes nothing and so adds no entry: the log below has 走读 as a
    // new value once.
    ASSERT_TRUE(edit(QStringLiteral("走读")));
    ASSERT_TRUE(edit(QString()));
    ASSERT_TRUE(DBCtrl::AddStuInfo(9, QStringLiteral("新生"), QStringLiteral("男"), roomNo(102), 0,
                                   {}, {}, QStringLiteral("2026/9/1"),
                                   MoveInRules::Consent::NotAsked, std::nullopt,
                                   QStringLiteral("转学")));
    // Student 3's empty text is no note at all: it gives neither a log entry nor a row, so with
    // student 1 cleared, the notes of 2 and 9 are the two counted below.
    ASSERT_TRUE(StudentNotes::keepNew({{2, QStringLiteral("免住宿费")}, {3, QString()}}));
    EXPECT_EQ(db.rows(log), (QStringList{"添加|1|-|备注: 身份证号: 110101200501011234",
                                         "修改|1|备注: 身份证号: 110101200501011234|备注: 走读",
                                         "修改|1|备注: 走读|备注: ", "添加|9|-|备注: 转学",
                                         "添加|2|-|备注: 免住宿费"}));
    QHash<qint16, QString> all;
    ASSERT_TRUE(StudentNotes::all(&all));
    EXPECT_EQ(all.size(), 2);
    EXPECT_EQ(all.value(9), QStringLiteral("转学"));

    // Gone with the student, the room and the type.
    ASSERT_TRUE(DBCtrl::DelStuInfo(9));
    // Student 2 lives in 101 as well, so emptying the room takes the last note left.
    ASSERT_TRUE(DBCtrl::DelStuInfo(roomNo(101)));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生备注")), QStringLiteral("0"));
}

TEST(StudentNotesCheck, NotesOfAStudentWhoIsNotThereAreNamedByTheCheck)
{
    TestDatabase db(standardSeed());
    // As another program could leave them in a file that does not hold it to its references.
    db.exec(QStringLiteral("insert into 学生备注 values (99, '走读')"));
    const ToolRun check = runTool({QStringLiteral("check"), db.path()});
    // The exit code tells of the finding too, not just the text.
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_TRUE(check.out.contains(QStringLiteral("学生备注 (学号 99) 的学生在 学生信息 中不存在")))
        << check.out.toStdString();
}
