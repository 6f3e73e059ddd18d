// The fees' windows, driven as a user does: the terms and prices, a term's charges previewed
// and made, payments with their receipts, refunds and corrections, the balances in the lists,
// who owes, the report's totals, and what a clerk is offered.

#include "support/AsClerk.h"
#include "support/FormTest.h"

#include "common/ListExport.h"
#include "common/ReportDocument.h"
#include "common/ReportView.h"
#include "data/base/Clock.h"
#include "data/dormitory/Fees.h"
#include "data/dormitory/RecordOperations.h"
#include "forms/Form1.h"
#include "forms/FrmChargeTerm.h"
#include "forms/FrmFeeTerms.h"
#include "forms/FrmFees.h"
#include "forms/FrmMain.h"
#include "forms/FrmOccupancy.h"
#include "forms/FrmOfficeSettings.h"
#include "forms/FrmOwing.h"
#include "forms/FrmReceipt.h"
#include "forms/FrmStays.h"
#include "forms/FrmStuInfo.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>

namespace {

// The terms window and the report look this name up again as the text of a list entry, so it stays
// the exact string the term was added with.
const QString termName = QStringLiteral("2026-2027学年第一学期");
// One month into the term that termWithFees adds (2026/9/1 to 2027/1/31), so a charge of that term
// is already owed on this day.
const QDate today(2026, 10, 1);

// Each test gets a fixture of its own and starts without a term, a price or a charge. It calls
// termWithFees, and charged with the id that returns, only as far as its scenario needs.
class FeesWindows : public FormTest
{
protected:
    // The term and the fees of the seed's types: 四人间 ¥1,200, 六人间 ¥900.
    qint64 termWithFees()
    {
        // The term has to exist before the prices, because each price is stored for a room type
        // from a given term on.
        const Fallible<qint64> term =
            Fees::addTerm(termName, QDate(2026, 9, 1), QDate(2027, 1, 31));
        // EXPECT and not ASSERT, because the ASSERT macros need a function that returns void and
        // this one returns the term's id.
        EXPECT_TRUE(term);
        // The first argument is the room type's number: 1 is 四人间 and 2 is 六人间. Amounts are stored
        // in hundredths of a yuan, so 1200 becomes 120000 in the tables.
        EXPECT_TRUE(Fees::setPrice(1, *term, *Money::parse(QStringLiteral("1200"))));
        EXPECT_TRUE(Fees::setPrice(2, *term, *Money::parse(QStringLiteral("900"))));
        return *term;
    }
    // The term charged, as 生成本学期费用… would.
    void charged(qint64 term)
    {
        // Charging takes two steps: the plan works out what is to be charged, and chargeTerm
        // writes exactly that plan. A failed ASSERT here leaves this helper only, not the test
        // that called it.
        const Fallible<Fees::ChargePlan> plan = Fees::planCharges(term);
        ASSERT_TRUE(plan);
        ASSERT_TRUE(Fees::chargeTerm(*plan));
    }
    // The payments table as one string, in the order of entry: columns are parted by |, rows by a
    // space, and a missing receipt number reads NULL. Without payments the string is empty, which
    // is how a test shows that nothing was written.
    QString payments() const
    {
        return db
            .rows(QStringLiteral("select 类别, 学号, 金额, 方式, 收据号 from 住宿费收支 "
                                 "order by 收支编号"))
            .join(QLatin1Char(' '));
    }

    // Holds the program's date at today for as long as the fixture lives, so that dates and
    // balances don't depend on the day the tests run.
    Clock::SetFor on{today};
};

} // namespace

