// Windows on screens too small for them. The SmallScreen, LaptopScreen and ScaledScreen tests
// need the screens that their ctest entries start (Xvfb at 1366x768 and 1280x720, and at
// 1920x1080 with a scale factor of 2); they fail, rather than pass, on any other.

#include "support/FormTest.h"

#include "common/ReportView.h"
#include "common/Twips.h"
#include "forms/Form1.h"
#include "forms/FrmBedList.h"
#include "forms/FrmBuildings.h"
#include "forms/FrmChangeRoom.h"
#include "forms/FrmChargeTerm.h"
#include "forms/FrmDoorCards.h"
#include "forms/FrmFeeTerms.h"
#include "forms/FrmFees.h"
#include "forms/FrmFirstRun.h"
#include "forms/FrmInspection.h"
#include "forms/FrmInspections.h"
#include "forms/FrmIntake.h"
#include "forms/FrmIntakeRow.h"
#include "forms/FrmLateReturn.h"
#include "forms/FrmLateReturns.h"
#include "forms/FrmLog.h"
#include "forms/FrmMain.h"
#include "forms/FrmMain1.h"
#include "forms/FrmMoveOut.h"
#include "forms/FrmOccupancy.h"
#include "forms/FrmOfficeSettings.h"
#include "forms/FrmOwing.h"
#include "forms/FrmReceipt.h"
#include "forms/FrmRepair.h"
#include "forms/FrmRepairs.h"
#include "forms/FrmRestore.h"
#include "forms/FrmRoom.h"
#include "forms/FrmRoomBatch.h"
#include "forms/FrmRoomClass.h"
#include "forms/FrmRoomInfo.h"
#include "forms/FrmStays.h"
#include "forms/FrmStuInfo.h"
#include "forms/FrmUsers.h"
#include "forms/FrmVisit.h"
#include "forms/FrmVisits.h"
#include "forms/UserAdmin.h"
#include "forms/frmLogin.h"
#include "forms/关于.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <ostream>

// Windows are opened one at a time and measured, frame included, against the available area of
// their screen. expectFitsOrScrolls decides by the presence of a scroll area whether controls must
// be reachable by scrolling or lie inside the window. The Screens fixture applies this to two
// lists: programWindows, compared with the size they had before being shown, and the uses, which
// also go through steps. The ScreenFit tests take four windows made here instead. The printer
// stands beside QRect in the global namespace, where googletest finds it, and writes a rectangle
// as 10,20 300x200.
inline void PrintTo(const QRect &r, std::ostream *os)
{
    *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}

