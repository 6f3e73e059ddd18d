#include "ApplicationSetup.h"

#include "ComboAccessibility.h"
#include "MessageBox.h"
#include "PicturePixels.h"
#include "ScreenFit.h"
#include "WindowAccessibility.h"
#include "data/base/Text.h"
#include "data/engine/LockWait.h"
#include "data/store/DBCtrl.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QPixmap>
#include <QTimer>
#include <QTranslator>

extern const unsigned char firstWindowFace[];
extern const std::size_t firstWindowFaceSize;

static void loadPictures()
{
    // The pictures are compiled into the window library, which is static: name them so that
    // the linker keeps them.
    Q_INIT_RESOURCE(resources);
}

namespace {

// Each click or key press is a new user action: it may wait once more for a database that
// another program holds.
class ActionStarts : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Shortcut:
            LockWait::beginAction();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The menu entry's icon, in each of its sizes, compiled in: looking the theme's files up and
// decoding eight PNGs at each start would cost more than the login window's own drawing.
QIcon programIcon()
{
    QIcon icon;
    for (int i = 0; i < Pictures::iconSizeCount; ++i)
        icon.addPixmap(QPixmap::fromImage(imageOf(Pictures::iconSizes[i])));
    return icon;
}

// The program's icon goes to the windows once the first of them is on screen: made ready for
// the window system in its eight sizes, it would hold the first window back by as much as its
// own drawing takes. A window shown before takes it then, as every window takes the
// application's icon.
class IconOnceShown : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && watched->isWindowType()) {
            qApp->removeEventFilter(this);
            deleteLater();
            QTimer::singleShot(0, qApp, [] { QApplication::setWindowIcon(programIcon()); });
        }
        return QObject::eventFilter(watched, event);
    }
};

// The login window's texts, and what is typed there, in a face of a few kilobytes made of the
// CJK serif's glyphs at build time; every other character comes from the serif itself.
const QString firstWindowFamily = QStringLiteral("Tarnwick 宋体");

const QStringList &songtiFaces()
{
    static const QStringList faces = {firstWindowFamily, QStringLiteral("Noto Serif CJK SC"),
                                      QStringLiteral("Noto Sans CJK SC")};
    return faces;
}

// Bold drawn from the regular face, which looks the same on screen and spares a window a
// second font file of several megabytes; Chinese text needs no shaping, and without it the
// font's large shaping tables are never read.
QFont lightweight(QFont font, double points, bool bold)
{
    font.setPointSizeF(points);
    font.setStyleName(QStringLiteral("Regular"));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

} // namespace

void setupApplication(QApplication &app)
{
    loadPictures();
    app.setApplicationName(programTitle);
    // Where the lists keep their column widths and sorts.
    if (app.organizationName().isEmpty())
        app.setOrganizationName(programTitle);
    app.setApplicationVersion(QStringLiteral(TARNWICK_VERSION));
    // The task bar finds the menu entry, and with it the name and icon, by this name.
    app.setDesktopFileName(QStringLiteral(TARNWICK_APP_ID));
    // Every window takes the application's icon, once the first window is up.
    app.installEventFilter(new IconOnceShown(&app));
    // Windows end the program through the window registry, once none is left on screen.
    app.setQuitOnLastWindowClosed(false);

    QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
        reinterpret_cast<const char *>(firstWindowFace), qsizetype(firstWindowFaceSize)));
    QFont::insertSubstitutions(QStringLiteral("宋体"), songtiFaces());
    QFont::insertSubstitutions(QStringLiteral("SimSun"), songtiFaces());
    // Under a non-Chinese locale fontconfig would pick Japanese shapes for Han characters.
    QFont base = app.font();
    base.setFamilies({base.family(), QStringLiteral("Noto Sans CJK SC")});
    app.setFont(base);

    useChineseRegionalSettings();
    app.installEventFilter(new ActionStarts(&app));
    app.installEventFilter(keepWindowsOnScreen(&app));
    announceComboBoxesByTheirLabel();
    announceWindowsAsWindows();
    DBCtrl::setNoticeHandler([](const Outcome &outcome) {
        msgBox(outcome.text, MsgButtons::Ok, MsgIcon::None, QString(), outcome.details());
    });

    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
}

QFont songtiFace(double points)
{
    QFont font;
    font.setFamilies(songtiFaces());
    return lightweight(font, points, false);
}

QFont songti(double points, bool bold)
{
    return lightweight(QFont(QStringLiteral("宋体")), points, bold);
}
