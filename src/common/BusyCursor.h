#pragma once

// Shows the busy cursor over every window of the program while it lives: for actions that
// keep the user waiting. Message boxes shown meanwhile have the ordinary cursor.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

    static bool active();
};