TEST_F(FeesWindows, AStudentsPaymentGivesTheNextReceiptAndTheBalanceFollows)
{
    // Charged before AsClerk begins, since only the payment is meant to be the clerk's. Student 3
    // lives in a 六人间 and so owes ¥900.
    charged(termWithFees());
    // Filled while the windows are open and compared once they have closed.
    QStringList receiptLines;
    QString owedBefore, owedAfter;
    {
        AsClerk clerk; // a clerk records payments
        // The first function opens the modal window and the second works in it while it is open.
        // The second has to close the window, or the call that opened it would not return.
        inDialog<FrmFees>(
            [] { Forms::showModal<FrmFees>(qint16(3)); },
            [&](FrmFees *fees) {
                EXPECT_TRUE(fees->LblStudent->text().contains(QStringLiteral("王芳")));
                owedBefore = fees->LblBalance->text();
                EXPECT_EQ(listed(fees->LstAccount).size(), 1);
                // One decimal is enough: 300.5 is read as ¥300.50 and stored as 30050.
                fees->TxtAmount->setText(QStringLiteral("300.5"));
                choose(fees->CbxHow, QStringLiteral("微信/支付宝"));
                // The receipt opens from within the click, so the dialogs nest, and click returns
                // only after the receipt is closed. The balance read next is therefore the one
                // after the payment.
                inDialog<FrmReceipt>([&] { fees->BtnPay->click(); },
                                     [&](FrmReceipt *receipt) {
                                         receiptLines.append(receipt->LblReceipt->text());
                                         receipt->close();
                                     });
                owedAfter = fees->LblBalance->text();
                EXPECT_EQ(listed(fees->LstAccount).size(), 2);
                EXPECT_TRUE(fees->TxtAmount->text().isEmpty());
                fees->close();
            });
    }
    // A good payment raises no message box; the receipt is the only answer the clerk gets.
    EXPECT_EQ(boxes.texts(), QStringList());
    EXPECT_EQ(owedBefore, QStringLiteral("应缴 ¥900.00,已缴 ¥0.00,欠费 ¥900.00(自 2026/9/1 起)"));
    // 900.00 less 300.50 leaves 599.50, and the debt still counts from the term's first day.
    EXPECT_EQ(owedAfter, QStringLiteral("应缴 ¥900.00,已缴 ¥300.50,欠费 ¥599.50(自 2026/9/1 起)"));
    ASSERT_EQ(receiptLines.size(), 1);
    // The receipt pads its number to eight digits, while the table holds plain 1, and it gives the
    // amount both in figures and in Chinese capitals.
    for (const char *shown : {"00000001", "王芳", "¥300.50", "叁佰元伍角整", "微信/支付宝", "小王"})
        EXPECT_TRUE(receiptLines.first().contains(QString::fromUtf8(shown))) << shown;
    EXPECT_EQ(payments(), QStringLiteral("缴费|3|30050|微信/支付宝|1"));
}

TEST_F(FeesWindows, TheStudentAndTheReceiptNameTheRoomByItsBuilding)
{
    // The only building in the table, which is why the subquery below can pick its id without a
    // condition.
    db.exec(QStringLiteral("insert into 楼栋 (楼栋名称) values ('3号楼')"));
    db.exec(QStringLiteral("update 房间信息 set 楼栋标识 = (select 楼栋标识 from 楼栋) where "
                           "房间编号 = 101"));
    // A stay keeps the building's name as text of its own, so assigning the room to a building in
    // 房间信息 does not change the stays already recorded.
    db.exec(QStringLiteral("update 住宿记录 set 楼栋名称 = '3号楼' where 房间编号 = 101"));
    // Only the term and its prices: the charges are made through the window below.
    termWithFees();
    QStringList previewed;
    inDialog<FrmChargeTerm>([] { Forms::showModal<FrmChargeTerm>(); },
                            [&](FrmChargeTerm *window) {
                                // The building column is hidden while there are no buildings. If
                                // it were still hidden here, previewed would stay empty and the
                                // comparison below would fail.
                                if (!window->LstCharges->isColumnHidden(3))
                                    previewed = cells(window->LstCharges, 3);
                                window->BtnCharge->click();
                                window->close();
                            });
    // Students 1 and 2 live in room 101, which is now in the building. Student 3's room is in
    // none, so its cell is empty.
    EXPECT_EQ(previewed, (QStringList{"3号楼", "3号楼", ""})) << "the charges' building";
    QString student, charge, receipt;
    inDialog<FrmFees>([] { Forms::showModal<FrmFees>(qint16(2)); },
                      [&](FrmFees *fees) {
                          student = fees->LblStudent->text();
                          // value(0) gives an empty string for an empty account, so a missing
                          // charge fails the check below instead of reading past the end.
                          charge = cells(fees->LstAccount, 4).value(0);
                          fees->TxtAmount->setText(QStringLiteral("100"));
                          inDialog<FrmReceipt>([&] { fees->BtnPay->click(); },
                                               [&](FrmReceipt *shown) {
                                                   receipt = shown->LblReceipt->text();
                                                   shown->close();
                                               });
                          fees->close();
                      });
    EXPECT_TRUE(student.contains(QStringLiteral("房间:3号楼 101"))) << student.toStdString();
    EXPECT_TRUE(charge.startsWith(QStringLiteral("四人间 3号楼 101 "))) << charge.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("3号楼 101"))) << receipt.toStdString();
}

