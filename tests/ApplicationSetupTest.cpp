#include "support/FormTest.h"

#include "forms/Form1.h"
#include "forms/FrmMain.h"
#include "forms/frmLogin.h"
#include "forms/关于.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QWindow>

namespace {

using ProgramIdentity = FormTest;

QImage picture(const QIcon &icon, int size)
{
    // Images of different formats never compare equal, so both sides are brought to one format
    // first.
    return icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// A task bar matches the running program to the menu entry of the name it gives, and shows
// that entry's name and icon: the entry that the package installs must carry that name.
TEST_F(ProgramIdentity, TheTaskBarFindsTheMenuEntryThatIsInstalled)
{
    const QString name = QGuiApplication::desktopFileName();
    QFile entry(QStringLiteral(TEST_DATA_DIR "/../../packaging/") + name +
                QStringLiteral(".desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << entry.fileName().toStdString();
    const QString text = QString::fromUtf8(entry.readAll());
    // The newlines on both sides make this match a whole line, so a longer icon name does not
    // pass.
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=") + name + QLatin1Char('\n')));
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=tarnwick\n")));
}

// The icon comes once the first window is on screen.
TEST_F(ProgramIdentity, EveryWindowShowsTheProgramsIconInEverySize)
{
    const QList<QWidget *> windows = {Forms::show<frmLogin>(), Forms::show<Form1>(),
                                      Forms::show<关于>(), Forms::show<FrmMain>()};
    settle();
    const QIcon icon = QGuiApplication::windowIcon();
    for (const QSize size : {QSize(64, 64), QSize(256, 256)})
        EXPECT_TRUE(icon.availableSizes().contains(size)) << size.width();
    for (QWidget *window : windows) {
        SCOPED_TRACE(window->objectName().toStdString());
        ASSERT_NE(window->windowHandle(), nullptr);
        for (const int size : {16, 32, 64, 256}) {
            const QImage shown = picture(window->windowHandle()->icon(), size);
            EXPECT_FALSE(shown.isNull()) << size;
            EXPECT_EQ(shown, picture(icon, size)) << size;
        }
    }
}
