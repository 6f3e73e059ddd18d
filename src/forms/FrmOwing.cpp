/*
 * Shows the students who owe fees as a filtered list with a sum line, and hands it on to printing,
 * PDF and the fees window. The building box, class box and living-only tick feed UpdateOwingList,
 * which queries Fees::owing, swaps the rows in, adds up the debts and refills the boxes when they
 * are marked stale. A subscription to data changes marks them stale and runs the same update with
 * the selection kept. formLoad must add the all-entries before the first update, because entry 0
 * stands for no filter. Printing takes rows and sum from the list on display, without a new query.
 */
#include "FrmOwing.h"

#include "FrmFees.h"
#include "common/BusyCursor.h"
#include "common/FeeLists.h"
#include "common/FindDialog.h"
#include "common/LabelledField.h"
#include "common/ListExport.h"
#include "common/MessageBox.h"
#include "common/PrintButtons.h"
#include "common/ReportDocument.h"
#include "common/ReportPrinting.h"
#include "common/ReportView.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "data/base/Clock.h"
#include "data/dormitory/Stays.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString title = QStringLiteral("欠费名单");
const QString allBuildings = QStringLiteral("所有楼栋");
const QString allClasses = QStringLiteral("所有班级");
// Zero-based place of 楼栋 among the columns given to LstOwing: 学号 0, 姓名 1, 班级 2, 房间 3, 楼栋 4. The
// find dialog's 0 to 3 count the same way, so a column put in ahead of these shifts both.
constexpr int buildingColumn = 4;

} // namespace

FrmOwing::FrmOwing()
    : m_changes([this](const DBCtrl::Change &change) {
          using DBCtrl::Table;
          // The buildings too: the list shows each room's building by its name now.
          if (change.tables & (Table::Fees | Table::Students | Table::Rooms | Table::Buildings)) {
              m_choicesRead = false;
              // Once set, the flag stays until an update clears it, so a failed read of the whole
              // list, or a later change of fees alone, does not lose a renamed building.
              m_buildingsChanged = m_buildingsChanged || (change.tables & Table::Buildings);
              UpdateOwingList(true);
          }
      })
{
    setObjectName(QStringLiteral("FrmOwing"));
    setWindowTitle(QStringLiteral("Tarnwick - ") + title);
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    FrameFilter = new QGroupBox(QStringLiteral("查询条件"), this);
    FrameFilter->setObjectName(QStringLiteral("FrameFilter"));
    auto *filter = new QGridLayout(FrameFilter);
    CbxBuilding = new QComboBox(FrameFilter);
    CbxClass = new QComboBox(FrameFilter);
    for (QComboBox *c : {CbxBuilding, CbxClass})
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    addLabelledField(filter, "LblBuilding", QStringLiteral("楼栋:"), CbxBuilding, "CbxBuilding", 0,
                     0);
    addLabelledField(filter, "LblClass", QStringLiteral("班级:"), CbxClass, "CbxClass", 0, 2);
    ChkLiving = new QCheckBox(QStringLiteral("只列在住学生"), FrameFilter);
    ChkLiving->setObjectName(QStringLiteral("ChkLiving"));
    filter->addWidget(ChkLiving, 0, 4);
    filter->setColumnStretch(5, 1);

    FrameOwing = new QGroupBox(title, this);
    FrameOwing->setObjectName(QStringLiteral("FrameOwing"));
    const Qt::Alignment centre = Qt::AlignHCenter;
    // Columns and widths are matched by position, ten of each; adding or moving a column means
    // doing the same to its width.
    LstOwing = new ReportView(
        new RecordsetModel({{QStringLiteral("学号"), Fees::owingStudentColumn, Qt::AlignLeft},
                            {QStringLiteral("姓名"), Fees::owingNameColumn, centre},
                            {QStringLiteral("班级"), Fees::owingClassColumn, centre},
                            {QStringLiteral("房间"), Fees::owingRoomNoColumn, centre},
                            {QStringLiteral("楼栋"), Fees::owingBuildingColumn, centre},
                            moneyColumn(QStringLiteral("应缴"), Fees::owingChargedColumn),
                            moneyColumn(QStringLiteral("已缴"), Fees::owingPaidColumn),
                            moneyColumn(QStringLiteral("欠费"), Fees::owingOwedColumn),
                            {QStringLiteral("起欠日期"), Fees::owingSinceColumn, centre,
                             [](const Value &v) { return Stays::shownDate(v.toString()); }, true},
                            {QStringLiteral("在住"), Fees::owingLivingColumn, centre,
                             [](const Value &v) {
                                 return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
                             }}}),
        {1000, 1200, 1600, 800, 1000, 1300, 1300, 1300, 1300, 700}, FrameOwing);
    LstOwing->setObjectName(QStringLiteral("LstOwing"));
    LstOwing->setAccessibleName(title);
    LstOwing->setMinimumSize(twips(9000), twips(3000));
    ListExport::attach(LstOwing, title);
    LstOwing->addMenuAction(QStringLiteral("收费/查看费用(&F)..."), "showFees",
                            QKeySequence(Qt::CTRL | Qt::Key_J), [this] { openSelected(); });
    LstOwing->onOpen = [this] { openSelected(); };
    LblResultSum = new QLabel(FrameOwing);
    LblResultSum->setObjectName(QStringLiteral("LblResultSum"));
    auto *list = new QVBoxLayout(FrameOwing);
    list->addWidget(LstOwing, 1);
    list->addWidget(LblResultSum);

    BtnFees = plainButton(this, "BtnFees", QStringLiteral("收费(&F)..."));
    const PrintButtons printing = addPrintButtonsWithClose(this);
    BtnPreview = printing.preview;
    BtnPrint = printing.print;
    BtnPdf = printing.pdf;
    BtnClose = printing.back;
    printing.row->insertWidget(0, BtnFees);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FrameFilter);
    layout->addWidget(FrameOwing, 1);
    layout->addLayout(printing.row);
    setTabChain({CbxBuilding, CbxClass, ChkLiving, LstOwing, BtnFees, BtnPreview, BtnPrint, BtnPdf,
                 BtnClose});

    // activated fires for the user's choice only, not for changes made in code, so the clearing
    // and refilling in fillChoices does not start another update from inside the running one.
    for (QComboBox *c : {CbxBuilding, CbxClass})
        connect(c, &QComboBox::activated, this, [this] { UpdateOwingList(); });
    connect(ChkLiving, &QCheckBox::toggled, this, [this] { UpdateOwingList(); });
    connect(BtnFees, &QPushButton::clicked, this, [this] { openSelected(); });
    // The buttons pass this function, not a finished document, so what is printed comes from the
    // list and filter as they are after the click, not as they were when the window was built.
    const auto document = [this] { return printout(); };
    connect(BtnPreview, &QPushButton::clicked, this,
            [this, document] { ReportPrinting::preview(this, title, document); });
    connect(BtnPrint, &QPushButton::clicked, this,
            [this, document] { ReportPrinting::print(this, document); });
    connect(BtnPdf, &QPushButton::clicked, this,
            [this, document] { ReportPrinting::saveAsPdf(this, title, document); });
    connect(BtnClose, &QPushButton::clicked, this, [this] { close(); });
    m_find = new FindDialog(LstOwing, {0, 1, 2, 3}, this); // 学号, 姓名, 班级, 房间

    QSize wanted(twips(13000), twips(8000));
    // Leaves 16 by 64 pixels of the screen free: an available area of 1024 by 700 limits the
    // window to 1008 by 636. The minimum size is applied afterwards and wins if it is larger.
    if (const QScreen *at = screen())
        wanted = wanted.boundedTo(at->availableGeometry().size() - QSize(16, 64));
    resize(wanted.expandedTo(minimumSizeHint()));
}