TEST_F(FeesWindows, BadAmountsAreToldAndWriteNothing)
{
    charged(termWithFees());
    // What is typed and what the box must mention. Zero is told apart from a negative amount, a
    // third decimal has a message of its own, and 20000000 is over the limit of ¥10,000,000.00.
    const struct
    {
        const char *typed;
        const char *told; // a part of the box's text
    } cases[] = {
        {"-5", "金额"},  {"12.345", "两位小数"}, {"abc", "金额"}, {"20000000", "¥10,000,000.00"},
        {"0", "大于零"}, {"", "金额"},
    };
    FrmFees *fees = nullptr;
    inDialog<FrmFees>([] { Forms::showModal<FrmFees>(qint16(1)); },
                      [&](FrmFees *opened) {
                          fees = opened;
                          for (const auto &c : cases) {
                              SCOPED_TRACE(c.typed);
                              // Emptied for each case, so that the count of one below belongs to
                              // this amount alone.
                              boxes.clear();
                              fees->TxtAmount->setText(QString::fromUtf8(c.typed));
                              fees->BtnPay->click();
                              ASSERT_EQ(boxes.texts().size(), 1);
                              EXPECT_TRUE(boxes.texts().first().contains(QString::fromUtf8(c.told)))
                                  << boxes.texts().first().toStdString();
                          }
                          // A day that is no day.
                          boxes.clear();
                          // A good amount this time, so the date is the only thing left to refuse.
                          fees->TxtAmount->setText(QStringLiteral("10"));
                          fees->TxtDate->setText(QStringLiteral("2026/13/40"));
                          fees->BtnPay->click();
                          EXPECT_EQ(boxes.texts(),
                                    QStringList{QStringLiteral("请输入正确的日期(年/月/日)!")});
                          fees->close();
                      });
    // Seven refused attempts, and not one row among the payments.
    EXPECT_EQ(payments(), QString());
}

TEST_F(FeesWindows, AnAdministratorRefundsAndCorrectsAsEntriesOfTheirOwn)
{
    const qint64 term = termWithFees();
    charged(term);
    // ¥1,000 against a charge of ¥900, so the student is ¥100 ahead before any correction.
    ASSERT_TRUE(Fees::pay({0, 3, *Money::parse(QStringLiteral("1000")), {}, Fees::How::Cash, {}}));
    inDialog<FrmFees>(
        [] { Forms::showModal<FrmFees>(qint16(3)); },
        [&](FrmFees *fees) {
            // A correction without a reason is refused before anything is written.
            clickRow(fees->LstAccount, 1);
            // Row 1 is the payment and row 0 the charge: the account lists the charge first.
            fees->BtnReverse->click();
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请在备注中写明冲正的原因!")});
            // The charge should have been ¥850.
            boxes.clear();
            clickRow(fees->LstAccount, 0);
            // For a correction the amount typed is what the charge should be, not the difference:
            // 850 against 900 writes an entry of -50.
            fees->TxtAmount->setText(QStringLiteral("850"));
            fees->TxtNote->setText(QStringLiteral("按实际住宿天数"));
            fees->BtnReverse->click();
            ASSERT_EQ(boxes.texts().size(), 1); // asked first
            // What was paid ahead, paid back.
            boxes.clear();
            // With the charge at 850 and 1,000 paid, 150 is ahead, and refunding it settles the
            // account exactly.
            fees->TxtAmount->setText(QStringLiteral("150"));
            fees->BtnRefund->click();
            EXPECT_EQ(boxes.texts().size(), 2); // asked, then told
            EXPECT_EQ(fees->LblBalance->text(), QStringLiteral("应缴 ¥850.00,已缴 ¥850.00,已结清"));
            // The charge, its correction, the payment and the refund: every step adds a line and
            // none replaces another.
            EXPECT_EQ(listed(fees->LstAccount).size(), 4);
            fees->close();
        });
    // The charge of 90000 stands unchanged and the correction is a row after it, so the sum gives
    // the 85000 now due.
    EXPECT_EQ(db.rows(QStringLiteral("select 类别, 金额 from 住宿费用 order by 费用编号")),
              (QStringList{"生成|120000", "生成|120000", "生成|90000", "冲正|-5000"}));
    // A refund is stored as a negative amount and takes no receipt number, hence the NULL.
    EXPECT_EQ(payments(), QStringLiteral("缴费|3|100000|现金|1 退费|3|-15000|现金|NULL"));
}

