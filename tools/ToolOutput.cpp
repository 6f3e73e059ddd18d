#include "ToolOutput.h"

#include <iostream>

void out(const QString &text)
{
    std::cout << text.toStdString() << std::endl;
}

void err(const QString &text)
{
    std::cerr << text.toStdString() << std::endl;
}

void reportStaleTemporaries(const QStringList &removed)
{
    for (const QString &file : removed)
        err(QStringLiteral("已删除一次中断的运行留下的临时文件: %1").arg(file));
}
