#include "FormTest.h"

#include "common/mdlCommon.h"

#include <QTest>

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QStringList openWindows()
{
    QStringList names;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !window->objectName().isEmpty())
            names.append(window->objectName());
    }
    names.sort();
    return names;
}

FormTest::FormTest(const QStringList &seed) : db(seed)
{
    m_previousEnd = setProgramEndHandler([this](ProgramEnd how) {
        ends.append({how, int(boxes.boxes.size())});
    });
}

FormTest::~FormTest()
{
    Forms::destroyAll();
    settle();
    setProgramEndHandler(m_previousEnd);
    gUserName.clear();
    gPassword.clear();
}