TEST_F(FeesWindows, AClerkIsOfferedPaymentsOnlyAndToldWhy)
{
    // Lives to the end of the test, so both the menu and the fees window are opened with a clerk's
    // rights.
    AsClerk clerk;
    Form1 *menu = Forms::show<Form1>();
    EXPECT_FALSE(menu->feeTerms->isEnabled());
    EXPECT_FALSE(menu->feeTerms->toolTip().isEmpty());
    EXPECT_TRUE(menu->fees->isEnabled());
    EXPECT_TRUE(menu->chargeTerm->isEnabled());
    Forms::unload(menu);
    inDialog<FrmFees>([] { Forms::showModal<FrmFees>(qint16(1)); },
                      [&](FrmFees *fees) {
                          // Nothing has been charged in this test, so the student may have no
                          // account to pay into. The button may be disabled only in that case.
                          EXPECT_TRUE(fees->BtnPay->isEnabled() || fees->account() == std::nullopt);
                          // Refunds and corrections stay visible but disabled, and the tooltip has
                          // to give the reason.
                          for (QPushButton *b : {fees->BtnRefund, fees->BtnReverse}) {
                              EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
                              EXPECT_FALSE(b->toolTip().isEmpty());
                          }
                          fees->close();
                      });
}

TEST_F(FeesWindows, ATermsChargesArePreviewedThenMadeInOneStep)
{
    const qint64 term = termWithFees();
    inDialog<FrmChargeTerm>(
        [] { Forms::showModal<FrmChargeTerm>(); },
        [&](FrmChargeTerm *window) {
            // The only term is already chosen when the window opens; the entry's data carries its
            // id.
            EXPECT_EQ(window->CbxTerm->currentData().toLongLong(), term);
            EXPECT_EQ(cells(window->LstCharges, 0), (QStringList{"1", "2", "3"}));
            EXPECT_EQ(cells(window->LstCharges, 10),
                      (QStringList{"¥1,200.00", "¥1,200.00", "¥900.00"}));
            EXPECT_TRUE(window->LstCharges->isColumnHidden(3)) << "no buildings";
            // Two places at ¥1,200 and one at ¥900 make ¥3,300. A first charge has nothing to
            // lower, so the decrease is zero.
            EXPECT_EQ(window->LblSummary->text(),
                      QStringLiteral("将为 3 名学生生成 3 项费用:增加 ¥3,300.00,减少 ¥0.00,"
                                     "合计 ¥3,300.00。"));
            // Asked, and cancelled: nothing is charged.
            boxes.answers = {MsgAnswer::Cancel};
            window->BtnCharge->click();
            // Read from the table and not the window, which shows that the cancelled question came
            // before any writing.
            EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 住宿费用")),
                      QStringLiteral("0"));
            boxes.clear();
            window->BtnCharge->click();
            // Box 0 is the question and box 1 the result. value(1) gives an empty string if the
            // second box never came.
            EXPECT_EQ(boxes.texts().value(1),
                      QStringLiteral("已为 3 名学生生成 3 项费用,合计 ¥3,300.00。"));
            // The plan is made anew after charging and finds nothing left to charge. With an empty
            // plan the button is disabled, so the same term can't be charged twice by another
            // click.
            EXPECT_TRUE(window->plan().isEmpty());
            EXPECT_FALSE(window->BtnCharge->isEnabled());
            window->close();
        });
    EXPECT_EQ(db.scalar(QStringLiteral("select sum(金额) from 住宿费用")),
              QStringLiteral("330000"));
}

