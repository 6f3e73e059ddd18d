// The entry of the module tarnwick-cards: the door cards' pages for the tool, painted without
// a screen. Beside the painter, as it is GUI code; the tool loads it (tools/CardsModule.h).

#include "CardsModule.h"
#include "DoorCardPages.h"

#include <QGuiApplication>

#include <optional>

namespace {

// Qt's note that a screenless application has no runtime directory says nothing to the user.
QtMessageHandler earlierHandler = nullptr;
void quietAboutRuntimeDirectory(QtMsgType type, const QMessageLogContext &context,
                                const QString &message)
{
    if (!message.startsWith(QLatin1String("QStandardPaths:")) && earlierHandler)
        earlierHandler(type, context, message);
}

Outcome writePdf(const QList<DoorCards::Card> &cards, const QString &path, const QString &title)
{
    // Fonts and the painter need a GUI application, which the tool has not: one for the
    // writing, offscreen, as a PDF needs no display and the tool runs where there is none.
    std::optional<QGuiApplication> app;
    if (!QGuiApplication::instance()) {
        static int argc = 3;
        static char name[] = "tarnwick-db", option[] = "-platform", platform[] = "offscreen";
        static char *argv[] = {name, option, platform, nullptr};
        earlierHandler = qInstallMessageHandler(quietAboutRuntimeDirectory);
        app.emplace(argc, argv);
        qInstallMessageHandler(earlierHandler);
    }
    return DoorCardPages::writePdf(cards, path, title);
}

const CardsModule::Table table = {{TARNWICK_VERSION}, &writePdf};

} // namespace

extern "C" Q_DECL_EXPORT const Modules::Header *tarnwickModule()
{
    return &table.header;
}
