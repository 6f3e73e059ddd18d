/*
 * Counts the living BusyCursor objects, which may nest, beside Qt's own stack of override cursors;
 * active() reads that count.
 */
#include "BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
int &depth()
{
    static int busy = 0;
    return busy;
}
} // namespace

BusyCursor::BusyCursor()
{
    ++depth();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    --depth();
    QGuiApplication::restoreOverrideCursor();
}

bool BusyCursor::active()
{
    return depth() > 0;
}
