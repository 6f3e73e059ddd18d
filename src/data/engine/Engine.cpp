#include "data/engine/Engine.h"

bool Engine::executeAll(const QList<Queued> &statements, Recordset *rows, int *failed,
                        EngineError *error)
{
    for (int i = 0; i < statements.size(); ++i) {
        const bool last = i + 1 == statements.size();
        if (!execute(statements.at(i).sql, statements.at(i).params, last ? rows : nullptr, error)) {
            *failed = i;
            return false;
        }
    }
    return true;
}

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
