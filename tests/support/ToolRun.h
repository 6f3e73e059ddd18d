#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One run of the database tool binary, as a user would start it.
struct ToolRun
{
    int exitCode = -1; // -1 when it did not end normally
    QString out, err;
};

ToolRun runTool(const QStringList &args, const QByteArray &input = QByteArray());

QByteArray fileBytes(const QString &path);
bool writeFileBytes(const QString &path, const QByteArray &bytes);