void FrmOwing::formLoad()
{
    LstOwing->rememberIn(QStringLiteral("lists/FrmOwing/LstOwing"));
    // Each all-entry goes into an empty box and so becomes current at index 0. The update below
    // then runs unfiltered, which is the case in which it fills both boxes.
    CbxBuilding->addItem(allBuildings);
    CbxClass->addItem(allClasses);
    UpdateOwingList();
    // The lists' entries may ask for more than the window was laid out with.
    resize(size().expandedTo(minimumSizeHint()));
}

void FrmOwing::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOnScreen(this);
}

void FrmOwing::reject()
{
    // Esc in a dialog calls reject; sending it to close gives it the same path as the 关闭 button.
    close();
}

void FrmOwing::UpdateOwingList(bool keepSelection)
{
    const BusyCursor busy;
    // After a change of the buildings while one is chosen, the entries are read from the whole
    // list first: a building renamed meanwhile is offered by its new name, and the one chosen,
    // no longer so called, gives way to all.
    if (m_buildingsChanged && CbxBuilding->currentIndex() > 0) {
        // Building and class stay empty here, so the boxes are filled from everyone who owes, not
        // from the filtered rows. Returning on failure leaves m_buildingsChanged set, and the next
        // update tries again.
        Fees::OwingFilter every;
        every.livingOnly = ChkLiving->isChecked();
        const Fallible<Rows<Fees::Owing>> all = Fees::owing(every);
        if (!all)
            return; // the data store has said why; the list stays as it was
        fillChoices(all->snapshot());
        m_choicesRead = true;
    }
    // Cleared only after the refill above. With no building chosen no refill is needed first,
    // since no old name can get into the filter.
    m_buildingsChanged = false;
    Fees::OwingFilter filter;
    if (CbxBuilding->currentIndex() > 0)
        filter.building = CbxBuilding->currentText();
    if (CbxClass->currentIndex() > 0)
        filter.className = CbxClass->currentText();
    filter.livingOnly = ChkLiving->isChecked();
    const Fallible<Rows<Fees::Owing>> found = Fees::owing(filter);
    if (!found)
        return; // the data store has said why; the list stays as it was
    const Recordset &rows = found->snapshot();
    // Must be read before setRows replaces the rows. The account is remembered, not the row
    // number, because the same student may stand in another row, or in none, after the new read.
    const Value kept =
        keepSelection ? LstOwing->rows()->value(LstOwing->selectedRow(), Fees::owingAccountColumn)
                      : Value();
    LstOwing->rows()->setRows(rows);
    // The buildings and classes of those who owe, from a list of them all, once after each
    // change: choosing among them changes none.
    if (!m_choicesRead && filter.building.isEmpty() && filter.className.isEmpty()) {
        // A list narrowed by building or class would offer only its own entries, so a stale choice
        // list waits until both boxes stand at all.
        fillChoices(rows);
        m_choicesRead = true;
    }
    // The column shows once rooms are in buildings.
    LstOwing->setColumnHidden(buildingColumn,
                              !rows.anyValueIn(rows.fieldIndex(Fees::owingBuildingColumn)));
    Money owed;
    const int count = rows.recordCount();
    const int owedAt = rows.fieldIndex(Fees::owingOwedColumn);
    // Adds whole fen, so nothing is lost to rounding: debts of 1250 and 30000 fen give 31250 fen,
    // or 312.50 yuan. The sum covers the rows found by the filter, not everyone who owes.
    for (int row = 0; row < count; ++row)
        owed += Money::fen(rows.value(row, owedAt).toInt());
    LblResultSum->setText(QStringLiteral("欠费人数:%1,欠费合计:%2").arg(count).arg(owed.shown()));
    // The first row is the fallback; the kept account's row replaces it when that account is still
    // listed.
    LstOwing->selectFirstRow();
    if (const int row = LstOwing->rows()->rowWith(Fees::owingAccountColumn, kept); row >= 0)
        LstOwing->selectRow(row);
}

