// Backups of a database file: where they go and how they are named, what the retention rule
// keeps, the backup of the day, and restoring one.

#include "data/accounts/Restore.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"
#include "support/WithoutWriteOverride.h"

#include "data/files/Backups.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Ordered by the first column so that two results can be compared as plain lists; it runs both on
// the live database and on single backup files.
const QString studentsQuery =
    QStringLiteral("select 学号, 姓名, 房间编号 from 学生信息 order by 1");

// Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
// break the comparisons. Folders are left out, which is why the backups folder does not appear
// beside db.mdb.
QStringList filesIn(const QString &directory)
{
    return QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A file in the backups folder as one made at that moment would be named.
QString plantBackup(const TestDatabase &db, const QDateTime &made)
{
    // QFile::copy creates no folders, and before the first backup there is none here.
    QDir().mkpath(db.directory() + QStringLiteral("/backups"));
    const QString path = db.directory() + QStringLiteral("/backups/db-") +
                         made.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) +
                         QStringLiteral(".mdb");
    // QFile::copy does not overwrite, so planting two backups for the same second fails here
    // instead of quietly leaving one file.
    EXPECT_TRUE(QFile::copy(db.path(), path));
    return path;
}

} // namespace

TEST(Backups, TheRetentionRuleKeepsTheNewest20AndTheFirstOfEachOfTheLast30Days)
{
    // The rule takes the present moment as an argument, so a fixed one keeps the cases independent
    // of the day the test runs.
    const QDateTime now(QDate(2026, 12, 22), QTime(9, 30));
    // Counts calendar days back from now, not spans of 24 hours: at(2, 8) is 2026-12-20 08:00 and
    // at(29, 9) is 2026-11-23 09:00.
    auto at = [&](int daysAgo, int hour) {
        return QDateTime(now.date().addDays(-daysAgo), QTime(hour, 0));
    };
    // Backups every hour from 8 to 17 on the given days; the days and hours of those kept.
    auto hourly = [&](QList<int> days) {
        // Ten a day, so two full days fill the newest 20 exactly and whatever survives from a
        // third day does so by the daily rule.
        QList<QDateTime> made;
        for (int day : days)
            for (int hour = 8; hour <= 17; ++hour)
                made.append(at(day, hour));
        return made;
    };
    // With days 0, 1 and 2 there are 30 backups: days 0 and 1 take the 20 places, and day 2 keeps
    // its 8:00. With days 29, 30 and 31, the places go to 29 and 30, and day 31 keeps nothing
    // because it lies outside the thirty days. In the last case day 29 keeps 9:00 although 10:00
    // is listed before it, and day 30 loses its one backup: today counts as the first of the
    // thirty.
    const struct
    {
        const char *label;
        QList<QDateTime> made;
        QList<QDateTime> kept;
    } cases[] = {
        {"none", {}, {}},
        {"a few, all kept, in any order",
         {at(400, 8), at(0, 9), at(45, 12)},
         {at(400, 8), at(0, 9), at(45, 12)}},
        {"three days of ten: the newest 20, and the first of the third day", hourly({0, 1, 2}),
         hourly({0, 1}) + QList<QDateTime>{at(2, 8)}},
        {"beyond 30 days only the newest 20 count", hourly({29, 30, 31}), hourly({29, 30})},
        {"day 29 is the last of the thirty",
         hourly({0, 1}) + QList<QDateTime>{at(29, 10), at(29, 9), at(30, 8)},
         hourly({0, 1}) + QList<QDateTime>{at(29, 9)}},
    };
    for (const auto &c : cases) {
        // The answer is one flag for each backup, in the order given, so flag i belongs to
        // made.at(i).
        const QList<bool> keep = Backups::retained(c.made, now);
        // Must stop the test on a mismatch, since the loop below reads both lists with the same
        // index.
        ASSERT_EQ(keep.size(), c.made.size()) << c.label;
        QList<QDateTime> kept;
        for (qsizetype i = 0; i < c.made.size(); ++i) {
            if (keep.at(i))
                kept.append(c.made.at(i));
        }
        // Which backups are kept matters here, not their order, so both sides are sorted before
        // comparing.
        std::sort(kept.begin(), kept.end());
        QList<QDateTime> expected = c.kept;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(kept, expected) << c.label;
    }
}

