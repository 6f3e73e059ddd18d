#include "ApplicationSetup.h"

#include "ComboAccessibility.h"
#include "MessageBox.h"
#include "ScreenFit.h"
#include "data/DBCtrl.h"
#include "data/LockWait.h"
#include "data/Text.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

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
    // The installed icon theme's picture, as the menu shows it; the compiled-in one where the
    // program runs uninstalled. Every window takes the application's icon.
    QIcon compiledIn;
    compiledIn.addFile(QStringLiteral(":/icon.png"));
    compiledIn.addFile(QStringLiteral(":/icon-256.png"));
    app.setWindowIcon(QIcon::fromTheme(QStringLiteral(TARNWICK_APP_ID), compiledIn));
    // Windows end the program through the window registry, once none is left on screen.
    app.setQuitOnLastWindowClosed(false);

    const QStringList serif = {QStringLiteral("Noto Serif CJK SC"),
                               QStringLiteral("Noto Sans CJK SC")};
    QFont::insertSubstitutions(QStringLiteral("宋体"), serif);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), serif);
    // Under a non-Chinese locale fontconfig would pick Japanese shapes for Han characters.
    QFont base = app.font();
    base.setFamilies({base.family(), QStringLiteral("Noto Sans CJK SC")});
    app.setFont(base);

    useChineseRegionalSettings();
    app.installEventFilter(new ActionStarts(&app));
    app.installEventFilter(keepWindowsOnScreen(&app));
    announceComboBoxesByTheirLabel();
    DBCtrl::setNoticeHandler([](DBCtrl::Notice, const QString &text, const QString &details) {
        msgBox(text, MsgButtons::Ok, MsgIcon::None, QString(), details);
    });

    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
}

QFont songti(double points, bool bold)
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}
