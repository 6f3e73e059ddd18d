// tarnwick-db check FILE: whether a file is a sound database of ours, changing nothing.

#include "CommandLine.h"
#include "Commands.h"
#include "OpenLocation.h"
#include "ToolOutput.h"

#include "data/base/PathCheck.h"
#include "data/dormitory/DataCheck.h"
#include "data/engine/Recordset.h"
#include "data/engine/SqliteEngine.h"
#include "data/files/DatabaseFile.h"
#include "data/files/DatabaseLocation.h"
#include "data/schema/Schema.h"
#include "data/schema/SchemaUpgrade.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Prints each finding at once and counts the problems. Notes are not counted, so a database with
// notes only still passes.
class Report
{
public:
    void problem(const QString &text)
    {
        ++m_problems;
        out(QStringLiteral("  错误: ") + text);
    }
    void note(const QString &text) { out(QStringLiteral("  注意: ") + text); }
    int problems() const { return m_problems; }

private:
    int m_problems = 0;
};

// Ends the check with status 1 where the contents cannot be examined any further, as opposed to a
// problem, which is counted while the check goes on.
int notOurs(const QString &why)
{
    out(QStringLiteral("文件不是 Tarnwick 数据库(格式不对或已损坏): ") + why);
    return 1;
}

// Goes from the outside in: the file's pages, the tables, the version, then the data. Each step
// that finds a problem adds to the report, and the final status is 1 when there is at least one.
// Works on a file and on a server's database alike.
int checkDatabase(Engine &db)
{
    Report report;
    EngineError error;
    Recordset rows;
    // A server keeps its own files sound; a file is checked page by page.
    if (db.dialect() == Engine::Dialect::Sqlite) {
        // Failed means that the pages could not be checked, which ends everything; another
        // unsuccessful outcome describes damage, which is counted before the tables are looked at.
        const Outcome pages = checkPages(db);
        if (pages.is(Outcome::Kind::Failed))
            return notOurs(pages.text);
        if (!pages)
            report.problem(pages.text);
    }

    Schema::Findings findings;
    // A false return is an error while reading. Tables that are not as expected come back in
    // findings instead, as refusals.
    if (!Schema::validate(db, &findings, &error))
        return notOurs(error.message());
    if (!findings.refusals.isEmpty()) {
        out(QStringLiteral("文件不是 Tarnwick 数据库:"));
        for (const QString &refusal : std::as_const(findings.refusals))
            report.problem(refusal);
    }
    for (const QString &note : std::as_const(findings.notes))
        report.note(note);
    const int newest = Schema::newestVersion();
    // A newer version is a problem, but an older one is only a note: the database can be sound and
    // merely wait for its upgrade, so it can still return 0.
    if (findings.version > newest) {
        report.problem(Schema::newerVersionText(findings.version));
    } else if (findings.version < newest) {
        report.note(QStringLiteral("数据库是版本 %1,本程序的版本是 %2。以写方式打开时(启动程序,或 "
                                   "tarnwick-db upgrade)会先备份,再升级,加上:")
                        .arg(findings.version)
                        .arg(newest));
        for (const QString &line : SchemaUpgrade::whatUpgradeAdds(findings.version))
            out(QStringLiteral("    ") + line);
    } else {
        out(QStringLiteral("  版本: %1").arg(findings.version));
    }
    // The checks of the data query the tables by their expected form, so they are left out when
    // validate refused that form. Each one that fails to run counts as a problem, and the next is
    // still tried.
    if (findings.refusals.isEmpty()) {
        QStringList pastChecks;
        if (!Schema::findValuesPastChecks(db, &pastChecks, &error))
            report.problem(error.message());
        for (const QString &problem : std::as_const(pastChecks))
            report.problem(problem);
        DataCheck::Findings data;
        if (!DataCheck::findProblems(db, &data, &error)) {
            report.problem(error.message());
        } else {
            for (const QString &problem : std::as_const(data.problems))
                report.problem(problem);
            for (const QString &warning : std::as_const(data.warnings))
                report.note(warning);
        }
        // Long texts are reported as notes, so they do not change the exit status.
        QStringList longTexts;
        if (!DataCheck::longTexts(db, &longTexts, &error))
            report.problem(error.message());
        for (const QString &text : std::as_const(longTexts))
            report.note(text);
        // Takes the tables of the database's own version, not of the newest, so that an older
        // database is not asked for tables it does not have yet.
        for (const Schema::Table &table : Schema::tablesAt(findings.version)) {
            if (db.execute(QStringLiteral("select count(*) from ") + quoteIdentifier(table.name),
                           {}, &rows, &error))
                out(QStringLiteral("  %1: %2 行").arg(table.name, rows.field(0).toString()));
        }
    }
    if (report.problems() > 0) {
        out(QStringLiteral("发现 %1 个问题。").arg(report.problems()));
        return 1;
    }
    out(QStringLiteral("数据库完好。"));
    return 0;
}