TEST(Backups, ABackupIsACompleteCopyInTheBackupsFolderNamedByItsMoment)
{
    TestDatabase db(standardSeed());
    // Taken before the first backup, to be held against the moment that the list reports for it.
    const QDateTime before = QDateTime::currentDateTime();
    const Fallible<Backups::Made> first = Backups::make(db.path());
    // Follows the first at once, so both usually fall in the same second and the second one has to
    // find a name that is still free.
    const Fallible<Backups::Made> second = Backups::make(db.path());
    ASSERT_TRUE(bool(first)) << first.outcome.text.toStdString();
    ASSERT_TRUE(bool(second)) << second.outcome.text.toStdString();

    const QString folder = db.directory() + QStringLiteral("/backups");
    EXPECT_EQ(Backups::folderOf(db.path()), folder);
    EXPECT_EQ(QFileInfo(first->path).absolutePath(), folder);
    // The name counts in whole seconds. The pattern is checked on the first backup alone, as one
    // made in the same second needs a different name.
    EXPECT_TRUE(
        QFileInfo(first->path)
            .fileName()
            .contains(QRegularExpression(QStringLiteral("^db-\\d{4}-\\d\\d-\\d\\d-\\d{6}\\.mdb$"))))
        << first->path.toStdString();
    EXPECT_NE(first->path, second->path) << "two in one second get two names";
    QStringList expected{QFileInfo(first->path).fileName(), QFileInfo(second->path).fileName()};
    expected.sort();
    QStringList found = filesIn(folder);
    found.sort();
    EXPECT_EQ(found, expected) << "nothing else: no temporary file is left";
    // Reads the copy as a database in its own right, which a truncated or half-written file would
    // not pass.
    EXPECT_EQ(fileRows(first->path, studentsQuery), db.rows(studentsQuery));
    EXPECT_EQ(filesIn(db.directory()), QStringList{"db.mdb"})
        << "nothing beside the database but the folder";

    const QList<Backups::Backup> listed = Backups::list(db.path());
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed.at(0).path, second->path) << "newest first";
    EXPECT_EQ(listed.at(1).path, first->path);
    // The difference may have either sign: a moment cut to whole seconds can lie before the one
    // taken above. Hence the absolute value and the two seconds of slack.
    EXPECT_LE(qAbs(listed.at(1).made.secsTo(before)), 2);
    EXPECT_EQ(Backups::studentsIn(first->path), 3);
}

TEST(Backups, AfterEachBackupWhatTheRuleNoLongerKeepsIsRemoved)
{
    TestDatabase db(standardSeed());
    QStringList planted;
    // 25 backups from 40 to 64 days ago, newest first. All lie outside the thirty days, so they
    // can stay only by being among the newest 20.
    for (int day = 40; day < 65; ++day)
        planted.append(plantBackup(db, QDateTime::currentDateTime().addDays(-day)));
    // A real database with the same content, so nothing but its name sets it apart from a backup.
    QFile::copy(db.path(), db.directory() + QStringLiteral("/backups/notes.mdb"));

    const Fallible<Backups::Made> made = Backups::make(db.path());
    ASSERT_TRUE(bool(made)) << made.outcome.text.toStdString();
    QStringList left;
    for (const Backups::Backup &backup : Backups::list(db.path()))
        left.append(backup.path);
    // 26 backups compete for 20 places: the new one and the 19 youngest planted ones, days 40 to
    // 58, stay, and days 59 to 64 go. The comparison also relies on the list being newest first.
    EXPECT_EQ(left, QStringList{made->path} + planted.mid(0, 19));
    EXPECT_TRUE(QFile::exists(db.directory() + QStringLiteral("/backups/notes.mdb")))
        << "a file not named as a backup is no backup";
}

TEST(Backups, TheBackupOfTheDayIsMadeOnceADay)
{
    TestDatabase db(standardSeed());
    plantBackup(db, QDateTime::currentDateTime().addDays(-1));
    const Fallible<Backups::Made> first = Backups::makeDaily(db.path());
    ASSERT_TRUE(bool(first)) << first.outcome.text.toStdString();
    EXPECT_FALSE(first->path.isEmpty()) << "yesterday's is not today's";
    // When today already has a backup the call still succeeds, and the empty path tells the caller
    // that no file was made.
    const Fallible<Backups::Made> again = Backups::makeDaily(db.path());
    EXPECT_TRUE(bool(again));
    EXPECT_TRUE(again->path.isEmpty());
    EXPECT_EQ(Backups::list(db.path()).size(), 2);
}