namespace {

// The screen that the window is on, less panels and the like. Qt gives this in scaled units, so a
// screen of 1920x1080 with a factor of 2 counts as 960x540.
QRect area(const QWidget *window)
{
    return window->screen()->availableGeometry();
}

// The window with its title bar and borders: as framed, or, without a window manager (Xvfb),
// with room for those of a common desktop.
QRect outer(const QWidget *window)
{
    const QRect client = window->geometry();
    // geometry() leaves the frame out and frameGeometry() includes it. If they are equal, nothing
    // has put a frame around the window, and one is reckoned below.
    if (window->frameGeometry() != client)
        return window->frameGeometry();
    const int border = windowFrameWidth / 2;
    // The left, right and bottom get one border each, and the top gets the rest of the frame's
    // height. With a frame of 16 by 39, for example, the border is 8: the top moves up by 31 and
    // the bottom down by 8, 39 together.
    return client.adjusted(-border, border - windowFrameHeight, border, border);
}

// Null means that the window has not been made to scroll, and callers use it as that test. Only
// direct children count, so a scroll area deeper inside, belonging to some part of the window, is
// not taken for the window's own.
QScrollArea *scrollOf(QWidget *window)
{
    return window->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
}

// Every button and list of the window can be scrolled into sight.
void expectReachable(QWidget *window, const char *name)
{
    QScrollArea *scroll = scrollOf(window);
    // An ASSERT leaves this function but not its caller, which goes on with its next step.
    ASSERT_NE(scroll, nullptr) << name;
    // Counted so that a window in which nothing was found to check fails instead of passing.
    int checked = 0;
    for (QWidget *control : window->findChildren<QWidget *>()) {
        const bool wanted = qobject_cast<QAbstractButton *>(control) ||
                            qobject_cast<QComboBox *>(control) ||
                            dynamic_cast<ReportView *>(control);
        // findChildren also goes into dialogs that have this window as their parent; their
        // controls belong to another window. isVisibleTo leaves out what is hidden on purpose, but
        // not what is merely scrolled out of sight.
        if (!wanted || control->window() != window || !control->isVisibleTo(window))
            continue;
        // The whole control, not only its current item as ensureWidgetVisible() would.
        const QRect place(control->mapTo(scroll->widget(), QPoint(0, 0)), control->size());
        // The centre with half the size as margin asks for the whole control: one of 100 by 30
        // gets margins of 51 and 16. The added 1 makes up for what the integer division drops.
        scroll->ensureVisible(place.center().x(), place.center().y(), place.width() / 2 + 1,
                              place.height() / 2 + 1);
        // Mapped again, now to the viewport, because scrolling has moved the content. A control
        // larger than the viewport cannot lie inside it and fails here.
        const QRect shown(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
            << name << ": " << control->objectName().toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 0) << name;
}

// Decides what checkEveryWindow expects. CentredOnScreen is measured against the middle of the
// screen; CentredOverOpener is not, as there is no opener here; BySystem may lie anywhere and may
// grow as it is shown.
enum class Place { CentredOnScreen, CentredOverOpener, BySystem };

// One entry of the list for checkEveryWindow, which shows the window itself and so can read its
// size before that.
struct Opening
{
    // Also the key for the list of windows that are expected to shrink: the two spellings have to
    // agree exactly.
    const char *name;
    // A function and not a window, so that nothing is created before its turn and each window is
    // alone on the screen.
    std::function<QWidget *()> load;
    Place place;
};

// A window missing here is not covered by checkEveryWindow. Windows that need an argument get one
// that suits the test data, such as student 1 for FrmFees.
const Opening programWindows[] = {
    {"frmLogin", [] { return Forms::get<frmLogin>(); }, Place::CentredOnScreen},
    {"Form1", [] { return Forms::get<Form1>(); }, Place::BySystem},
    {"UserAdmin", [] { return Forms::get<UserAdmin>(); }, Place::CentredOnScreen},
    {"关于", [] { return Forms::get<关于>(); }, Place::CentredOnScreen},
    {"FrmMain", [] { return Forms::get<FrmMain>(); }, Place::CentredOnScreen},
    {"FrmMain1", [] { return Forms::get<FrmMain1>(); }, Place::CentredOnScreen},
    {"FrmRoom", [] { return Forms::get<FrmRoom>(); }, Place::CentredOnScreen},
    {"FrmStuInfo", [] { return Forms::get<FrmStuInfo>(); }, Place::CentredOverOpener},
    {"FrmRoomInfo", [] { return Forms::get<FrmRoomInfo>(); }, Place::CentredOnScreen},
    {"FrmRoomClass", [] { return Forms::get<FrmRoomClass>(); }, Place::CentredOverOpener},
    {"FrmOccupancy", [] { return Forms::get<FrmOccupancy>(); }, Place::CentredOnScreen},
    {"FrmStays", [] { return Forms::get<FrmStays>(); }, Place::CentredOnScreen},
    {"FrmRepairs", [] { return Forms::get<FrmRepairs>(); }, Place::CentredOnScreen},
    {"FrmInspections", [] { return Forms::get<FrmInspections>(); }, Place::CentredOnScreen},
    {"FrmVisits", [] { return Forms::get<FrmVisits>(); }, Place::CentredOnScreen},
    {"FrmLateReturns", [] { return Forms::get<FrmLateReturns>(); }, Place::CentredOnScreen},
    {"FrmRepair", [] { return Forms::get<FrmRepair>(); }, Place::CentredOverOpener},
    {"FrmInspection", [] { return Forms::get<FrmInspection>(); }, Place::CentredOverOpener},
    {"FrmVisit", [] { return Forms::get<FrmVisit>(); }, Place::CentredOverOpener},
    {"FrmLateReturn", [] { return Forms::get<FrmLateReturn>(); }, Place::CentredOverOpener},
    {"FrmBuildings", [] { return Forms::get<FrmBuildings>(); }, Place::CentredOnScreen},
    {"FrmDoorCards", [] { return Forms::get<FrmDoorCards>(); }, Place::CentredOverOpener},
    {"FrmBedList", [] { return Forms::get<FrmBedList>(); }, Place::CentredOverOpener},
    {"FrmFees", [] { return Forms::get<FrmFees>(qint16(1)); }, Place::CentredOnScreen},
    {"FrmChargeTerm", [] { return Forms::get<FrmChargeTerm>(); }, Place::CentredOnScreen},
    {"FrmOwing", [] { return Forms::get<FrmOwing>(); }, Place::CentredOnScreen},
    {"FrmFeeTerms", [] { return Forms::get<FrmFeeTerms>(); }, Place::CentredOverOpener},
    {"FrmOfficeSettings", [] { return Forms::get<FrmOfficeSettings>(); }, Place::CentredOverOpener},
    {"FrmReceipt",
     [] {
         // The receipt is filled in by hand, so no payment has to be stored before the window can
         // be opened.
         Fees::Receipt receipt;
         receipt.numberText = Fees::receiptText(123);
         receipt.student = 1;
         receipt.name = QStringLiteral("张三");
         receipt.className = QStringLiteral("计算机2301班");
         receipt.roomNo = 101;
         // A long amount on purpose: it needs more room than an everyday one.
         receipt.amount = Money::fen(123456789);
         receipt.date = QDate(2026, 9, 1);
         receipt.how = Fees::text(Fees::How::Mobile);
         receipt.recorder = QStringLiteral("admin");
         return Forms::get<FrmReceipt>(receipt);
     },
     Place::CentredOverOpener},
};

// Whatever a window is showing on the screen of the run: inside the screen, title bar and
// borders included; where it scrolls, every control can be scrolled into sight; where it does
// not, every control it shows lies inside it, none squeezed below the least it needs.
void expectFitsOrScrolls(QWidget *window, const std::string &what)
{
    // Layout and fitting go on after a window is shown or changed; a measurement before they are
    // done would be of a passing state.
    settle();
    EXPECT_TRUE(area(window).contains(outer(window)))
        << what << ": " << testing::PrintToString(outer(window)) << " on "
        << testing::PrintToString(area(window));
    // In a scrolling window a control may well lie outside the visible part, so the checks further
    // down would not hold there.
    if (scrollOf(window)) {
        expectReachable(window, what.c_str());
        return;
    }
    int checked = 0;
    for (QWidget *control : window->findChildren<QWidget *>()) {
        // More kinds than in expectReachable: line edits, item views and menu bars are looked at
        // here too.
        const bool wanted =
            qobject_cast<QAbstractButton *>(control) || qobject_cast<QComboBox *>(control) ||
            qobject_cast<QLineEdit *>(control) || qobject_cast<QAbstractItemView *>(control) ||
            qobject_cast<QMenuBar *>(control);
        if (!wanted || control->window() != window || !control->isVisibleTo(window) ||
            control->inherits("QAbstractSpinBox") || !control->parentWidget()->isVisibleTo(window))
            continue;
        // A list's own line edit and the like are parts of other controls.
        if (qobject_cast<QLineEdit *>(control) &&
            (qobject_cast<QComboBox *>(control->parentWidget()) ||
             control->parentWidget()->inherits("QAbstractSpinBox")))
            continue;
        // In the window's own coordinates, whatever group boxes or pages lie between, so it can be
        // compared with the window's rectangle.
        const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
        EXPECT_TRUE(window->rect().contains(place))
            << what << ": " << control->objectName().toStdString() << " at "
            << testing::PrintToString(place) << " outside "
            << testing::PrintToString(window->rect());
        // Lists are left out, since they scroll by themselves and remain usable when small. A
        // button, a box or a line edit that is too low cuts off its text.
        if (qobject_cast<QAbstractButton *>(control) || qobject_cast<QComboBox *>(control) ||
            qobject_cast<QLineEdit *>(control)) {
            EXPECT_GE(control->height(), control->minimumSizeHint().height())
                << what << ": " << control->objectName().toStdString() << " squeezed";
        }
        ++checked;
    }
    // The About window shows no controls of these kinds.
    EXPECT_TRUE(checked > 0 || window->findChildren<QAbstractButton *>().isEmpty())
        << what << ": none of its controls checked";
}

// A window as a user opens it, with what the user then does in it (each step checked again).
struct Use
{
    const char *name;
    std::function<QWidget *()> open;
    // The steps run in sequence on one window, each starting from what the last one left. The
    // default lets an entry without steps leave this out.
    QList<std::pair<const char *, std::function<void(QWidget *)>>> steps = {};
};

// A registrar's sheet of many rows with problems: the intake shows every part of itself.
QString longSheet(const QString &directory)
{
    // With i = 8 the row is number 208, sex 男, class 计算机3班, a phone ending in 0008 and room 101.
    // Every seventh row from the first has a question mark for the sex, 43 of the 300, and every
    // third has room 999, 100 of them.
    QString text = QStringLiteral("学号,姓名,性别,班级,电话,房间编号\n");
    // arg() fills the lowest marker left, in all its places, so the first value goes into both the
    // number and the name. The phone's last part is padded to four digits with zeros.
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("%1,学生%1,%2,计算机%3班,1380013%4,%5\n")
                    .arg(200 + i)
                    .arg(i % 7 == 0 ? QStringLiteral("?") : QStringLiteral("男"))
                    .arg(i % 5)
                    .arg(i, 4, 10, QLatin1Char('0'))
                    .arg(i % 3 == 0 ? QStringLiteral("999") : QStringLiteral("101"));
    const QString path = QDir(directory).filePath(QStringLiteral("名单.csv"));
    QFile file(path);
    // An EXPECT, as the function has to return a path and an ASSERT could not.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    // The local QFile is closed as the function returns, so the text is completely written when
    // the caller opens the path.
    return path;
}

// One fixture under three names, given by the aliases below. googletest groups tests by the name
// used, so each ctest entry can pick the tests meant for its screen. The database and the recorded
// message boxes come from FormTest.
class Screens : public FormTest
{
protected:
    // Every window of the program, opened alone as a user opens it, on the screen of the run.
    void checkEveryWindowFitsOrScrolls(const QSize &screen)
    {
        // On another screen the results would mean nothing, so the check comes before any window
        // is opened.
        ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().size(), screen)
            << "run this test on the screen its ctest entry starts";
        const QString sheet = longSheet(db.directory());
        // Some entries capture the sheet's path by reference. That holds because both the path and
        // this list live until the function ends.
        const QList<Use> uses = {
            {"frmLogin", [] { return Forms::show<frmLogin>(); }},
            {"Form1", [] { return Forms::show<Form1>(); }},
            {"UserAdmin", [] { return Forms::show<UserAdmin>(); }},
            {"关于", [] { return Forms::show<关于>(); }},
            {"FrmMain", [] { return Forms::show<FrmMain>(); }},
            {"FrmMain1", [] { return Forms::show<FrmMain1>(); }},
            {"FrmRoom", [] { return Forms::show<FrmRoom>(); }},
            {"FrmStuInfo to add", [] { return Forms::show<FrmStuInfo>(); }},
            {"FrmStuInfo to edit",
             [] {
                 return Forms::show<FrmStuInfo>(FrmStuInfo::Opening{FrmStuInfo::Mode::Edit, 1});
             }},
            {"FrmRoomInfo", [] { return Forms::show<FrmRoomInfo>(); }},
            {"FrmRoomClass", [] { return Forms::show<FrmRoomClass>(); }},
            {"FrmRoomBatch",
             [] { return Forms::show<FrmRoomBatch>(); },
             {{"with a preview",
               [](QWidget *w) {
                   // Two ranges of 31 numbers each, so the preview has many rooms to show. The
                   // cast is sound because the step gets the window that its own entry opened.
                   static_cast<FrmRoomBatch *>(w)->TxtRanges->setText(
                       QStringLiteral("100-130, 200-230"));
               }}}},
            {"FrmStays", [] { return Forms::show<FrmStays>(); }},
            {"FrmOccupancy with its chart",
             [] {
                 // The setting is written before the window is shown, so that it is in place when
                 // the window opens.
                 QSettings().setValue(QStringLiteral("FrmOccupancy/showChart"), true);
                 return Forms::show<FrmOccupancy>();
             }},
            {"FrmOccupancy",
             [] {
                 // Written as false and not left alone: the entry before has set it to true, and
                 // settings outlast the window.
                 QSettings().setValue(QStringLiteral("FrmOccupancy/showChart"), false);
                 return Forms::show<FrmOccupancy>();
             },
             {{"its chart shown",
               [](QWidget *w) { static_cast<FrmOccupancy *>(w)->ChkChart->click(); }},
              {"and hidden again",
               [](QWidget *w) { static_cast<FrmOccupancy *>(w)->ChkChart->click(); }}}},
            {"FrmIntake",
             [] { return Forms::show<FrmIntake>(); },
             {{"a sheet chosen",
               [&](QWidget *w) { static_cast<FrmIntake *>(w)->openSheet(sheet); }}}},
            {"FrmIntake with a sheet", [&] { return Forms::show<FrmIntake>(sheet); }},
            {"FrmIntakeRow",
             [] {
                 // A row as the sheet would give it, with a number beyond 32767. The problems are
                 // passed in as texts, so this window needs no sheet behind it.
                 Intake::RawRow row;
                 row.sheetRow = 5;
                 row.setValue(Intake::Field::StudentNo, QStringLiteral("40000"));
                 return Forms::show<FrmIntakeRow>(
                     row, QStringList{QStringLiteral("学号[40000]不在 -32768 到 32767 之间"),
                                      QStringLiteral("没有房间编号")});
             }},
            {"FrmMoveOut", [] { return Forms::show<FrmMoveOut>(); }},
            {"FrmChangeRoom",
             [] { return Forms::show<FrmChangeRoom>(qint16(1)); },
             {{"to swap", [](QWidget *w) { static_cast<FrmChangeRoom *>(w)->OptSwap->click(); }},
              {"every room",
               [](QWidget *w) {
                   // The step before has chosen the swap, so the choice of a room has to be made
                   // again before ChkSuitable is clicked.
                   auto *dialog = static_cast<FrmChangeRoom *>(w);
                   dialog->OptRoom->click();
                   dialog->ChkSuitable->click();
               }}}},
            {"FrmUsers", [] { return Forms::show<FrmUsers>(); }},
            {"FrmLog", [] { return Forms::show<FrmLog>(); }},
            {"FrmOfficeSettings", [] { return Forms::show<FrmOfficeSettings>(); }},
            {"FrmRestore", [] { return Forms::show<FrmRestore>(); }},
            {"FrmFirstRun", [] { return Forms::show<FrmFirstRun>(); }},
        };
        for (const Use &use : uses) {
            QWidget *window = use.open();
            ASSERT_NE(window, nullptr) << use.name;
            ASSERT_TRUE(Forms::isLoaded(window)) << use.name;
            settle();
            // Checked once as opened, before any step: a fault seen later can then be put down to
            // a step.
            expectFitsOrScrolls(window, use.name);
            for (const auto &[step, run] : use.steps) {
                run(window);
                // The step is added to the window's name, so a failure tells which state was on
                // the screen.
                expectFitsOrScrolls(window, std::string(use.name) + ", " + step);
            }
            // Message boxes recorded for one window must not be carried over to the next.
            boxes.clear();
            Forms::destroyAll();
            settle();
        }
        // Settings are kept outside the fixture's database, so the entry is taken out again for
        // the tests that follow.
        QSettings().remove(QStringLiteral("FrmOccupancy/showChart"));
    }
    // Opens each of the program's windows alone and checks it: inside the screen; those
    // named in `shrunk` smaller than their layout and scrolling, the others as laid out.
    void checkEveryWindow(const QSize &screen, const QStringList &shrunk)
    {
        ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().size(), screen)
            << "run this test on the screen its ctest entry starts";
        for (const Opening &w : programWindows) {
            QWidget *window = w.load();
            ASSERT_TRUE(Forms::isLoaded(window)) << w.name;
            // Read before the window is shown, since showing is when it is fitted to the screen.
            // For a main window the later check asks that neither side be smaller: 600x424 after
            // 600x400 passes, 590x424 does not.
            const QSize laidOut = window->size();
            window->show();
            settle();
            // Where the system places a window, its window manager keeps the title bar on
            // the screen; Xvfb has none.
            if (w.place != Place::BySystem) {
                // The frame counts too: a window could have its whole content on the screen and
                // its title bar above the edge, where it cannot be dragged.
                EXPECT_TRUE(area(window).contains(outer(window)))
                    << w.name << ": title bar or border off the screen";
            }
            // The names are UTF-8, and one of them, 关于, is not ASCII, so they are converted as
            // such before the search.
            if (shrunk.contains(QString::fromUtf8(w.name))) {
                EXPECT_LT(window->height(), laidOut.height()) << w.name;
                expectReachable(window, w.name);
            } else {
                // A main window makes room for its menu bar as it is shown.
                if (w.place == Place::BySystem)
                    EXPECT_EQ(window->size().expandedTo(laidOut), window->size()) << w.name;
                else
                    EXPECT_EQ(window->size(), laidOut) << w.name;
                // A window that has room must be left alone altogether, without a scroll area put
                // around its content.
                EXPECT_EQ(scrollOf(window), nullptr) << w.name;
                if (w.place == Place::CentredOnScreen) {
                    // The centre of a rectangle is rounded to whole units, so a small difference
                    // is allowed. The two offsets are added: 1 and 1 passes, 2 and 1 does not.
                    const QPoint off = window->geometry().center() - area(window).center();
                    EXPECT_LE(off.manhattanLength(), 2) << w.name << ": centred";
                }
            }
            // The next window has to find an empty screen and no opener, or it might be placed
            // differently.
            Forms::destroyAll();
            settle();
        }
    }
};