// A file with an interrupted change: a read-only open cannot roll it back, so a copy of the
// file and its journal, in a directory of its own, is rolled back and checked instead.
int checkRolledBackCopy(const QString &path)
{
    out(QStringLiteral("  注意: 文件有一次中断的修改(日志 %1-journal 还在)。下次以写方式打开时"
                       "(例如启动程序),这次修改会被撤销;文件本身这里不作改动。以下是撤销之后的"
                       "内容:")
            .arg(path));
    // Declared before the connection, so it is destroyed after it: the copy is closed before its
    // directory is removed.
    QTemporaryDir copy;
    const QString file = copy.filePath(QStringLiteral("db.mdb"));
    EngineError error;
    // The journal must keep the copy's name with -journal added, as SQLite looks for it under that
    // name.
    if (!copy.isValid() || !QFile::copy(path, file) ||
        !QFile::copy(path + QStringLiteral("-journal"), file + QStringLiteral("-journal")))
        return notOurs(QStringLiteral("无法复制文件以检查撤销后的内容。"));
    // Opened for writing because the rollback changes the file; only the copy is touched.
    std::shared_ptr<SqliteEngine> db =
        SqliteEngine::open(file, SqliteEngine::Mode::ReadWrite, &error);
    if (!db)
        return notOurs(error.message());
    return checkDatabase(*db);
}

} // namespace

// Servers and files part here. A server's database is opened and checked directly, after
// ownersOnly has agreed; a file is opened read-only, and goes through a copy when it holds an
// interrupted change.
int runCheck(const Invocation &invocation)
{
    const QString path = invocation.operands.at(0);
    if (DatabaseLocation::isServer(path)) {
        out(QStringLiteral("检查 %1:").arg(DatabaseLocation::displayed(path)));
        EngineError error;
        std::shared_ptr<Engine> db = DatabaseLocation::open(path, &error);
        if (!db) {
            err(QStringLiteral("无法连接数据库 %1: %2")
                    .arg(DatabaseLocation::displayed(path), error.message()));
            return 1;
        }
        if (!ownersOnly(*db, path))
            return 1;
        return checkDatabase(*db);
    }
    if (!done(usableFile(path)))
        return 1;
    out(QStringLiteral("检查 %1:").arg(DatabaseLocation::displayed(path)));
    EngineError error;
    std::shared_ptr<SqliteEngine> db =
        SqliteEngine::open(path, SqliteEngine::Mode::ReadOnly, &error);
    if (!db)
        return notOurs(error.message());
    Catalog catalog;
    // Reading the catalog is what brings an interrupted change to light. Only that error leads to
    // the copy; another one means that the file cannot be read as a database.
    if (!db->readCatalog(&catalog, &error)) {
        if (!SqliteEngine::isInterruptedChange(error))
            return notOurs(error.message());
        // Gives up the connection to the original before the file and its journal are copied.
        db.reset();
        return checkRolledBackCopy(path);
    }
    return checkDatabase(*db);
}
