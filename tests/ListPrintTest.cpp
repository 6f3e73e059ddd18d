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
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// The text of a PDF as pdftotext reads it, and its number of pages.
QString pdfText(const ReportDocument &document, int *pages = nullptr)
{
    // The PDF lives in a directory that is removed on return, so the tools must have finished with
    // it by then.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    const Outcome written = document.writePdf(path);
    EXPECT_TRUE(written) << written.text.toStdString();
    // The page count costs a run of pdfinfo and is made only on request. If the pattern does not
    // match, toInt() on the empty capture gives 0, which the caller's check would show.
    if (pages)
        *pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                     .match(outputOf(QStringLiteral("pdfinfo"), {path}))
                     .captured(1)
                     .toInt();
    // The layout option keeps the words of a line together, and the dash sends the text to
    // standard output.
    return outputOf(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

QAction *actionOf(QWidget *list, const char *name)
{
    // Searches the actions attached to the list itself, by object name. A missing one is recorded
    // as a failure here and returned as null, so callers test the pointer before using it.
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

// Checks the action's wording and shortcut, then the document built from the list, and last the
// way from the shortcut to the preview.
TEST_F(Printing, TheStudentListPrintsAsShownWithWhatItLists)
{
    FrmMain *window = Forms::show<FrmMain>();
    QAction *print = actionOf(window->LstStuInfo, "printList");
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->text(), QStringLiteral("打印(&P)..."));
    EXPECT_EQ(print->shortcut(), QKeySequence(QKeySequence::Print));

    choose(window->CbxList, QStringLiteral("101"));
    // The second text describes the selection. In the print it is followed by the number of
    // records, two for room 101.
    const ReportDocument printed = ListPrint::document(
        window->LstStuInfo, {QStringLiteral("学生名单"), QStringLiteral("房间 101 的学生")});
    int pages = 0;
    const QString text = pdfText(printed, &pages);
    EXPECT_EQ(pages, 1);
    for (const char *expected : {"学生名单", "打印时间", "房间 101 的学生,共 2 条记录", "学号",
                                 "入住时间", "张三", "李四", "计算机2301班", "第 1 页,共 1 页"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
    // She lives in another room, so her name would show that the filter had been passed over.
    EXPECT_FALSE(text.contains(QStringLiteral("王芳"))) << "only the students shown";

    // Ctrl+P in the window opens the preview of what the list shows.
    int previewed = 0;
    inDialog<QWidget>([&] { pressKey(window, Qt::Key_P, Qt::ControlModifier); },
                      [&](QWidget *dialog) {
                          EXPECT_EQ(dialog->windowTitle(), QStringLiteral("打印预览 - 学生名单"));
                          auto *preview = dialog->findChild<QPrintPreviewWidget *>();
                          // A fatal check inside the lambda leaves the lambda and not the test.
                          // The count then stays 0 and the check after the dialog fails as well.
                          ASSERT_NE(preview, nullptr);
                          // The pages are painted anew before they are counted, so the count does
                          // not depend on whether the preview has been drawn yet.
                          preview->updatePreview();
                          previewed = preview->pageCount();
                      });
    EXPECT_EQ(previewed, 1);
}

// Printed to a file from the print dialog, a list is a PDF named after what it holds, for its
// owner's eyes only, in one Chinese face beside the Latin one.
TEST_F(Printing, APrintedListIsAPdfOfItsOwnTitleInOneChineseFaceForItsOwnerOnly)
{
    FrmMain *window = Forms::show<FrmMain>();
    const ReportDocument printed =
        ListPrint::document(window->LstStuInfo, {QStringLiteral("学生名单"), QString()});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("打印.pdf"));
    {
        // The block ends the printer's life before the file is examined, so the PDF has been
        // finished and closed by then.
        QPrinter printer(QPrinter::HighResolution);
        ReportDocument::setUpPrinter(&printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        ASSERT_TRUE(printed.print(&printer));
    }
    // The word struct is needed because a function of the same name hides the type; the empty
    // braces set the fields to zero.
    struct stat status
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    // The mask drops the file type bits and leaves the permissions: reading and writing for the
    // owner, nothing for group and others.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const QString info = outputOf(QStringLiteral("pdfinfo"), {path});
    // The title comes from the PDF's own metadata, and the line end in the pattern makes sure
    // nothing follows it.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+学生名单\\n"))))
        << info.toStdString();
    // pdffonts lists the fonts the file uses. One Chinese and one Latin face are expected, and a
    // Noto face would mean that some characters had fallen back to another font.
    const QString fonts = outputOf(QStringLiteral("pdffonts"), {path});
    EXPECT_TRUE(fonts.contains(QStringLiteral("DroidSansFallback"))) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral("DejaVuSans"))) << fonts.toStdString();
    EXPECT_FALSE(fonts.contains(QStringLiteral("Noto"))) << fonts.toStdString();
}

TEST_F(Printing, TheRoomManagerPrintsItsRoomsAndTheStudentsOfTheSelectedRoom)
{
    FrmRoom *window = Forms::show<FrmRoom>();
    // The room list carries two separate actions, one for the rooms themselves and one for the
    // students of the selected room.
    ASSERT_NE(actionOf(window->LstRoom, "printList"), nullptr);
    QAction *roster = actionOf(window->LstRoom, "printRoster");
    ASSERT_NE(roster, nullptr);
    EXPECT_EQ(roster->text(), QStringLiteral("打印本房间的学生名单(&L)..."));

    // The roster is made for the selected row, so the selection has to come first.
    clickRow(window->LstRoom, 0); // room 101
    // The result is optional and must be tested before it is dereferenced below.
    const std::optional<ReportDocument> printed = window->roster();
    ASSERT_TRUE(printed.has_value());
    const QString text = pdfText(*printed);
    // The heading line joins the room's type, sex and limit with the number of students living
    // there: 4 places, 2 taken.
    for (const char *expected :
         {"房间 101 的学生名单", "房间类型:四人间,使用性别:男,限住人数:4,住有 2 人", "张三", "李四",
          "13800138000"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("王芳")));
    EXPECT_TRUE(boxes.boxes.isEmpty());
}
