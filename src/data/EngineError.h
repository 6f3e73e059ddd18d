#pragma once

#include <QString>

// The error state of an engine call: a number (0 when there was none) and a description.
struct EngineError
{
    int number = 0;
    QString description;

    explicit operator bool() const { return number != 0; }
    void clear()
    {
        number = 0;
        description.clear();
    }
};
