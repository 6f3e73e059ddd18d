#include "ApplicationSetup.h"

#include "MessageBox.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

void setupApplication(QApplication &app)
{
    app.setApplicationName(programTitle);
    app.setApplicationDisplayName(QString());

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
