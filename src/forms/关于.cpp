/*
 * Builds the About window once, in the constructor: coloured labels and one line at fixed places.
 * Positions and sizes are given in twips and converted on the way, so new ones must be in that
 * unit too. Each show event then centres the finished window.
 */
#include "关于.h"

#include "common/ApplicationSetup.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>

namespace {

QLabel *label(QWidget *parent, const char *name, const QString &text, double points,
              const QColor &colour, int left, int top, int width, int height)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(songti(points));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    l->setAttribute(Qt::WA_TranslucentBackground);
    placeTwips(l, left, top, width, height);
    return l;
}

} // namespace

关于::关于()
{
    setObjectName(QStringLiteral("关于"));
    setWindowTitle(QStringLiteral("关于..."));
    setNoMaximizeFrame(this);
    setLightBlueBackground(this);

    const QColor navy(0, 0, 128);
    Label1 = label(this, "Label1", QStringLiteral("Tarnwick"), 21.75, QColor(0, 128, 0), 1320, 360,
                   3495, 615);
    // The version is read once, here, so it must be set on the application before this window is
    // made.
    Label2 =
        label(this, "Label2", QStringLiteral("版本 %1").arg(QCoreApplication::applicationVersion()),
              12, navy, 4080, 1200, 1695, 375);
    Label3 = label(this, "Label3", QStringLiteral("学生宿舍管理系统"), 14.25, navy, 840, 1800, 4815,
                   495);
    Label4 = label(this, "Label4", QStringLiteral("房间类型 · 房间 · 学生"), 10.5, navy, 3480, 2640,
                   3255, 255);
    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    // The line is two pixels thick and starts one pixel higher, to straddle 3600 twips. Its width
    // is the difference of two converted positions, which puts the right edge at twips(5640).
    Line1->setGeometry(twips(480), twips(3600) - 1, twips(5640) - twips(480), 2);
    Label7 = label(this, "Label7", QStringLiteral("住得安心,管得省心。"), 15, navy, 1200, 3840,
                   4695, 495);

    sizeWindowTwips(this, 6870, 5865);
}

void 关于::showEvent(QShowEvent *event)
{
    Form<QWidget>::showEvent(event);
    centreOnScreen(this);
}
