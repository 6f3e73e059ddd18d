/*
 * Loads and saves the registers' settings as key and text pairs. Every read runs the same query
 * through whichever connection the caller supplies, and fromStored turns the rows into Lists.
 * Saving goes the other way: stored turns the old and the new Lists into texts, and only those
 * that differ are written and logged, all inside one transaction.
 */
#include "data/dormitory/RegisterSettings.h"

#include "data/accounts/AuditLog.h"
#include "data/accounts/Rights.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/store/DBCtrl.h"
#include "data/store/OfficeSettings.h"

namespace RegisterSettings {

namespace {

const QString selectSql =
    QStringLiteral("select 设置项, 值 from 办公室设置 where 设置项 in ('%1', '%2', '%3', '%4', "
                   "'%5', '%6', '%7')")
        .arg(repairKindsKey, scoringKey, gradesKey, passMarkKey, passGradeKey, closingKey,
             lateLimitKey);

} // namespace

bool read(const Query &query, Lists *lists)
{
    Recordset rows;
    // A failed query leaves before the assignment below, so the caller's lists keep what they
    // held.
    if (!query(selectSql, &rows))
        return false;
    QList<Stored> settings;
    for (int row = 0; row < rows.recordCount(); ++row)
        settings.append({rows.value(row, 0).toString(), rows.value(row, 1).toString()});
    *lists = fromStored(settings);
    return true;
}

Fallible<Lists> read()
{
    Lists lists;
    if (!read([](const QString &sql, Recordset *rows) { return DBCtrl::select(sql, {}, rows); },
              &lists))
        return DBCtrl::failure();
    return lists;
}

bool read(Engine &db, Lists *lists, EngineError *error)
{
    return read([&db, error](const QString &sql,
                             Recordset *rows) { return db.execute(sql, {}, rows, error); },
                lists);
}

Outcome save(const Lists &lists)
{
    return DBCtrl::inOneTransaction([&] {
        // The role as the database has it now.
        if (const Outcome allowed = Rights::check(Rights::Right::ChangeSettings); !allowed)
            return allowed;
        if (const QString wrong = problem(lists); !wrong.isEmpty())
            return Outcome::of(Outcome::Kind::Invalid, wrong);
        // Read inside the transaction, so the old texts compared and logged are the ones being
        // replaced.
        const Fallible<Lists> before = read();
        if (!before)
            return before.outcome;
        const QList<Stored> was = stored(*before);
        const QList<Stored> now = stored(lists);
        // The two lists are matched by position, which needs stored to give the same keys in the
        // same order for any Lists.
        for (qsizetype i = 0; i < now.size(); ++i) {
            if (was.at(i).text == now.at(i).text)
                continue;
            // The log entry is attempted only once the value is set; if either fails, the loop
            // stops there.
            if (!OfficeSettings::setValue(now.at(i).key, now.at(i).text) ||
                !AuditLog::write({AuditLog::changedText, AuditLog::Record::Settings, now.at(i).key,
                                  was.at(i).text, now.at(i).text}))
                return DBCtrl::failure();
        }
        return Outcome::done();
    });
}

} // namespace RegisterSettings