using SmallScreen = Screens;
using LaptopScreen = Screens;
using ScaledScreen = Screens;

} // namespace

// The empty list says that no window may shrink on this screen: each keeps its laid out size,
// except that a main window may grow.
TEST_F(SmallScreen, EveryWindowFitsALaptopScreenAsLaidOut)
{
    checkEveryWindow(QSize(1366, 768), {});
}

// The longer list of uses on the same screen, with sheets, charts and previews that make windows
// fuller than they are when merely loaded.
TEST_F(SmallScreen, EveryWindowFitsOrScrollsWhateverItShows)
{
    checkEveryWindowFitsOrScrolls(QSize(1366, 768));
}

// A lower and narrower screen, on which a window may begin to scroll. The check takes either
// outcome, as long as everything can be reached.
TEST_F(LaptopScreen, EveryWindowFitsOrScrollsWhateverItShows)
{
    checkEveryWindowFitsOrScrolls(QSize(1280, 720));
}

// 1920x1080 divided by the factor of 2 is 960x540, the size in the units that Qt reports.
TEST_F(ScaledScreen, EveryWindowFitsOrScrollsWhateverItShows)
{
    checkEveryWindowFitsOrScrolls(QSize(960, 540));
}

// Nothing in the program moves the window here: xdotool does it from outside, and the program has
// to notice and bring the window back.
TEST_F(SmallScreen, TheMainMenuOpenedAgainAndPlacedHalfOffTheScreenComesWhollyOnIt)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1366, 768));
    // After the action the main menu is looked up afresh with Forms::find. The pointer from show()
    // is not kept, as the menu now open need not be the same object.
    Forms::show<Form1>()->return_->trigger();
    settle();
    Form1 *menu = Forms::find<Form1>();
    ASSERT_NE(menu, nullptr);
    // Gives the new window time to come up and settle, so that the move comes after its own
    // placement.
    QTest::qWait(100);
    // A window manager's placement of the new window, its bottom off the screen.
    QProcess xdotool;
    // winId() is the number by which the X server knows the window, which lets another process
    // address it.
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("windowmove"), QString::number(menu->winId()),
                   QStringLiteral("806"), QStringLiteral("340")});
    ASSERT_TRUE(xdotool.waitForFinished(10000));
    ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
    QElapsedTimer waited;
    waited.start();
    // The move and its correction arrive as events, at no fixed moment. The loop lets events run
    // in steps of 20 ms, ends as soon as the window is on the screen and gives up after 3 seconds.
    while (!area(menu).contains(menu->frameGeometry()) && waited.elapsed() < 3000)
        QTest::qWait(20);
    EXPECT_TRUE(area(menu).contains(menu->frameGeometry()))
        << testing::PrintToString(menu->frameGeometry());
    // If the window happened to fit at that place, the check above would pass without any
    // correction. A changed position shows that it really was moved.
    EXPECT_NE(menu->pos(), QPoint(806, 340)) << "moved, not only measured";
    Forms::destroyAll();
}