void FrmOwing::fillChoices(const Recordset &all)
{
    const auto fill = [&all](QComboBox *list, const QString &column, const QString &every) {
        // The choice is taken as text before the box is cleared, since its index may mean another
        // entry after the refill.
        const QString chosen = list->currentText();
        QSet<QString> seen;
        const int at = all.fieldIndex(column);
        for (int row = 0; row < all.recordCount(); ++row) {
            if (all.typeAt(row, at) != Value::Type::Null)
                seen.insert(all.value(row, at).toString());
        }
        // Rows with an empty name add no entry, just as null ones are passed over above.
        seen.remove(QString());
        QStringList texts(seen.begin(), seen.end());
        // QString's own comparison goes by character code, so 10栋 comes before 2栋.
        std::sort(texts.begin(), texts.end());
        list->clear();
        list->addItem(every);
        list->addItems(texts);
        const int kept = list->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // findText gives -1 when the chosen name is gone, and the maximum with 0 turns that into
        // the all-entry at the top.
        list->setCurrentIndex(std::max(kept, 0));
    };
    fill(CbxBuilding, Fees::owingBuildingColumn, allBuildings);
    fill(CbxClass, Fees::owingClassColumn, allClasses);
}

void FrmOwing::openSelected()
{
    const int row = LstOwing->selectedRow();
    // The button, the menu action and the list's own opening all arrive here, also with nothing
    // selected, when selectedRow is negative.
    if (row < 0) {
        msgBox(QStringLiteral("列表中没有记录!"));
        return;
    }
    const qint16 student = qint16(LstOwing->rows()->value(row, Fees::owingStudentColumn).toInt());
    Forms::showModal<FrmFees>(student);
}

QString FrmOwing::filterText() const
{
    // Mirrors the filter of UpdateOwingList for the printed page: building A with the tick set
    // reads 查询条件:楼栋 A;只列在住学生. A new filter has to be added in both places.
    QStringList parts;
    if (CbxBuilding->currentIndex() > 0)
        parts.append(QStringLiteral("楼栋 ") + CbxBuilding->currentText());
    if (CbxClass->currentIndex() > 0)
        parts.append(QStringLiteral("班级 ") + CbxClass->currentText());
    if (ChkLiving->isChecked())
        parts.append(QStringLiteral("只列在住学生"));
    return parts.isEmpty() ? QStringLiteral("全部欠费学生")
                           : QStringLiteral("查询条件:") + parts.join(QStringLiteral(";"));
}

ReportDocument FrmOwing::printout() const
{
    ReportDocument document(title, Clock::now(), QStringLiteral("打印时间"));
    document.setOrientation(QPageLayout::Landscape);
    document.addText(filterText());
    document.addTable(ListExport::shownRows(LstOwing));
    // The label was set together with the rows, so the printed sum matches the last successful
    // read.
    document.addText(LblResultSum->text());
    return document;
}