// A change elsewhere refills the list with the account selected still selected, also where
// the user's sort shows the rows in another order than they are read.
TEST_F(FeesWindows, TheOwingListKeepsTheSelectedAccountAcrossAChange)
{
    charged(termWithFees());
    FrmOwing *owing = Forms::show<FrmOwing>();
    // The list is filled and refilled by pending events, so settle has to run before its rows are
    // read, here and after every change below.
    settle();
    owing->LstOwing->sortByColumn(0, Qt::DescendingOrder);
    settle();
    // An ASSERT, since the row clicked next means student 1 only in this order.
    ASSERT_EQ(cells(owing->LstOwing, 0), (QStringList{"3", "2", "1"}));
    clickRow(owing->LstOwing, 2); // 学号 1, the first row read
    // Student 3 still owes ¥800 afterwards, so the list is refilled with the same three rows and
    // only the selection is in question.
    ASSERT_TRUE(Fees::pay({0, 3, *Money::parse(QStringLiteral("100")), {}, Fees::How::Cash, {}}));
    settle();
    EXPECT_EQ(cells(owing->LstOwing, 0), (QStringList{"3", "2", "1"}));
    // Row 2 is the place in the sorted view. In the order of reading, student 1 would be row 0, so
    // a selection restored by that order would land on student 3.
    EXPECT_EQ(owing->LstOwing->selectedRow(), 2);
    // Once that account is off the list, the first row is selected.
    ASSERT_TRUE(Fees::pay({0, 1, *Money::parse(QStringLiteral("1200")), {}, Fees::How::Cash, {}}));
    settle();
    EXPECT_EQ(cells(owing->LstOwing, 0), (QStringList{"3", "2"}));
    EXPECT_EQ(owing->LstOwing->selectedRow(), 0);
}

