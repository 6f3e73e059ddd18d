#pragma once

#include "MsgBoxRecorder.h"
#include "TestDatabase.h"

#include "common/Forms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <QWidget>

// Processes what the last action left queued: deferred deletes, the check for a last window.
void settle();

// Names of the program's windows on screen, sorted.
QStringList openWindows();

template <class T> T *child(QWidget *window, const QString &name)
{
    T *found = window->findChild<T *>(name);
    EXPECT_NE(found, nullptr) << "no control " << name.toStdString();
    return found;
}

// A window test: its own database, every box recorded, the program's end observed instead of
// taken, and every window gone afterwards.
class FormTest : public testing::Test
{
protected:
    explicit FormTest(const QStringList &seed = standardSeed());
    ~FormTest() override;

    // Each end of the program, with the number of boxes shown before it.
    struct End
    {
        ProgramEnd how;
        int boxesBefore;
    };

    TestDatabase db;
    MsgBoxRecorder boxes;
    QList<End> ends;

private:
    ProgramEndHandler m_previousEnd;
};