TEST(Backups, ABackupThatCannotBeMadeSaysWhyAndLeavesNothing)
{
    TestDatabase db(standardSeed());
    // A file where the folder would be: no permission stops root, this does.
    ASSERT_TRUE(writeFileBytes(db.directory() + QStringLiteral("/backups"), "in the way"));
    const Fallible<Backups::Made> made = Backups::make(db.path());
    EXPECT_FALSE(bool(made));
    EXPECT_TRUE(made->path.isEmpty());
    // The message has to name the folder that is in the way, so that the user can find it.
    EXPECT_TRUE(made.outcome.text.contains(db.directory() + QStringLiteral("/backups")))
        << made.outcome.text.toStdString();
    EXPECT_EQ(filesIn(db.directory()), (QStringList{"backups", "db.mdb"}));

    // Gets a directory of its own, because beside the test database the name backups is already
    // taken by the file written above.
    const QString foreign = db.directory() + QStringLiteral("/other/db.mdb");
    QDir().mkpath(QFileInfo(foreign).absolutePath());
    ASSERT_TRUE(writeFileBytes(foreign, "not a database"));
    EXPECT_FALSE(Backups::make(foreign)) << "only a database of ours is backed up";
    // The refusal has to come before the folder is created, or a file that is no database would
    // leave an empty folder behind.
    EXPECT_FALSE(QFileInfo::exists(Backups::folderOf(foreign)));
}

TEST(Backups, ARestoreKeepsTheReplacedDatabaseEvenWhenItIsDamaged)
{
    TestDatabase db(standardSeed());
    const Fallible<Backups::Made> backup = Backups::make(db.path());
    ASSERT_TRUE(bool(backup)) << backup.outcome.text.toStdString();
    // Read before the deletion below, so these are the rows the backup holds and a restore must
    // bring back.
    const QStringList saved = db.rows(studentsQuery);

    // A sound database, changed since; then one that SQLite cannot read at all.
    db.exec(QStringLiteral("delete from 学生信息"));
    const QByteArray changed = fileBytes(db.path());
    Fallible<Backups::Restored> restored = Restore::fromBackup(backup->path, db.path());
    ASSERT_TRUE(bool(restored)) << restored.outcome.text.toStdString();
    EXPECT_EQ(db.rows(studentsQuery), saved);
    // No students in the kept file shows that it is the replaced database, not another copy of the
    // backup.
    EXPECT_EQ(fileRows(restored->kept, studentsQuery), QStringList());
    EXPECT_EQ(fileBytes(restored->kept).size(), changed.size());

    ASSERT_TRUE(writeFileBytes(db.path(), "scrambled beyond reading"));
    // Uses the same backup again, so the first restore must have left it in place and usable.
    restored = Restore::fromBackup(backup->path, db.path());
    ASSERT_TRUE(bool(restored)) << restored.outcome.text.toStdString();
    EXPECT_EQ(db.rows(studentsQuery), saved);
    // Nothing can query this file, so it is compared byte for byte: the damaged database is kept
    // exactly as it was found.
    EXPECT_EQ(fileBytes(restored->kept), QByteArray("scrambled beyond reading"));
    EXPECT_EQ(filesIn(db.directory()), QStringList{"db.mdb"}) << "no temporary file is left";
}