TEST_F(FeesWindows, TheOwingListGoesByClassAndOpensAStudentsFees)
{
    charged(termWithFees());
    // Paid in full, so student 1 is not on the list from the start.
    ASSERT_TRUE(Fees::pay({0, 1, *Money::parse(QStringLiteral("1200")), {}, Fees::How::Cash, {}}));
    FrmOwing *owing = Forms::show<FrmOwing>();
    settle();
    EXPECT_EQ(cells(owing->LstOwing, 0), (QStringList{"2", "3"}));
    EXPECT_EQ(cells(owing->LstOwing, 7), (QStringList{"¥1,200.00", "¥900.00"}));
    EXPECT_EQ(cells(owing->LstOwing, 8), (QStringList{"2026/9/1", "2026/9/1"}));
    // ¥1,200.00 and ¥900.00 from the two rows make ¥2,100.00.
    EXPECT_EQ(owing->LblResultSum->text(), QStringLiteral("欠费人数:2,欠费合计:¥2,100.00"));
    EXPECT_TRUE(owing->LstOwing->isColumnHidden(4)) << "no buildings yet";
    EXPECT_EQ(entries(owing->CbxClass), (QStringList{"所有班级", "英语2302班"}));
    choose(owing->CbxClass, QStringLiteral("英语2302班"));
    EXPECT_EQ(cells(owing->LstOwing, 0), QStringList{"3"});
    EXPECT_TRUE(owing->printout().title() == QStringLiteral("欠费名单"));
    // Exported, the amounts are numbers a spreadsheet adds up.
    const QString csv = QDir(db.directory()).filePath(QStringLiteral("欠费名单.csv"));
    // Written into the test database's own directory.
    ASSERT_TRUE(ListExport::saveList(owing->LstOwing, csv, QStringLiteral("欠费名单")));
    QFile exported(csv);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    // Charged, paid and owed for student 3, without the ¥ that the list itself shows.
    EXPECT_TRUE(
        QString::fromUtf8(exported.readAll()).contains(QStringLiteral("900.00,0.00,900.00")));
    // A payment elsewhere takes the student off the list.
    ASSERT_TRUE(Fees::pay({0, 3, *Money::parse(QStringLiteral("900")), {}, Fees::How::Cash, {}}));
    settle();
    // Empty because the class is still chosen: student 2 still owes but is not in it.
    EXPECT_EQ(listed(owing->LstOwing), QStringList());
    choose(owing->CbxClass, QStringLiteral("所有班级"));
    // Once rooms are in buildings: the column, and the list of one building.
    db.exec(QStringLiteral("insert into 楼栋 (楼栋名称) values ('3号楼')"));
    db.exec(QStringLiteral(
        "update 房间信息 set 楼栋标识 = (select 楼栋标识 from 楼栋) where 房间编号 = "
        "101"));
    // The statements above change the tables directly; this payment goes through Fees, and the
    // list is read again after it. Student 3 is then ¥1 ahead and stays off the list.
    ASSERT_TRUE(Fees::pay({0, 3, *Money::parse(QStringLiteral("1")), {}, Fees::How::Cash, {}}));
    settle();
    EXPECT_FALSE(owing->LstOwing->isColumnHidden(4));
    // Student 2 is the only one left owing, and room 101 is now in the building.
    EXPECT_EQ(cells(owing->LstOwing, 4), (QStringList{"3号楼"}));
    EXPECT_EQ(entries(owing->CbxBuilding), (QStringList{"所有楼栋", "3号楼"}));
    choose(owing->CbxBuilding, QStringLiteral("3号楼"));
    EXPECT_EQ(cells(owing->LstOwing, 0), QStringList{"2"});
    // A building renamed in 楼栋管理…: the list follows, its rows and its entry.
    ASSERT_TRUE(DBCtrl::EditBuilding(
        BuildingId(db.scalar(QStringLiteral("select 楼栋标识 from 楼栋")).toInt()),
        QStringLiteral("学苑楼"), QString(), QString()));
    settle();
    EXPECT_EQ(entries(owing->CbxBuilding), (QStringList{"所有楼栋", "学苑楼"}));
    // Chosen again under the new name, which shows that the filter finds the renamed building and
    // not just that the entry's text changed.
    choose(owing->CbxBuilding, QStringLiteral("学苑楼"));
    EXPECT_EQ(cells(owing->LstOwing, 4), (QStringList{"学苑楼"}));
    inDialog<FrmFees>([&] { doubleClickRow(owing->LstOwing, 0); },
                      [](FrmFees *fees) {
                          EXPECT_EQ(fees->TxtStuNo->text(), QStringLiteral("2"));
                          fees->close();
                      });
}

TEST_F(FeesWindows, TheOwingListGoesBy学号WhateverOrderTheStudentsMovedIn)
{
    // 1 moves out and a new 1 moves in: the newest account, of the lowest number.
    ASSERT_TRUE(DBCtrl::DelStuInfo(1));
    // The number 1 is free again only because its holder was removed first. The new student goes
    // into the same room, 101.
    ASSERT_TRUE(DBCtrl::AddStuInfo(1, QStringLiteral("新生"), QStringLiteral("男"), roomNo(101), 18,
                                   {}, {}, QStringLiteral("2026/9/1")));
    // Both holders of number 1 are charged: the one who left today was still there in the term's
    // first month.
    charged(termWithFees());
    FrmOwing *owing = Forms::show<FrmOwing>();
    settle();
    // The number's accounts as they began: the one who left first.
    EXPECT_EQ(cells(owing->LstOwing, 0), (QStringList{"1", "1", "2", "3"}));
    // Two accounts share the number, so the names are what tells them apart.
    EXPECT_EQ(cells(owing->LstOwing, 1).mid(0, 2), (QStringList{"张三", "新生"}));
}

