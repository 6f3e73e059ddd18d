// Door cards on paper: six to an A4 page, each card with its building and room, type and
// every bed, the text in the PDF as it reads; a file that cannot be written is told.

#include "support/FormTest.h"
#include "support/ToolRun.h"

#include "common/DoorCardPages.h"
#include "data/dormitory/DoorCards.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Prints door cards to real PDF files in a temporary folder and reads them back with the outside
// tools pdfinfo and pdftotext, so page count, paper size and text are judged from the finished
// file. The fixture seeds the rooms and gives student 1 a 学籍号, which the card must show beside the
// 学号.
class DoorCardPrint : public FormTest
{
protected:
    DoorCardPrint()
        : FormTest(buildingsSeed() +
                   QStringList{QStringLiteral("insert into 学生学籍号 values (1, '202400000001')")})
    {
    }
    QTemporaryDir out;
};

// Gives -1 when pdfinfo prints no page count, so an unreadable file fails the comparison instead
// of passing as some number of pages.
int pagesOf(const QString &path)
{
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(outputOf(QStringLiteral("pdfinfo"), {path}));
    return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

} // namespace

TEST_F(DoorCardPrint, SixCardsToAnA4PageEachWithItsBeds)
{
    const Fallible<QList<DoorCards::Card>> cards = DoorCards::cards({});
    ASSERT_TRUE(cards);
    ASSERT_EQ(cards->size(), 6);
    const QString path = out.filePath(QStringLiteral("门牌.pdf"));
    ASSERT_TRUE(DoorCardPages::writePdf(*cards, path, QStringLiteral("门牌")));
    const QString info = outputOf(QStringLiteral("pdfinfo"), {path});
    // A4 is 595.28 x 841.89 points; the pattern takes it rounded (842) or with decimals (841.89).
    EXPECT_TRUE(info.contains(QRegularExpression(
        QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))))
        << info.toStdString();
    EXPECT_EQ(pagesOf(path), 1);
    // The "-" sends the text to standard output, where outputOf can collect it.
    const QString text = outputOf(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    for (const QString &expected :
         {QStringLiteral("1号楼 101室"), QStringLiteral("四人间"), QStringLiteral("1号床"),
          QStringLiteral("张三"), QStringLiteral("计算机2301班"),
          QStringLiteral("学号 1 / 学籍号 202400000001"), QStringLiteral("空"),
          QStringLiteral("2号楼 101室"), QStringLiteral("301室"), QStringLiteral("赵六"),
          QStringLiteral("学苑楼 101室"), QStringLiteral("6号床")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("未分楼栋"))) << "a room of none names no building";

    // Seven cards take two pages; none, one empty page.
    QList<DoorCards::Card> seven = *cards;
    // One card past a full page: 6 fit on the first, the seventh opens the second.
    seven.append(cards->first());
    const QString more = out.filePath(QStringLiteral("七.pdf"));
    ASSERT_TRUE(DoorCardPages::writePdf(seven, more, QStringLiteral("门牌")));
    EXPECT_EQ(pagesOf(more), 2);
    EXPECT_EQ(DoorCardPages::pageCount(7), 2);
    EXPECT_EQ(DoorCardPages::pageCount(0), 1);
}

TEST_F(DoorCardPrint, AFileThatCannotBeWrittenIsToldAndLeavesNothing)
{
    // The folder 无 is never created, so the file cannot be opened for writing.
    const QString path = out.filePath(QStringLiteral("无/门牌.pdf"));
    const Outcome written = DoorCardPages::writePdf({}, path, QStringLiteral("门牌"));
    EXPECT_FALSE(written);
    EXPECT_TRUE(written.text.contains(path)) << written.text.toStdString();
    // Neither the missing folder nor a partial file may appear.
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}
