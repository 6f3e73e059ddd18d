/*
 * Holds what engines share: running a list of statements one by one through the virtual execute(),
 * and quoting identifiers.
 */
#include "data/engine/Engine.h"

#include "data/engine/Recordset.h"

bool Engine::executeAll(const QList<Queued> &statements, Recordset *rows, int *failed,
                        EngineError *error)
{
    for (int i = 0; i < statements.size(); ++i) {
        Recordset yielded;
        if (!execute(statements.at(i).sql, statements.at(i).params, rows ? &yielded : nullptr,
                     error)) {
            *failed = i;
            return false;
        }
        // A statement without columns leaves the earlier rows in place, so a select followed by an
        // update still yields the select's rows.
        if (rows && yielded.fieldCount() > 0)
            *rows = std::move(yielded);
    }
    return true;
}

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