// Eight windows have to shrink and scroll at 960x540; any other of the list has to keep its laid
// out size. A new window too tall for this screen fails until it is named here or made smaller.
TEST_F(ScaledScreen, TheListWindowsAndTheReportShrinkAndScrollTheOthersStayAsLaidOut)
{
    // Another screen could also report 960x540; the factor has to be 2 as well.
    ASSERT_DOUBLE_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
    checkEveryWindow(QSize(960, 540),
                     {"FrmMain", "FrmMain1", "FrmOccupancy", "FrmStays", "FrmRepairs",
                      "FrmInspections", "FrmVisits", "FrmLateReturns"});
}

// A window that scrolls must still work as before: its list is filled, a button can be clicked, a
// chosen row comes into sight, and a dialog opened from it stays on the screen.
TEST_F(ScaledScreen, AShrunkStudentListStillWorks)
{
    // The recursion runs from 100 to 119, which makes 20 students. All go into room 101, and the
    // subquery fetches the 房间标识 that belongs to that room number.
    db.exec(QStringLiteral("with recursive n(i) as (select 100 union all select i + 1 from n "
                           "where i < 119) insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, "
                           "电话, 班级, 日期, 房间标识) select i, '学生' || i, '男', 101, 19, "
                           "null, null, '2024/9/1', (select 房间标识 from 房间信息 where 房间编号 "
                           "= 101) from n"));
    auto *window = Forms::show<FrmMain>();
    settle();
    ASSERT_NE(scrollOf(window), nullptr);
    // The 20 students added and the seed's three.
    EXPECT_EQ(listed(window->LstStuInfo).size(), 23);
    EXPECT_EQ(window->LstStuInfo->selectedRow(), 0);
    // The button lies below the visible part of the shrunk window, and a click is worth testing
    // only where a user could make it.
    scrollOf(window)->ensureWidgetVisible(window->BtnStuDel);
    // The answer has to be ready before the click, because the box is asked for while the click is
    // being handled. Cancel keeps the student, so the list stays as it is.
    boxes.answers = {MsgAnswer::Cancel};
    QTest::mouseClick(window->BtnStuDel, Qt::LeftButton);
    EXPECT_EQ(boxes.boxes.size(), 1);
    // A student found low in the list is scrolled into the window's sight.
    scrollOf(window)->ensureVisible(0, 0);
    // Row 18, counted from 0, is the nineteenth of 23. The list has to scroll to it, and the
    // window has to scroll to that part of the list.
    window->LstStuInfo->selectRow(18);
    const QRect row = window->LstStuInfo->visualRect(window->LstStuInfo->currentIndex());
    // visualRect() is in the coordinates of the list's viewport. It is mapped to the window, so
    // that both the list's scrolling and the window's count.
    const QRect found(window->LstStuInfo->viewport()->mapTo(window, row.topLeft()), row.size());
    EXPECT_TRUE(window->rect().contains(found));
    // The student editor opens over it, inside the screen too.
    QRect editor;
    // The first function opens the dialog and the second runs while it is open. The rectangle is
    // taken there and kept outside, since the dialog is no longer there to be measured afterwards.
    inDialog<FrmStuInfo>([&] { QTest::mouseClick(window->BtnStuAdd, Qt::LeftButton); },
                         [&](FrmStuInfo *dialog) { editor = outer(dialog); });
    EXPECT_TRUE(area(window).contains(editor));
}

