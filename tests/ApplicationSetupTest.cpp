#include "support/FormTest.h"

#include "forms/Form1.h"
#include "forms/FrmMain.h"
#include "forms/frmLogin.h"
#include "forms/关于.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QWindow>

namespace {

using ProgramIdentity = FormTest;

QImage picture(const QIcon &icon, int size)
{
    return icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST_F(ProgramIdentity, TheTaskBarKnowsTheProgramByItsMenuEntry)
{
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral(TARNWICK_APP_ID));
}

TEST_F(ProgramIdentity, EveryWindowShowsTheProgramsIconInEverySize)
{
    const QIcon icon = QGuiApplication::windowIcon();
    for (const QSize size : {QSize(64, 64), QSize(256, 256)})
        EXPECT_TRUE(icon.availableSizes().contains(size)) << size.width();
    const QList<QWidget *> windows = {Forms::show<frmLogin>(), Forms::show<Form1>(),
                                      Forms::show<关于>(), Forms::show<FrmMain>()};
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