TEST_F(FeesWindows, TermsAndPricesAreKeptFromATermOn)
{
    FrmFeeTerms *window = nullptr;
    inDialog<FrmFeeTerms>(
        [] { Forms::showModal<FrmFeeTerms>(); },
        [&](FrmFeeTerms *opened) {
            window = opened;
            window->TxtTermName->setText(termName);
            window->TxtFirst->setText(QStringLiteral("2026/9/1"));
            window->TxtLast->setText(QStringLiteral("2027/1/31"));
            window->BtnTermAdd->click();
            window->TxtTermName->setText(QStringLiteral("2026-2027学年第二学期"));
            window->TxtFirst->setText(QStringLiteral("2027/2/20"));
            window->TxtLast->setText(QStringLiteral("2027/7/10"));
            window->BtnTermAdd->click();
            // Overlapping the first: told, not added.
            window->TxtTermName->setText(QStringLiteral("重叠"));
            // 2027/1/1 falls before the first term's last day, 2027/1/31.
            window->TxtFirst->setText(QStringLiteral("2027/1/1"));
            window->BtnTermAdd->click();
            // The count covers all three clicks, so the two terms that were added raised no box.
            EXPECT_EQ(boxes.texts().size(), 1);
            EXPECT_EQ(cells(window->LstTerms, 0), (QStringList{termName, "2026-2027学年第二学期"}));
            choose(window->CbxType, QStringLiteral("四人间"));
            choose(window->CbxFromTerm, termName);
            window->TxtPrice->setText(QStringLiteral("1200"));
            window->BtnPriceSet->click();
            // A second price for the same type, from the later term on. It stands beside the first
            // price and does not replace it.
            choose(window->CbxFromTerm, QStringLiteral("2026-2027学年第二学期"));
            // A comma between the thousands is accepted: 1,350.00 is stored as 135000.
            window->TxtPrice->setText(QStringLiteral("1,350.00"));
            window->BtnPriceSet->click();
            window->TxtPrice->setText(QStringLiteral("十元"));
            window->BtnPriceSet->click();
            // The boxes were not emptied in between: one is for the overlapping term and one for
            // the price that is no number.
            EXPECT_EQ(boxes.texts().size(), 2);
            EXPECT_EQ(cells(window->LstPrices, 3), (QStringList{"¥1,200.00", "¥1,350.00"}));
            window->close();
        });
    EXPECT_EQ(db.rows(QStringLiteral("select 类型编号, 金额 from 住宿费标准 order by 金额")),
              (QStringList{"1|120000", "1|135000"}));
}

TEST_F(FeesWindows, TheOfficeChoosesHowFeesGo)
{
    inDialog<FrmOfficeSettings>([] { Forms::showModal<FrmOfficeSettings>(); },
                                [](FrmOfficeSettings *settings) {
                                    // The choices of an office that has set nothing yet: by term,
                                    // and by days.
                                    EXPECT_TRUE(settings->OptByTerm->isChecked());
                                    EXPECT_TRUE(settings->OptByDays->isChecked());
                                    EXPECT_TRUE(settings->OptAccept->isChecked())
                                        << "the rule's choice is a group of its own";
                                    settings->OptByYear->click();
                                    settings->OptByMonths->click();
                                    // Choosing the period and the method must leave this option
                                    // alone, which it would not if the radio buttons shared one
                                    // group.
                                    EXPECT_TRUE(settings->OptAccept->isChecked());
                                    settings->BtnOK->click();
                                });
    EXPECT_EQ(Fees::period(), Fees::Period::Year);
    EXPECT_EQ(Fees::method(), Fees::Method::ByMonths);
    // One log entry for each setting that changed, the period and the method; the untouched rule
    // adds none.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 操作记录 where 对象 = '办公室设置'")),
              QStringLiteral("2"));
}

