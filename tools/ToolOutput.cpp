#include "ToolOutput.h"

#include <cstdio>

// Through stdio, which the hardened build checks (its fortified printf), a line at a time; the
// C++ streams that commands also write to share its buffers.
void out(const QString &text)
{
    std::fprintf(stdout, "%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

void err(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

void reportStaleTemporaries(const QStringList &removed)
{
    for (const QString &file : removed)
        err(QStringLiteral("已删除一次中断的运行留下的临时文件: %1").arg(file));
}