namespace {

unsigned modeOf(const QString &path)
{
    // stat follows symbolic links, so a link yields the mode of its target. The mask drops the
    // file type: 0100600 becomes 0600. If stat fails, the zeroed struct gives 0 and the
    // expectation reports the path.
    struct stat info = {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return unsigned(info.st_mode & 07777);
}

} // namespace

TEST(Backups, DatabasesAndTheirFoldersAreTheOwnersAndABackupKeepsItsDatabasesMode)
{
    // This mask alone would usually give files 0644 and folders 0755, so the stricter modes below
    // must be set on purpose. It applies to the whole process, hence the saved value.
    const mode_t saved = ::umask(0022);
    TestDatabase db(standardSeed());
    EXPECT_EQ(modeOf(db.path()), 0600u) << "phone numbers and password hashes";
    Fallible<Backups::Made> backup = Backups::make(db.path());
    ASSERT_TRUE(bool(backup)) << backup.outcome.text.toStdString();
    EXPECT_EQ(modeOf(Backups::folderOf(db.path())), 0700u);
    EXPECT_EQ(modeOf(backup->path), 0600u);

    // An office that lets a group read the database lets it read the backups.
    ASSERT_EQ(::chmod(QFile::encodeName(db.path()).constData(), 0640), 0);
    backup = Backups::make(db.path());
    ASSERT_TRUE(bool(backup));
    EXPECT_EQ(modeOf(backup->path), 0640u);
    const QString elsewhere = db.directory() + QStringLiteral("/stick/tarnwick");
    // Neither level of this path exists yet, so the call has to create both.
    backup = Backups::makeInto(db.path(), elsewhere);
    ASSERT_TRUE(bool(backup)) << backup.outcome.text.toStdString();
    EXPECT_EQ(modeOf(backup->path), 0640u);
    // The folder does not take over the database's 0640: the group bit goes to the file alone.
    EXPECT_EQ(modeOf(elsewhere), 0700u) << "a folder made for backups";
    ::umask(saved);
}

TEST(Backups, ARestoreKeepsTheReplacedFilesModeAndOwnerAndGoesThroughASymbolicLink)
{
    TestDatabase db(standardSeed());
    const Fallible<Backups::Made> backup = Backups::make(db.path());
    ASSERT_TRUE(bool(backup));
    const QStringList saved = db.rows(studentsQuery);
    db.exec(QStringLiteral("delete from 学生信息"));

    // The database lives elsewhere, reached through a link; another user owns it, and a
    // group may read it.
    const QString real = db.directory() + QStringLiteral("/data/宿舍.mdb");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(real).absolutePath()));
    ASSERT_TRUE(QFile::rename(db.path(), real));
    // From here db.path() is a link and the data lies in another folder, while the backup made
    // earlier stays under the original directory.
    ASSERT_TRUE(QFile::link(real, db.path()));
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    // Giving a file to another user takes root, so the owner is checked only then; the mode and
    // the link are checked for everyone.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(real).constData(), 4321, 4321), 0);
    }

    const Fallible<Backups::Restored> restored = Restore::fromBackup(backup->path, db.path());
    ASSERT_TRUE(bool(restored)) << restored.outcome.text.toStdString();
    // Renaming a new file over db.path() would replace the link itself and leave the real database
    // unchanged.
    EXPECT_TRUE(QFileInfo(db.path()).isSymLink()) << "the link stays a link";
    EXPECT_EQ(QFileInfo(db.path()).symLinkTarget(), real);
    EXPECT_EQ(fileRows(real, studentsQuery), saved);
    EXPECT_EQ(modeOf(real), 0640u);
    if (root) {
        struct stat info = {};
        ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &info), 0);
        EXPECT_EQ(info.st_uid, 4321u);
        EXPECT_EQ(info.st_gid, 4321u);
    }
    EXPECT_TRUE(restored->kept.startsWith(Backups::folderOf(db.path())))
        << "kept where the program keeps the backups";
    EXPECT_EQ(filesIn(QFileInfo(real).absolutePath()), QStringList{"宿舍.mdb"});
}

TEST(Backups, ARestoreThatCannotWriteTheFolderSaysSoAndBlamesNoBackup)
{
    TestDatabase db(standardSeed());
    const Fallible<Backups::Made> backup = Backups::make(db.path());
    ASSERT_TRUE(bool(backup));
    const QByteArray before = fileBytes(db.path());
    // Without write permission no file can be created or renamed in this directory, though the
    // database file and the backups folder keep their own modes.
    ASSERT_EQ(::chmod(QFile::encodeName(db.directory()).constData(), 0555), 0);
    Fallible<Backups::Restored> restored;
    {
        // Root ignores the folder's mode and would succeed. The guard lasts for this block alone,
        // so the result is declared outside it.
        WithoutWriteOverride asAUser;
        restored = Restore::fromBackup(backup->path, db.path());
    }
    ::chmod(QFile::encodeName(db.directory()).constData(), 0755);
    EXPECT_FALSE(bool(restored));
    EXPECT_TRUE(restored.outcome.text.startsWith(
        QStringLiteral("无法在数据库所在的文件夹 %1 中写入").arg(db.directory())))
        << restored.outcome.text.toStdString();
    // The backup is sound and the folder is at fault; a message that doubted the backup would send
    // the user looking in the wrong place.
    EXPECT_FALSE(restored.outcome.text.contains(QStringLiteral("不是完好的")));
    EXPECT_EQ(fileBytes(db.path()), before);
}
