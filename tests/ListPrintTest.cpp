// Printing the lists: the student list as shown, the room list, and a room's students.

#include "support/FormTest.h"
#include "support/ToolRun.h"

#include "common/ListPrint.h"
#include "common/ReportView.h"
#include "forms/FrmMain.h"
#include "forms/FrmRoom.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The text of a PDF as pdftotext reads it, and its number of pages.
QString pdfText(const ReportDocument &document, int *pages = nullptr)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    const Outcome written = document.writePdf(path);
    EXPECT_TRUE(written) << written.text.toStdString();
    if (pages)
        *pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                     .match(outputOf(QStringLiteral("pdfinfo"), {path}))
                     .captured(1)
                     .toInt();
    return outputOf(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

QAction *actionOf(QWidget *list, const char *name)
{
    for (QAction *action : list->actions()) {
        if (action->objectName() == QLatin1String(name))
            return action;
    }
    ADD_FAILURE() << "no action " << name;
    return nullptr;
}

class Printing : public FormTest
{
protected:
    Printing() : FormTest(standardSeed()) {}
};

} // namespace

TEST_F(Printing, TheStudentListPrintsAsShownWithWhatItLists)
{
    FrmMain *window = Forms::show<FrmMain>();
    QAction *print = actionOf(window->LstStuInfo, "printList");
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->text(), QStringLiteral("打印(&P)..."));
    EXPECT_EQ(print->shortcut(), QKeySequence(QKeySequence::Print));

    choose(window->CbxList, QStringLiteral("101"));
    const ReportDocument printed = ListPrint::document(
        window->LstStuInfo, {QStringLiteral("学生名单"), QStringLiteral("房间 101 的学生")});
    int pages = 0;
    const QString text = pdfText(printed, &pages);
    EXPECT_EQ(pages, 1);
    for (const char *expected : {"学生名单", "打印时间", "房间 101 的学生,共 2 条记录", "学号",
                                 "入住时间", "张三", "李四", "计算机2301班", "第 1 页,共 1 页"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("王芳"))) << "only the students shown";

    // Ctrl+P in the window opens the preview of what the list shows.
    int previewed = 0;
    inDialog<QWidget>([&] { pressKey(window, Qt::Key_P, Qt::ControlModifier); },
                      [&](QWidget *dialog) {
                          EXPECT_EQ(dialog->windowTitle(), QStringLiteral("打印预览 - 学生名单"));
                          auto *preview = dialog->findChild<QPrintPreviewWidget *>();
                          ASSERT_NE(preview, nullptr);
                          preview->updatePreview();
                          previewed = preview->pageCount();
                      });
    EXPECT_EQ(previewed, 1);
}

TEST_F(Printing, TheRoomManagerPrintsItsRoomsAndTheStudentsOfTheSelectedRoom)
{
    FrmRoom *window = Forms::show<FrmRoom>();
    ASSERT_NE(actionOf(window->LstRoom, "printList"), nullptr);
    QAction *roster = actionOf(window->LstRoom, "printRoster");
    ASSERT_NE(roster, nullptr);
    EXPECT_EQ(roster->text(), QStringLiteral("打印本房间的学生名单(&L)..."));

    clickRow(window->LstRoom, 0); // room 101
    const std::optional<ReportDocument> printed = window->roster();
    ASSERT_TRUE(printed.has_value());
    const QString text = pdfText(*printed);
    for (const char *expected :
         {"房间 101 的学生名单", "房间类型:四人间,使用性别:男,限住人数:4,住有 2 人", "张三", "李四",
          "13800138000"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("王芳")));
    EXPECT_TRUE(boxes.boxes.isEmpty());
}