namespace {

// Windows of every kind of layout, larger than the offscreen platform's screen.
class Tall : public Form<QWidget>
{
public:
    // A window held by a layout. Eight buttons of at least 120 need 960 in height, so the layout
    // itself keeps the content from being squeezed to fit.
    Tall()
    {
        setObjectName(QStringLiteral("Tall"));
        auto *layout = new QVBoxLayout(this);
        for (int i = 0; i < 8; ++i) {
            auto *b = new QPushButton(QStringLiteral("按钮%1").arg(i), this);
            // The names appear in the failures of expectReachable and tell which button could not
            // be reached.
            b->setObjectName(QStringLiteral("b%1").arg(i));
            b->setMinimumHeight(120);
            layout->addWidget(b);
        }
        resize(500, 1000);
    }
};

// A dialog without a layout: its controls stand at fixed places, so nothing but the window's size
// tells how far the content reaches.
class Placed : public Form<QDialog>
{
public:
    Placed()
    {
        setObjectName(QStringLiteral("Placed"));
        // One button near each corner, the last at 1100,860 in a window of 1200 by 900. Reaching
        // all four needs scrolling both across and down if the screen is smaller both ways.
        const QPoint places[] = {{10, 10}, {1100, 20}, {20, 850}, {1100, 860}};
        for (const QPoint &at : places) {
            auto *b = new QPushButton(QStringLiteral("确定"), this);
            b->setObjectName(QStringLiteral("at%1_%2").arg(at.x()).arg(at.y()));
            b->move(at);
        }
        // Moving a widget to another parent hides it in Qt, and it has to be shown again
        // afterwards. This one shows whether a control that was hidden before is wrongly shown
        // with the rest.
        hiddenOne = new QPushButton(QStringLiteral("隐藏"), this);
        hiddenOne->hide();
        // A fixed size is a minimum as well as a maximum, so the window cannot become smaller
        // unless that limit is lifted.
        setFixedSize(1200, 900);
    }
    // Owned by the window as its parent; the pointer is kept for the test to ask about.
    QPushButton *hiddenOne;
};

// A main window, whose content lies in a central widget below the menu bar and not directly in the
// window.
class Menu : public Form<QMainWindow>
{
public:
    Menu()
    {
        setObjectName(QStringLiteral("Menu"));
        auto *centre = new QWidget(this);
        auto *layout = new QVBoxLayout(centre);
        auto *b = new QPushButton(QStringLiteral("底部"), centre);
        b->setObjectName(QStringLiteral("bottom"));
        // 900 of empty space puts the single button near the lower end, where it can be reached
        // only by scrolling on a lower screen.
        layout->addSpacing(900);
        layout->addWidget(b);
        setCentralWidget(centre);
        resize(600, 1000);
    }
};

// The opposite case: small enough for the screen, so that fitting has nothing to do.
class Small : public Form<QWidget>
{
public:
    Small()
    {
        setObjectName(QStringLiteral("Small"));
        // A layout made with the widget as its parent becomes that widget's layout, which is why
        // layout() finds it on the next line.
        new QVBoxLayout(this);
        layout()->addWidget(new QPushButton(QStringLiteral("确定"), this));
        resize(300, 200);
    }
};

using ScreenFit = FormTest;

} // namespace