TEST_F(FeesWindows, BalancesShowInTheListsTheEditorAndTheReport)
{
    FrmMain *main = Forms::show<FrmMain>();
    settle();
    constexpr int balance = 8;
    EXPECT_TRUE(main->LstStuInfo->isColumnHidden(balance)) << "nothing charged yet";
    charged(termWithFees());
    // ¥100 more than the charge, so that the lists have to show a balance below zero.
    ASSERT_TRUE(Fees::pay({0, 1, *Money::parse(QStringLiteral("1300")), {}, Fees::How::Cash, {}}));
    settle();
    EXPECT_FALSE(main->LstStuInfo->isColumnHidden(balance));
    EXPECT_EQ(cells(main->LstStuInfo, balance), (QStringList{"-¥100.00", "¥1,200.00", "¥900.00"}));
    // Hidden by the user, and kept hidden the next time.
    main->ShowBalance->trigger();
    EXPECT_TRUE(main->LstStuInfo->isColumnHidden(balance));
    // The window is closed and opened anew, so the choice must have been kept outside it.
    Forms::unload(main);
    settle();
    main = Forms::show<FrmMain>();
    settle();
    EXPECT_FALSE(main->ShowBalance->isChecked());
    EXPECT_TRUE(main->LstStuInfo->isColumnHidden(balance));
    main->ShowBalance->trigger();
    EXPECT_FALSE(main->LstStuInfo->isColumnHidden(balance));
    Forms::unload(main);

    inDialog<FrmStuInfo>(
        [] {
            FrmStuInfo::open({FrmStuInfo::Mode::View, 2});
        },
        [](FrmStuInfo *editor) {
            EXPECT_TRUE(editor->TxtBalance->isVisible());
            EXPECT_EQ(editor->TxtBalance->text(), QStringLiteral("欠费 ¥1,200.00"));
            editor->close();
        });

    FrmStays::showStudent(1);
    settle();
    FrmStays *stays = Forms::find<FrmStays>();
    ASSERT_NE(stays, nullptr);
    // The same ¥100 that the main list shows as -¥100.00 is named here as paid ahead.
    EXPECT_EQ(stays->LblBalance->text(),
              QStringLiteral("所选住宿的住宿费:应缴 ¥1,200.00,已缴 ¥1,300.00,预缴 ¥100.00"));
    Forms::unload(stays);

    FrmOccupancy report;
    // The report is never shown, so its loading is called by hand. For the same reason the next
    // check uses isHidden: isVisible is false for any widget inside a window that is not shown.
    report.formLoad();
    EXPECT_FALSE(report.FrameFees->isHidden());
    EXPECT_EQ(report.CbxFeeTerm->currentText(), termName);
    QStringList rows;
    for (int row = 0; row < report.LstFeeTotals->model()->rowCount(); ++row) {
        QStringList line;
        for (int c = 0; c < report.LstFeeTotals->model()->columnCount(); ++c)
            line.append(report.LstFeeTotals->model()->index(row, c).data().toString());
        rows.append(line.join(QLatin1Char(' ')));
    }
    // Student 1 paid ¥1,300, but the 四人间 row counts ¥1,200 as paid: the ¥100 ahead is left out, so
    // it does not lower what student 2 owes. Charged less paid gives the last column: 2,400 -
    // 1,200 = 1,200.
    EXPECT_EQ(rows, (QStringList{"四人间 2 ¥2,400.00 ¥1,200.00 ¥1,200.00",
                                 "六人间 1 ¥900.00 ¥0.00 ¥900.00",
                                 "合计 3 ¥3,300.00 ¥1,200.00 ¥2,100.00"}));
}

TEST_F(FeesWindows, AReceiptPrintsOnA5)
{
    charged(termWithFees());
    // A payment hands back its receipt, so the window can be built from it without opening the
    // fees window.
    const Fallible<Fees::Receipt> paid =
        Fees::pay({0, 1, *Money::parse(QStringLiteral("1200")), {}, Fees::How::Transfer, {}});
    ASSERT_TRUE(paid);
    FrmReceipt receipt(*paid);
    const ReportDocument document = receipt.printout();
    EXPECT_EQ(document.pageSize(), QPageSize::A5);
    const QString path = QDir(db.directory()).filePath(QStringLiteral("收据.pdf"));
    ASSERT_TRUE(document.writePdf(path));
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A5 is 420 by 595 points.
    const QByteArray content = pdf.readAll();
    // The exact width is 148 mm, about 419.5 points, so the page box may start with 419 or,
    // rounded up, 420.
    EXPECT_TRUE(content.contains("/MediaBox [0 0 419") || content.contains("/MediaBox [0 0 420"))
        << content.mid(content.indexOf("/MediaBox"), 40).toStdString();
}
