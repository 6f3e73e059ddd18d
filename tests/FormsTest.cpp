/*
 * Checks the life of the windows held by Forms: a first request loads one hidden, later requests
 * give back the same object, and unloading it runs its unload step so that the next request starts
 * anew. Two small window classes stand in for real ones, and the static counters in one of them
 * outlive its objects, so a test can still read them after a window is gone. The ends recorded by
 * the fixture tell whether the program would stop, and how. The last test turns twips into pixels.
 */
#include "support/FormTest.h"

#include "common/Twips.h"

#include <QTest>

namespace {

// A window that counts its load and unload steps.
class Probe : public Form<QWidget>
{
public:
    Probe() { setObjectName(QStringLiteral("Probe")); }
    void formLoad() override { ++loads; }
    void formUnload() override { ++unloads; }
    static inline int loads = 0;
    static inline int unloads = 0;
};

class OtherProbe : public Form<QWidget>
{
public:
    OtherProbe() { setObjectName(QStringLiteral("OtherProbe")); }
};

class FormsMachinery : public FormTest
{
protected:
    FormsMachinery()
    {
        // The counters are static and would carry over from the test before, so they go back to
        // zero here.
        Probe::loads = 0;
        Probe::unloads = 0;
    }
};

} // namespace

TEST_F(FormsMachinery, AWindowIsLoadedOnceHiddenAndShowingItAgainOnlyRaisesIt)
{
    Probe *probe = Forms::get<Probe>();
    EXPECT_EQ(Probe::loads, 1);
    EXPECT_FALSE(probe->isVisible()) << "asking for a window loads it hidden";
    EXPECT_EQ(Forms::get<Probe>(), probe);
    EXPECT_EQ(Forms::show<Probe>(), probe);
    EXPECT_EQ(Forms::show<Probe>(), probe);
    EXPECT_TRUE(probe->isVisible());
    EXPECT_EQ(Probe::loads, 1);
    EXPECT_EQ(openWindows(), QStringList{"Probe"});
}

TEST_F(FormsMachinery, UnloadingRunsTheUnloadStepAndTheNextRequestLoadsAfresh)
{
    Probe *first = Forms::show<Probe>();
    Forms::show<OtherProbe>();
    first->close(); // the title bar's close button
    EXPECT_EQ(Probe::unloads, 1);
    EXPECT_FALSE(Forms::isLoaded<Probe>());
    settle();
    Probe *second = Forms::get<Probe>();
    EXPECT_EQ(Probe::loads, 2);
    Forms::unload<Probe>();
    EXPECT_EQ(Probe::unloads, 2);
    EXPECT_FALSE(Forms::isLoaded(second));
    settle();
    EXPECT_TRUE(ends.isEmpty()) << "another window is still open";
    EXPECT_EQ(openWindows(), QStringList{"OtherProbe"});
}

TEST_F(FormsMachinery, TheProgramEndsOnceTheLastWindowIsGone)
{
    Forms::show<Probe>();
    // Unloading one window and showing another in the same handler is no end.
    Forms::unload<Probe>();
    Forms::show<OtherProbe>();
    settle();
    EXPECT_TRUE(ends.isEmpty());
    Forms::unload<OtherProbe>();
    settle();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].how, ProgramEnd::LastWindowClosed);
}

TEST_F(FormsMachinery, EndingAtOnceRunsNoUnloadStep)
{
    Forms::show<Probe>();
    endProgram();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].how, ProgramEnd::AtOnce);
    Forms::destroyAll();
    EXPECT_EQ(Probe::unloads, 0);
}

TEST(Twips, AnInchIsOneLogicalInch)
{
    const int dpi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch());
    EXPECT_EQ(twips(1440), dpi);
    // At 96 dots per inch 1440 twips make 96 pixels and 720 make 48.
    EXPECT_EQ(twips(720), dpi / 2);
    EXPECT_EQ(twips(0), 0);
}