// A layout, fixed places and a main window each have to be made to scroll in their own way, so
// each has its case. All of them must end inside the screen with their controls in reach.
TEST_F(ScreenFit, AWindowLargerThanTheScreenShrinksToItAndScrolls)
{
    const struct
    {
        const char *name;
        std::function<QWidget *()> show;
    } cases[] = {
        {"laid out", [] { return Forms::show<Tall>(); }},
        {"placed", [] { return Forms::show<Placed>(); }},
        {"main window", [] { return Forms::show<Menu>(); }},
    };
    for (const auto &c : cases) {
        QWidget *window = c.show();
        settle();
        const QRect screen = area(window);
        EXPECT_TRUE(screen.contains(outer(window))) << c.name;
        EXPECT_LE(window->height(), screen.height()) << c.name;
        // The scroll area has taken the place of the central widget. If it went around the whole
        // window, the menu bar would scroll away with the content.
        if (auto *main = qobject_cast<QMainWindow *>(window)) {
            EXPECT_EQ(main->centralWidget(), scrollOf(window)) << "the menu bar stays on top";
        }
        expectReachable(window, c.name);
        // dynamic_cast goes by the C++ type. qobject_cast would need the Q_OBJECT macro, which the
        // windows made here do not have.
        if (auto *placed = dynamic_cast<Placed *>(window)) {
            EXPECT_TRUE(placed->hiddenOne->isHidden()) << "a hidden control stays hidden";
        }
        window->hide();
        window->show(); // shown again: fitted once
        settle();
        // The search goes through all levels here, unlike scrollOf(). Fitting the window a second
        // time would put one scroll area inside another, and the count would be 2.
        EXPECT_EQ(window->findChildren<QScrollArea *>().size(), 1) << c.name;
        Forms::destroyAll();
        settle();
    }
}

