#include "ApplicationSetup.h"

#include "MessageBox.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

static void loadPictures()
{
    // The pictures are compiled into the core library, which is static: name them so that
    // the linker keeps them.
    Q_INIT_RESOURCE(resources);
}

void setupApplication(QApplication &app)
{
    loadPictures();
    app.setApplicationName(programTitle);
    // Where the lists keep their column widths and sorts.
    if (app.organizationName().isEmpty())
        app.setOrganizationName(programTitle);
    app.setApplicationVersion(QStringLiteral(TARNWICK_VERSION));
    app.setWindowIcon(QIcon(QStringLiteral(":/icon-256.png")));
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

    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
}
