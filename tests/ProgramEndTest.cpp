// The real program, started as a user starts it on an X screen (run under Xvfb by ctest): the
// About window closed by the window system's request, at once and later, ends the program.

#include "support/FormTest.h"

#include "forms/Form1.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// What xdotool prints, and whether it ended well.
QString xdotool(const QStringList &arguments, bool *ok = nullptr)
{
    QProcess run;
    run.start(QStringLiteral("xdotool"), arguments);
    // The exit code means something only once the process has finished, so a timeout counts as a
    // failure first.
    const bool done = run.waitForFinished(10000) && run.exitCode() == 0;
    if (ok)
        *ok = done;
    return QString::fromUtf8(run.readAllStandardOutput()).trimmed();
}

// The visible window of that title, waited for; 0 when none came.
quint32 windowTitled(const QString &pattern, int waitMs = 10000)
{
    // Polls every 50 ms, because the window belongs to another process and gives this one no
    // signal when it appears.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < waitMs) {
        const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--name"), pattern});
        // xdotool prints one window id per line; the first is taken when several titles match.
        if (!found.isEmpty())
            return found.section(QLatin1Char('\n'), 0, 0).toUInt();
        QThread::msleep(50);
    }
    return 0;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    // The 0 asks the server to create the atom if nobody has used the name yet. The reply is
    // allocated by xcb and has to be freed by the caller; free accepts null.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return value;
}

// What a window manager sends when the title bar's close button is clicked.
bool requestClose(quint32 window)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, so the failure shows only here and the
    // object still has to be released.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    xcb_client_message_event_t event;
    // The server takes a fixed 32 bytes, so the data words not set below have to be zero and not
    // leftovers from the stack.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(connection, "WM_PROTOCOLS");
    event.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the event goes to the client that created the window. The checked
    // call waits for the server's answer, so the request has been handled before the connection
    // closes.
    xcb_generic_error_t *error = xcb_request_check(
        connection, xcb_send_event_checked(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                           reinterpret_cast<const char *>(&event)));
    const bool sent = error == nullptr;
    std::free(error);
    xcb_disconnect(connection);
    return sent;
}

class RealProgram : public FormTest
{
protected:
    // The account the test logs in with, and its role.
    RealProgram()
        : FormTest({QStringLiteral("insert into \"Users\" values ('admin', 'admin')"),
                    QStringLiteral("insert into 用户角色 values ('admin', '管理员')")})
    {
    }
};

} // namespace

TEST_F(RealProgram, TheAboutWindowClosedAtOnceOrLaterEndsTheProgram)
{
    // The menu position measured below and the window searches both depend on real X windows.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
        << "run this test on the X screen its ctest entry starts";
    // Where the menu 帮助 is: the program lays its main menu out as this one.
    QPoint help;
    {
        // Shown in this process only to measure the menu, then destroyed before the program
        // starts, so the title searches find the program's windows and not this one.
        Form1 *menu = Forms::show<Form1>();
        settle();
        help = menu->menuBar()->actionGeometry(menu->help->menuAction()).center();
        Forms::destroyAll();
        settle();
    }
    // The delays run from the moment the window is found. Repeated values repeat the whole run,
    // since the outcome may depend on timing.
    for (const int afterMs : {0, 0, 100, 300, 300, 300, 1000}) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TARNWICK_PROGRAM), {QStringLiteral("--database"), db.path()});
        ASSERT_TRUE(program.waitForStarted());
        const quint32 login = windowTitled(QStringLiteral("^Tarnwick$"));
        ASSERT_NE(login, 0u);
        // A window can be visible before it is ready for keys, hence the pause here and after the
        // later windows.
        QThread::msleep(200);
        const QString id = QString::number(login);
        xdotool({QStringLiteral("type"), QStringLiteral("--window"), id, QStringLiteral("admin")});
        xdotool({QStringLiteral("key"), QStringLiteral("--window"), id, QStringLiteral("Tab")});
        xdotool({QStringLiteral("type"), QStringLiteral("--window"), id, QStringLiteral("admin")});
        xdotool({QStringLiteral("key"), QStringLiteral("--window"), id, QStringLiteral("Return")});
        const quint32 menu = windowTitled(QStringLiteral("^宿舍管理$"));
        ASSERT_NE(menu, 0u) << "logged in";
        QThread::msleep(200);
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(menu),
                 QString::number(help.x()), QString::number(help.y()), QStringLiteral("click"),
                 QStringLiteral("1")});
        QThread::msleep(300);
        // Sent without a window id, the keys go to whatever has the focus, here the open menu:
        // Down picks an entry and Return triggers it.
        xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")});
        const quint32 about = windowTitled(QStringLiteral("^关于"));
        ASSERT_NE(about, 0u) << "帮助 → 关于Tarnwick";
        QThread::msleep(afterMs);
        ASSERT_TRUE(requestClose(about));
        // An EXPECT and not an ASSERT, so that a program still running is killed below before the
        // next round looks for windows of the same titles.
        EXPECT_TRUE(program.waitForFinished(5000))
            << "closed " << afterMs << " ms after it appeared";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }
}