// The place is set before the window is shown, so centring it or moving it while fitting would be
// seen in its position.
TEST_F(ScreenFit, AWindowThatFitsKeepsItsSizeAndPlace)
{
    QWidget *window = Forms::get<Small>();
    window->move(120, 140);
    window->show();
    settle();
    EXPECT_EQ(window->size(), QSize(300, 200));
    EXPECT_EQ(window->pos(), QPoint(120, 140));
    EXPECT_EQ(scrollOf(window), nullptr);
}

// Where the office has buildings and terms the occupancy page is longer than a laptop's screen
// and scrolls; the month page beside it fits, every table of it in sight.
TEST_F(SmallScreen, TheReportsMonthPageShowsEveryTableBesideALongOccupancyPage)
{
    // Two buildings in a new table, expected to get the numbers 1 and 2, on which the next
    // statement relies.
    db.exec(QStringLiteral("insert into 楼栋 (楼栋名称) values ('甲楼'), ('乙楼')"));
    // The remainder is taken first, so odd room numbers go to building 2 and even ones to building
    // 1: 101 gives 2, 102 gives 1. Both buildings have rooms to report.
    db.exec(QStringLiteral("update 房间信息 set 楼栋标识 = 1 + 房间编号 % 2"));
    ASSERT_TRUE(Fees::addTerm(QStringLiteral("第一学期"), QDate(2026, 9, 1), QDate(2027, 1, 20)));
    auto *window = Forms::get<FrmOccupancy>();
    window->show();
    settle();
    // These two frames are what makes the page long. If either stayed hidden, the rest of the test
    // would be about a shorter page.
    ASSERT_TRUE(window->FrameBuildings->isVisible());
    ASSERT_TRUE(window->FrameFees->isVisible());
    EXPECT_TRUE(area(window).contains(outer(window)));
    expectReachable(window, "FrmOccupancy");
    // Page 1 is the month page, page 0 the occupancy page.
    window->TabPages->setCurrentIndex(1);
    settle();
    EXPECT_TRUE(area(window).contains(outer(window)));
    // The type is written out because the pointers are of different classes, from which the
    // compiler could not deduce a common one. The first and last frames stand for the whole column
    // of tables between them.
    for (QWidget *control : std::initializer_list<QWidget *>{
             window->DtpMonth, window->BtnMonth, window->BtnReturn, window->MonthFrames.first(),
             window->MonthFrames.last()}) {
        const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
        EXPECT_TRUE(window->rect().contains(place))
            << control->objectName().toStdString() << " at " << place.y() << "+" << place.height()
            << " of " << window->height();
    }
    // Being inside the window is not enough: a table could have been squeezed to make it fit, so
    // its height is held to its minimum.
    for (QTreeView *list : window->MonthLists)
        EXPECT_GE(list->height(), list->minimumHeight()) << list->objectName().toStdString();
    // Back on the occupancy page, all of it is reached again.
    window->TabPages->setCurrentIndex(0);
    // Changing the page changes what has to be scrolled, so the layout must be done before places
    // are measured again.
    settle();
    expectReachable(window, "FrmOccupancy");
}
