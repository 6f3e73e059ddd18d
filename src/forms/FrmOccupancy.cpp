#include "FrmOccupancy.h"

#include "common/LabelledField.h"
#include "common/ListExport.h"
#include "common/PrintButtons.h"
#include "common/ReportDocument.h"
#include "common/ReportPrinting.h"
#include "common/TextTableModel.h"
#include "common/WindowStyle.h"
#include "data/base/Clock.h"
#include "data/base/LongTexts.h"
#include "data/dormitory/Fees.h"
#include "data/dormitory/StayHistory.h"
#include "data/dormitory/Stays.h"
#include "data/store/DBCtrl.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

// The report's pages. A page's height for a width is the height its lists would like (each
// with all its rows), which the window's layout would take as its least height: the window
// would open taller than the screen. The pages take the height the window is laid out with,
// their lists scrolling where the screen is short.
class PagesOfTheirOwnHeight : public QTabWidget
{
public:
    using QTabWidget::QTabWidget;
    bool hasHeightForWidth() const override { return false; }
};

const QString title = QStringLiteral("入住情况统计");
const QString occupiedText = QStringLiteral("已住人数");
const QString freeText = QStringLiteral("空床位数");
const QString closedText = QStringLiteral("停用床位");
const QString chartShownKey = QStringLiteral("FrmOccupancy/showChart");
const QString freeRoomsHint =
    QStringLiteral("选中上面或下面的表中的一行,这里列出它的空床位在哪些房间。");
constexpr int chartHeight = 300; // the chart's frame, the legend and the axes included

// Builds a flat, read-only list and makes it fill `frame`. The frame must not have a layout yet,
// as the one made here becomes its layout; the constructor later casts it back to QVBoxLayout to
// add to it.
QTreeView *tableView(QWidget *frame, const char *name, TextTableModel *model)
{
    auto *view = new QTreeView(frame);
    view->setObjectName(QLatin1String(name));
    // A group box names the list by its title. A tab page has no title, so its accessible name is
    // taken and has to be set before the call.
    const auto *box = qobject_cast<QGroupBox *>(frame);
    view->setAccessibleName(box ? box->title() : frame->accessibleName());
    view->setModel(model);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    // heightFor multiplies the height of the first row by the number of rows, which is right only
    // while all rows are equally high.
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    // With the last column left at its own width, the header's length is the sum of the fitted
    // columns, and fitRows can take it as the width needed.
    view->header()->setStretchLastSection(false);
    view->header()->setSectionsMovable(false);
    auto *layout = new QVBoxLayout(frame);
    layout->addWidget(view);
    return view;
}

// The first day of the month eleven months ago: with this month, a year by months.
QDate yearAgo()
{
    const QDate today = Clock::today();
    return QDate(today.year(), today.month(), 1).addMonths(-11);
}

// Each column as wide as its widest text, with some air.
void fitColumns(QTreeView *view)
{
    for (int c = 0; c < view->model()->columnCount(); ++c) {
        view->resizeColumnToContents(c);
        // Ten pixels of air, but 360 at most: a column measured at 400 gets 360, so one long text
        // cannot push the others out of view.
        view->setColumnWidth(c, qMin(view->columnWidth(c) + 10, 360));
    }
}

// What a list needs besides its columns: its frame and a scroll bar.
int besideColumns(const QTreeView *view)
{
    // The vertical scroll bar is counted even when it is not shown, so that its coming does not
    // cover part of the last column.
    return 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
}

// The height that shows the header and this many rows.
int heightFor(const QTreeView *view, int rows)
{
    // An empty list has no row to measure, so the height of the font with a little space stands in
    // for one.
    const int row =
        view->model()->rowCount() > 0 ? view->sizeHintForRow(0) : view->fontMetrics().height() + 6;
    // Needs the minimum width that fitRows sets just before. Uncapped, that width leaves exactly
    // the columns' length and no bar is counted; with columns of 600 and a cap of 480 they scroll
    // across, and the bar's height is added so that it hides no row.
    const bool scrollsAcross =
        view->header()->length() > view->minimumWidth() - besideColumns(view);
    return view->header()->sizeHint().height() + rows * row + 2 * view->frameWidth() +
           (scrollsAcross ? view->horizontalScrollBar()->sizeHint().height() : 0);
}

// A list as tall as its rows, up to `most` of them; with `fewest` it may be shrunk to that
// many, and scrolls then. As wide as its columns, up to `widest`.
void fitRows(QTreeView *view, int most, int fewest, int widest = QWIDGETSIZE_MAX)
{
    // An empty list still gets the height of one row below its header.
    const int rows = qMax(1, qMin(most, view->model()->rowCount()));
    view->setMinimumWidth(qMin(view->header()->length() + besideColumns(view), widest));
    view->setMaximumHeight(heightFor(view, rows));
    // The smaller of the two keeps the minimum from passing the maximum: ten rows with `fewest` 4
    // may shrink to four, but two rows stay at two.
    view->setMinimumHeight(heightFor(view, qMin(rows, fewest)));
}

// A table on a tab of its own: the page named for a screen reader (what the tabs are of, then
// the tab), the table exported as every list, named so (its file the tab's name after the stem).
QTreeView *tableTab(QTabWidget *tabs, const char *name, TextTableModel *model, const QString &tab,
                    const QString &of, const QString &fileStem)
{
    auto *page = new QWidget(tabs);
    page->setAccessibleName(of + tab);
    QTreeView *view = tableView(page, name, model);
    tabs->addTab(page, tab);
    // Several lists in one window: Ctrl+E saves the one that has the focus.
    ListExport::attach(view, fileStem + tab, Qt::WidgetWithChildrenShortcut);
    return view;
}

// The widest a frame around a list needs to be.
int frameWidthFor(const QGroupBox *frame, const QTreeView *view)
{
    // Relies on the list's minimum width, so fitRows has to run first for a true answer; the 4 is
    // slack for the frame's own border.
    const QMargins margins = frame->layout()->contentsMargins();
    return view->minimumWidth() + margins.left() + margins.right() + 4;
}

// A whole step of 1, 2 or 5 times a power of ten that needs at most `ticks` labels from 0 to
// past the highest value: a short chart gets fewer, so that none of them overlap (and show
// as "…").
qint64 labelStep(qint64 highest, int ticks)
{
    // Tries 1, 2, 5, 10, 20 and so on, and takes the first that fits. For a highest value of 37
    // and 6 ticks, 5 needs 8 steps and so 9 labels, while 10 needs 4 steps and 5 labels: the
    // answer is 10. `ticks` must be at least 2, since any value above 0 needs two labels whatever
    // the step, and the search would find no end.
    for (qint64 power = 1;; power *= 10) {
        for (const qint64 factor : {1, 2, 5}) {
            if ((highest + factor * power - 1) / (factor * power) + 1 <= ticks)
                return factor * power;
        }
    }
}

} // namespace

FrmOccupancy::FrmOccupancy()
{
    setObjectName(QStringLiteral("FrmOccupancy"));
    setWindowTitle(QStringLiteral("Tarnwick - ") + title);

    LblTitle = new QLabel(title, this);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    QFont big = LblTitle->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    LblTitle->setFont(big);
    LblDate = new QLabel(this);
    LblDate->setObjectName(QStringLiteral("LblDate"));
    auto *heading = new QHBoxLayout;
    heading->addWidget(LblTitle);
    heading->addStretch();
    heading->addWidget(LblDate);

    m_byType = new TextTableModel(this);
    m_bySex = new TextTableModel(this);
    m_byTypeSex = new TextTableModel(this);
    m_issues = new TextTableModel(this);
    FrameType = new QGroupBox(QStringLiteral("按房间类型"), this);
    FrameType->setObjectName(QStringLiteral("FrameType"));
    LstByType = tableView(FrameType, "LstByType", m_byType);
    FrameSex = new QGroupBox(QStringLiteral("按性别"), this);
    FrameSex->setObjectName(QStringLiteral("FrameSex"));
    LstBySex = tableView(FrameSex, "LstBySex", m_bySex);
    FrameTypeSex = new QGroupBox(QStringLiteral("按房间类型和性别"), this);
    FrameTypeSex->setObjectName(QStringLiteral("FrameTypeSex"));
    LstByTypeSex = tableView(FrameTypeSex, "LstByTypeSex", m_byTypeSex);
    // The list grows to its rows first; below them the frame stays empty.
    static_cast<QVBoxLayout *>(FrameTypeSex->layout())->setStretch(0, 1);
    static_cast<QVBoxLayout *>(FrameTypeSex->layout())->addStretch(0);
    FrameIssues = new QGroupBox(QStringLiteral("需要注意"), this);
    FrameIssues->setObjectName(QStringLiteral("FrameIssues"));
    LstIssues = tableView(FrameIssues, "LstIssues", m_issues);
    LstIssues->header()->setStretchLastSection(true);
    LblIssueCount = new QLabel(QStringLiteral("需要注意的记录数:0"), FrameIssues);
    LblIssueCount->setObjectName(QStringLiteral("LblIssueCount"));
    auto *issuesLayout = static_cast<QVBoxLayout *>(FrameIssues->layout());
    issuesLayout->addWidget(LblIssueCount);
    issuesLayout->setStretch(0, 1);
    issuesLayout->addStretch(0);
    LblExplanation = new QLabel(OccupancyReport::explanation(), this);
    LblExplanation->setObjectName(QStringLiteral("LblExplanation"));
    LblExplanation->setWordWrap(true);
    // Which rooms hold the free beds of the line chosen in a table.
    LblFreeRooms = new QLabel(freeRoomsHint, this);
    LblFreeRooms->setObjectName(QStringLiteral("LblFreeRooms"));
    LblFreeRooms->setWordWrap(true);
    LblFreeRooms->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Several lists in one window: Ctrl+E saves the one that has the focus.
    ListExport::attach(LstByType, QStringLiteral("入住情况-按房间类型"),
                       Qt::WidgetWithChildrenShortcut);
    ListExport::attach(LstBySex, QStringLiteral("入住情况-按性别"), Qt::WidgetWithChildrenShortcut);
    ListExport::attach(LstByTypeSex, QStringLiteral("入住情况-按房间类型和性别"),
                       Qt::WidgetWithChildrenShortcut);
    ListExport::attach(LstIssues, QStringLiteral("入住情况-需要注意"),
                       Qt::WidgetWithChildrenShortcut);

    FrameBuildings = new QGroupBox(QStringLiteral("按楼栋"), this);
    FrameBuildings->setObjectName(QStringLiteral("FrameBuildings"));
    TabBuildings = new QTabWidget(FrameBuildings);
    TabBuildings->setObjectName(QStringLiteral("TabBuildings"));
    m_byBuilding = new TextTableModel(this);
    m_byBuildingTypeSex = new TextTableModel(this);
    LstByBuilding = tableTab(TabBuildings, "LstByBuilding", m_byBuilding,
                             QStringLiteral("各楼栋合计"), QString(), QStringLiteral("入住情况-"));
    LstByBuildingTypeSex =
        tableTab(TabBuildings, "LstByBuildingTypeSex", m_byBuildingTypeSex,
                 QStringLiteral("按楼栋、房间类型和性别"), QString(), QStringLiteral("入住情况-"));
    (new QVBoxLayout(FrameBuildings))->addWidget(TabBuildings);

    FrameMoves = new QGroupBox(QStringLiteral("迁入迁出"), this);
    FrameMoves->setObjectName(QStringLiteral("FrameMoves"));
    auto *period = new QGridLayout;
    TxtMovesFrom = new QLineEdit(Stays::shownDate(Stays::isoText(yearAgo())), FrameMoves);
    TxtMovesTo = new QLineEdit(Stays::shownDate(Stays::isoText(Clock::today())), FrameMoves);
    addLabelledField(period, "LblMovesFrom", QStringLiteral("统计期间:"), TxtMovesFrom,
                     "TxtMovesFrom", 0, 0);
    addLabelledField(period, "LblMovesTo", QStringLiteral("至:"), TxtMovesTo, "TxtMovesTo", 0, 2);
    BtnMoves = plainButton(FrameMoves, "BtnMoves", QStringLiteral("统计(&T)"));
    period->addWidget(BtnMoves, 0, 4);
    LblMovesMessage = new QLabel(FrameMoves);
    LblMovesMessage->setObjectName(QStringLiteral("LblMovesMessage"));
    QPalette warning = LblMovesMessage->palette();
    warning.setColor(QPalette::WindowText, QColor(176, 0, 0));
    LblMovesMessage->setPalette(warning);
    TabMoves = new QTabWidget(FrameMoves);
    TabMoves->setObjectName(QStringLiteral("TabMoves"));
    m_movesByMonth = new TextTableModel(this);
    m_movesByType = new TextTableModel(this);
    LstMovesByMonth =
        tableTab(TabMoves, "LstMovesByMonth", m_movesByMonth, QStringLiteral("按月份"),
                 FrameMoves->title(), FrameMoves->title() + QLatin1Char('-'));
    LstMovesByType =
        tableTab(TabMoves, "LstMovesByType", m_movesByType, QStringLiteral("按房间类型"),
                 FrameMoves->title(), FrameMoves->title() + QLatin1Char('-'));
    auto *moves = new QVBoxLayout(FrameMoves);
    moves->addLayout(period);
    moves->addWidget(LblMovesMessage);
    moves->addWidget(TabMoves, 1);

    FrameFees = new QGroupBox(QStringLiteral("住宿费(按学期)"), this);
    FrameFees->setObjectName(QStringLiteral("FrameFees"));
    auto *feeTerm = new QGridLayout;
    CbxFeeTerm = new QComboBox(FrameFees);
    CbxFeeTerm->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    addLabelledField(feeTerm, "LblFeeTerm", QStringLiteral("学期:"), CbxFeeTerm, "CbxFeeTerm", 0,
                     0);
    feeTerm->setColumnStretch(2, 1);
    auto *feePage = new QWidget(FrameFees);
    feePage->setAccessibleName(QStringLiteral("住宿费合计"));
    m_feeTotals = new TextTableModel(this);
    LstFeeTotals = tableView(feePage, "LstFeeTotals", m_feeTotals);
    ListExport::attach(LstFeeTotals, QStringLiteral("住宿费-按楼栋和房间类型"),
                       Qt::WidgetWithChildrenShortcut);
    auto *fees = new QVBoxLayout(FrameFees);
    fees->addLayout(feeTerm);
    fees->addWidget(feePage, 1);
    FrameFees->hide(); // until there are terms
    connect(CbxFeeTerm, &QComboBox::activated, this, [this] { UpdateFees(); });

    FrameChart = new QGroupBox(QStringLiteral("各类型床位"), this);
    FrameChart->setObjectName(QStringLiteral("FrameChart"));
    ChartBeds = new QChartView(FrameChart);
    ChartBeds->setObjectName(QStringLiteral("ChartBeds"));
    ChartBeds->setAccessibleName(FrameChart->title());
    ChartBeds->setRenderHint(QPainter::Antialiasing);
    ChartBeds->setMinimumSize(320, 200); // the least that shows the chart's axes legibly
    // It gets what the lists leave.
    ChartBeds->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    for (QTreeView *list : {LstByTypeSex, LstIssues})
        list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *chartLayout = new QVBoxLayout(FrameChart);
    chartLayout->addWidget(ChartBeds);

    BtnRefresh = plainButton(this, "BtnRefresh", QStringLiteral("刷新(&R)"));
    ChkChart = new QCheckBox(QStringLiteral("显示图表(&G)"), this);
    ChkChart->setObjectName(QStringLiteral("ChkChart"));
    ChkChart->setChecked(true);
    BtnPreview = plainButton(this, "BtnPreview", QStringLiteral("打印预览(&V)..."));
    BtnPrint = plainButton(this, "BtnPrint", QStringLiteral("打印(&P)..."));
    BtnPdf = plainButton(this, "BtnPdf", QStringLiteral("保存为PDF(&D)..."));
    BtnReturn = plainButton(this, "BtnReturn", QStringLiteral("返回主菜单(&X)"));
    // Alt+P as the caption says, and Ctrl+P as everywhere.
    auto *printKey = new QShortcut(QKeySequence::Print, this);
    connect(printKey, &QShortcut::activated, BtnPrint, &QPushButton::click);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnRefresh);
    buttons->addWidget(ChkChart);
    buttons->addStretch();
    for (QPushButton *b : {BtnPreview, BtnPrint, BtnPdf, BtnReturn})
        buttons->addWidget(b);

    TabPages = new PagesOfTheirOwnHeight(this);
    TabPages->setObjectName(QStringLiteral("TabPages"));
    PageOccupancy = new QWidget(TabPages);
    PageOccupancy->setObjectName(QStringLiteral("PageOccupancy"));
    PageOccupancy->setAccessibleName(QStringLiteral("入住情况"));
    for (QWidget *w : std::initializer_list<QWidget *>{
             LblExplanation, LblFreeRooms, FrameType, FrameSex, FrameTypeSex, FrameIssues,
             FrameBuildings, FrameMoves, FrameFees, FrameChart})
        w->setParent(PageOccupancy);
    m_top = new QGridLayout;
    m_middle = new QGridLayout;
    auto *occupancy = new QVBoxLayout(PageOccupancy);
    occupancy->setContentsMargins(0, 0, 0, 0);
    occupancy->addLayout(m_top);
    occupancy->addWidget(LblExplanation);
    occupancy->addWidget(LblFreeRooms);
    // The lists grow to their rows before the chart gets what is left.
    occupancy->addLayout(m_middle, 100);
    occupancy->addWidget(FrameBuildings, 60);
    occupancy->addWidget(FrameMoves, 60);
    occupancy->addWidget(FrameFees, 40);
    occupancy->addWidget(FrameChart, 1);
    TabPages->addTab(PageOccupancy, QStringLiteral("入住情况"));

    PageMonth = new QWidget(TabPages);
    PageMonth->setObjectName(QStringLiteral("PageMonth"));
    PageMonth->setAccessibleName(QStringLiteral("月报"));
    auto *monthChoice = new QGridLayout;
    DtpMonth = new QDateEdit(Clock::today(), PageMonth);
    DtpMonth->setDisplayFormat(QStringLiteral("yyyy年M月"));
    addLabelledField(monthChoice, "LblMonth", QStringLiteral("月份:"), DtpMonth, "DtpMonth", 0, 0);
    BtnMonth = plainButton(PageMonth, "BtnMonth", QStringLiteral("统计(&M)"));
    monthChoice->addWidget(BtnMonth, 0, 2);
    LblMonthTitle = new QLabel(PageMonth);
    LblMonthTitle->setObjectName(QStringLiteral("LblMonthTitle"));
    monthChoice->addWidget(LblMonthTitle, 0, 3);
    monthChoice->setColumnStretch(3, 1);
    auto *month = new QVBoxLayout(PageMonth);
    month->setContentsMargins(0, 0, 0, 0);
    month->addLayout(monthChoice);
    auto *monthTables = new QGridLayout;
    const struct
    {
        const char *frame, *list;
        QString title, stem;
    } sections[] = {
        {"FrameMonthRepairs", "LstMonthRepairs", QStringLiteral("报修"),
         QStringLiteral("月报-报修")},
        {"FrameMonthInspections", "LstMonthInspections", QStringLiteral("卫生检查"),
         QStringLiteral("月报-卫生检查")},
        {"FrameMonthVisits", "LstMonthVisits", QStringLiteral("访客"), QStringLiteral("月报-访客")},
        {"FrameMonthLate", "LstMonthLate", QStringLiteral("晚归"), QStringLiteral("月报-晚归")},
        {"FrameMonthAttention", "LstMonthAttention", QStringLiteral("需要注意"),
         QStringLiteral("月报-需要注意")},
    };
    int at = 0;
    for (const auto &section : sections) {
        auto *frame = new QGroupBox(section.title, PageMonth);
        frame->setObjectName(QLatin1String(section.frame));
        auto *model = new TextTableModel(this);
        QTreeView *list = tableView(frame, section.list, model);
        list->setMinimumHeight(heightFor(list, 3));
        ListExport::attach(list, section.stem, Qt::WidgetWithChildrenShortcut);
        // The repairs across the page, the others two by two.
        if (at == 0)
            monthTables->addWidget(frame, 0, 0, 1, 2);
        else
            monthTables->addWidget(frame, 1 + (at - 1) / 2, (at - 1) % 2);
        ++at;
        MonthFrames.append(frame);
        MonthLists.append(list);
        m_monthTables.append(model);
    }
    month->addLayout(monthTables, 1);
    TabPages->addTab(PageMonth, QStringLiteral("月报"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addWidget(TabPages, 1);
    layout->addLayout(buttons);
    arrange();
    connect(BtnMonth, &QPushButton::clicked, this, [this] { UpdateMonth(); });
    // The window is as tall as the page shown needs: the month's tables are not stretched
    // past the screen (and out of sight) for a long page of occupancy that is not shown.
    const auto heightOfShownPage = [this] {
        for (QWidget *page : {PageOccupancy, PageMonth}) {
            QSizePolicy policy = page->sizePolicy();
            policy.setVerticalPolicy(TabPages->currentWidget() == page ? QSizePolicy::Preferred
                                                                       : QSizePolicy::Ignored);
            page->setSizePolicy(policy);
        }
    };
    heightOfShownPage();
    // The month is read when its page is first looked at.
    connect(TabPages, &QTabWidget::currentChanged, this, [this, heightOfShownPage](int page) {
        heightOfShownPage();
        if (page == 1 && !m_month.month.from.isValid())
            UpdateMonth();
    });

    for (QTreeView *list : {LstByType, LstBySex, LstByTypeSex}) {
        connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, list](const QModelIndex &current) { showFreeRooms(list, current.row()); });
    }
    connect(BtnRefresh, &QPushButton::clicked, this, [this] { UpdateReport(); });
    connect(BtnMoves, &QPushButton::clicked, this, [this] { UpdateMoves(); });
    connect(TxtMovesFrom, &QLineEdit::returnPressed, this, [this] { UpdateMoves(); });
    connect(TxtMovesTo, &QLineEdit::returnPressed, this, [this] { UpdateMoves(); });
    connect(ChkChart, &QCheckBox::toggled, this, [this](bool shown) {
        FrameChart->setVisible(shown);
        if (shown)
            QTimer::singleShot(0, this, [this] { redrawChart(); });
    });
    // What the user chose holds for the next time; until then the screen decides.
    connect(ChkChart, &QCheckBox::clicked, this,
            [](bool shown) { QSettings().setValue(chartShownKey, shown); });
    connect(BtnPreview, &QPushButton::clicked, this, [this] { preview(); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { print(); });
    connect(BtnPdf, &QPushButton::clicked, this, [this] { saveAsPdf(); });
    connect(BtnReturn, &QPushButton::clicked, this, [this] { Forms::unload(this); });
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { Forms::unload(this); });
}

// A spontaneous event comes from the window system, as when a minimised window is restored; the
// chart then keeps the drawing it has.
void FrmOccupancy::showEvent(QShowEvent *event)
{
    Form<QWidget>::showEvent(event);
    centreOnScreen(this);
    // A chart laid out while hidden measures its axes' labels for no room: drawn afresh in
    // the room it has.
    if (!event->spontaneous() && FrameChart->isVisible())
        QTimer::singleShot(0, this, [this] { redrawChart(); });
}

// Replaces the chart by one made from m_report for the present height. A height of 200 gives (200
// - 90) / 30 + 1 = 4 labels, 300 would give 8 and is held to 6, and a very low chart gets 2, the
// least labelStep can work with.
void FrmOccupancy::redrawChart()
{
    // setChart takes over the new chart and hands the old one back to the caller, so it is deleted
    // here, once the view no longer uses it.
    QChart *previous = ChartBeds->chart();
    // About one label for every 30 pixels of the plot.
    ChartBeds->setChart(makeChart(m_report, qBound(2, (ChartBeds->height() - 90) / 30 + 1, 6)));
    delete previous;
}

void FrmOccupancy::formLoad()
{
    // A report is looked at and left: the main menu comes back.
    Forms::leadsBackToMenu(this);
    UpdateReport();
}

void FrmOccupancy::UpdateReport()
{
    OccupancyReport report;
    if (!report.compute())
        return;
    m_report = report;
    m_when = Clock::now();
    showReport();
    UpdateMoves();
    UpdateFees();
}

void FrmOccupancy::UpdateFees()
{
    const Fallible<QList<Fees::Term>> terms = Fees::terms();
    if (!terms)
        return;
    qint64 chosen = CbxFeeTerm->currentData().toLongLong();
    if (CbxFeeTerm->currentIndex() < 0) {
        if (const Fallible<std::optional<Fees::Term>> current = Fees::currentTerm();
            current && *current)
            chosen = (*current)->id;
    }
    CbxFeeTerm->clear();
    for (const Fees::Term &term : *terms)
        CbxFeeTerm->addItem(term.name, term.id);
    const int at = CbxFeeTerm->findData(chosen);
    CbxFeeTerm->setCurrentIndex(at >= 0 ? at : CbxFeeTerm->count() - 1);
    FrameFees->setVisible(!terms->isEmpty());
    m_feeTermShown.clear();
    if (terms->isEmpty()) {
        m_feeTotals->setTable(TextTable());
        return;
    }
    const Fallible<Fees::TermTotals> totals = Fees::totals(CbxFeeTerm->currentData().toLongLong());
    if (!totals)
        return;
    bool buildings = false;
    for (const Fees::TermTotals::Line &line : totals->lines)
        buildings = buildings || !line.building.isEmpty();
    TextTable table;
    table.headers = {QStringLiteral("房间类型"), QStringLiteral("人数"), QStringLiteral("应缴"),
                     QStringLiteral("已缴"), QStringLiteral("欠费")};
    table.numberColumns = {false, true, false, false, false};
    if (buildings) {
        table.headers.prepend(QStringLiteral("楼栋"));
        table.numberColumns.prepend(false);
    }
    const auto row = [buildings](const Fees::TermTotals::Line &line, const QString &type) {
        QStringList cells{type, QString::number(line.accounts), line.charged.shown(),
                          line.paid.shown(), line.owed().shown()};
        if (buildings)
            cells.prepend(line.building);
        return cells;
    };
    for (const Fees::TermTotals::Line &line : totals->lines)
        table.rows.append(row(line, line.typeName));
    table.rows.append(row(totals->total, QStringLiteral("合计")));
    table.endsWithTotal = true;
    m_feeTotals->setTable(table);
    fitColumns(LstFeeTotals);
    m_feeTermShown = totals->term.name;
}

void FrmOccupancy::UpdateMonth()
{
    // Figures of a page nobody looked at yet wait until it is.
    if (TabPages->currentIndex() != 1 && !m_month.month.from.isValid())
        return;
    MonthReport report;
    if (!report.compute(DtpMonth->date(), QDateTime()))
        return; // the data store has said why
    m_month = report;
    ensurePolished();
    LblMonthTitle->setText(m_month.title());
    const QList<MonthReport::Section> sections = m_month.sections();
    for (qsizetype i = 0; i < MonthLists.size(); ++i) {
        const MonthReport::Section section = sections.value(i);
        MonthFrames[i]->setTitle(section.title);
        m_monthTables[i]->setTable(section.table);
        fitColumns(MonthLists[i]);
    }
}

void FrmOccupancy::UpdateMoves()
{
    QDate from, to;
    QString message;
    if (StayHistory::readPeriod(TxtMovesFrom->text(), TxtMovesTo->text(), &from, &to, &message) &&
        (!from.isValid() || !to.isValid()))
        message = QStringLiteral("请填写统计期间的开始日期和结束日期!");
    StayMoves moves;
    if (message.isEmpty() && !moves.compute(from, to))
        return; // the data store has said why
    LblMovesMessage->setText(message);
    LblMovesMessage->setVisible(!message.isEmpty());
    m_moves = moves;
    const bool shown = message.isEmpty();
    m_movesByMonth->setTable(shown ? m_moves.monthTable() : TextTable());
    m_movesByType->setTable(shown ? m_moves.typeTable() : TextTable());
    for (QTreeView *view : {LstMovesByMonth, LstMovesByType})
        fitColumns(view);
    LstMovesByMonth->scrollToBottom(); // the latest months and the total
}

void FrmOccupancy::showReport()
{
    ensurePolished(); // the columns are measured in the fonts and frames shown
    LblDate->setText(QStringLiteral("统计时间:") + ReportDocument::dateText(m_when));
    m_byType->setTable(m_report.typeTable());
    m_bySex->setTable(m_report.sexTable());
    m_byTypeSex->setTable(m_report.typeSexTable());
    m_issues->setTable(m_report.issueTable());
    LblFreeRooms->setText(freeRoomsHint); // the tables' rows are chosen afresh
    // An office without buildings sees the report as before.
    const bool buildings = m_report.hasBuildings();
    m_byBuilding->setTable(buildings ? m_report.buildingTable() : TextTable());
    m_byBuildingTypeSex->setTable(buildings ? m_report.buildingTypeSexTable() : TextTable());
    FrameBuildings->setVisible(buildings);
    for (QTreeView *view :
         {LstByType, LstBySex, LstByTypeSex, LstIssues, LstByBuilding, LstByBuildingTypeSex})
        fitColumns(view);
    fitRows(LstByBuilding, 12, 6);
    fitRows(LstByBuildingTypeSex, 12, 6);
    // The two summaries whole; the longer lists as tall as their rows, or as there is room
    // for, and the chart what is left.
    fitRows(LstByType, 20, 20);
    fitRows(LstBySex, 20, 20);
    fitRows(LstByTypeSex, 24, 4);
    fitRows(LstIssues, 24, 3, 480);
    LblIssueCount->setText(QStringLiteral("需要注意的记录数:") +
                           QString::number(m_report.issues.size()));
    if (FrameChart->isVisible() || !isVisible())
        redrawChart();
    if (!isVisible()) {
        arrange();
        // Room for every table with all its rows, title bar and borders included wherever it
        // is centred; the chart too where the screen has room for it as well.
        const QSize screenRoom =
            screen() ? screen()->availableGeometry().size() - QSize(16, 64) : QSize(1024, 700);
        // Laid out without the chart, then as much taller as the longer lists still lack.
        FrameChart->hide();
        resize(layout()->sizeHint().expandedTo(QSize(640, 0)).boundedTo(screenRoom));
        layout()->activate();
        for (QGroupBox *frame : {FrameTypeSex, FrameIssues})
            frame->layout()->activate();
        auto lacking = [](const QTreeView *list) {
            return qMax(0, list->maximumHeight() - list->height());
        };
        const bool sideBySide = m_middle->itemAtPosition(0, 1) != nullptr;
        const int more = sideBySide ? qMax(lacking(LstByTypeSex), lacking(LstIssues))
                                    : lacking(LstByTypeSex) + lacking(LstIssues);
        QSize tables = size() + QSize(0, more);
        // A window that scrolls anyway (its least height past the screen) shows every list
        // whole; one that fits leaves its longer lists scrolling within it.
        if (minimumSizeHint().height() > screenRoom.height()) {
            for (QTreeView *list : {LstByTypeSex, LstIssues})
                list->setMinimumHeight(list->maximumHeight());
        }
        const QVariant chosen = QSettings().value(chartShownKey);
        const bool chart = chosen.isValid() ? chosen.toBool()
                                            : tables.height() + chartHeight <= screenRoom.height();
        ChkChart->setChecked(chart);
        FrameChart->setVisible(chart);
        if (chart)
            tables.rheight() += chartHeight + layout()->spacing();
        resize(tables.boundedTo(screenRoom));
    }
}

void FrmOccupancy::showFreeRooms(const QTreeView *list, int row)
{
    if (row < 0) {
        LblFreeRooms->setText(freeRoomsHint);
        return;
    }
    // The line's type, sex or both; the total line has neither.
    std::optional<qint64> type;
    QString sex, line;
    if (list == LstByType && row < m_report.types.size()) {
        type = m_report.types.at(row).typeId;
        line = m_report.types.at(row).typeName;
    } else if (list == LstBySex && row < m_report.sexes.size()) {
        sex = m_report.sexes.at(row).sex;
        line = sex;
    } else if (list == LstByTypeSex && row < m_report.typeSexes.size()) {
        type = m_report.typeSexes.at(row).typeId;
        sex = m_report.typeSexes.at(row).sex;
        line = m_report.typeSexes.at(row).typeName + QStringLiteral(" · ") + sex;
    } else {
        line = QStringLiteral("合计");
    }
    const QList<OccupancyReport::FreeRoom> rooms = m_report.freeRoomsOf(type, sex);
    qint64 beds = 0;
    for (const OccupancyReport::FreeRoom &room : rooms)
        beds += room.freeBeds;
    LblFreeRooms->setText(rooms.isEmpty()
                              ? QStringLiteral("空床位所在的房间(%1):没有空床位。").arg(line)
                              : QStringLiteral("空床位所在的房间(%1,共 %2 张):%3")
                                    .arg(line)
                                    .arg(beds)
                                    .arg(OccupancyReport::freeRoomsText(rooms)));
}

// Called again after the lists are measured, so it must cope with frames that already lie in a
// grid. The 40 pixels keep the window's borders and margins on the screen; without a screen the
// width is taken as 1000.
void FrmOccupancy::arrange()
{
    const int room = screen() ? screen()->availableGeometry().width() - 40 : 1000;
    // The summaries keep their heights at the top of their row; the longer lists fill theirs.
    auto place = [room](QGridLayout *grid, QGroupBox *first, QTreeView *firstList,
                        QGroupBox *second, QTreeView *secondList, Qt::Alignment align) {
        // Frames of 500 and 460 with 24 between and around them need 984 and fit beside each other
        // in 1000; at 480 for the second they need 1004 and are stacked.
        const bool sideBySide =
            frameWidthFor(first, firstList) + frameWidthFor(second, secondList) + 24 <= room;
        // Removing takes a widget out of the grid without deleting it, which frees its old cell
        // before it gets a new one.
        grid->removeWidget(first);
        grid->removeWidget(second);
        grid->addWidget(first, 0, 0, align);
        grid->addWidget(second, sideBySide ? 0 : 1, sideBySide ? 1 : 0, align);
        grid->setColumnStretch(0, 1);
        // The stretch has to go back to 0 when stacked, or a grid that was side by side before
        // would keep width for an empty column.
        grid->setColumnStretch(1, sideBySide ? 1 : 0);
    };
    place(m_top, FrameType, LstByType, FrameSex, LstBySex, Qt::AlignTop);
    place(m_middle, FrameTypeSex, LstByTypeSex, FrameIssues, LstIssues, {});
}

// The caller has to take over the chart: the view does in redrawChart, the scene in printout. The
// bar sets pass to the series, and the series and axes to the chart.
QChart *FrmOccupancy::makeChart(const OccupancyReport &report, int ticks)
{
    auto *occupied = new QBarSet(occupiedText);
    auto *free = new QBarSet(freeText);
    auto *closed = new QBarSet(closedText);
    QStringList categories;
    qint64 highest = 0;
    for (const OccupancyReport::TypeLine &line : report.types) {
        categories.append(LongTexts::forList(line.typeName));
        *occupied << qreal(line.students);
        *free << qreal(line.freeBeds);
        *closed << qreal(line.closedBeds);
        // The three bars of a type stand next to each other, not stacked, so the axis has to reach
        // the highest single bar and not their sum.
        highest = qMax(highest, qMax(line.students, qMax(line.freeBeds, line.closedBeds)));
    }
    auto *series = new QBarSeries;
    series->append(occupied);
    series->append(free);
    series->append(closed);

    auto *chart = new QChart;
    chart->addSeries(series);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto *types = new QBarCategoryAxis;
    types->append(categories);
    chart->addAxis(types, Qt::AlignBottom);
    // An axis can be attached only when it and the series are already in the same chart, hence the
    // order here and for the axis of beds.
    series->attachAxis(types);
    auto *beds = new QValueAxis;
    const qint64 step = labelStep(highest, ticks);
    // Rounded up to a whole step, so that the top label is not below any bar: 37 with a step of 10
    // gives 40 and the five labels 0 to 40. With no beds at all the step is 1 and the top 1, which
    // keeps the range from being empty.
    const qint64 top = qMax<qint64>(1, (highest + step - 1) / step) * step;
    beds->setRange(0, qreal(top));
    beds->setTickCount(int(top / step) + 1);
    beds->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(beds, Qt::AlignLeft);
    series->attachAxis(beds);
    return chart;
}

ReportDocument FrmOccupancy::monthPrintout() const
{
    ReportDocument document(m_month.title(), Clock::now());
    for (const MonthReport::Section &section : m_month.sections()) {
        document.addHeading(section.title);
        if (section.table.rows.isEmpty())
            document.addText(QStringLiteral("没有记录。"));
        else
            document.addTable(section.table);
    }
    return document;
}

ReportDocument FrmOccupancy::printout() const
{
    if (TabPages->currentIndex() == 1)
        return monthPrintout();
    ReportDocument document(title, m_when);
    document.addHeading(FrameType->title());
    document.addTable(m_byType->table());
    document.addHeading(FrameSex->title());
    document.addTable(m_bySex->table());
    document.addHeading(FrameTypeSex->title());
    document.addTable(m_byTypeSex->table());
    if (m_report.hasBuildings()) {
        for (int tab = 0; tab < TabBuildings->count(); ++tab) {
            document.addHeading(TabBuildings->tabText(tab));
            document.addTable(tab == 0 ? m_byBuilding->table() : m_byBuildingTypeSex->table());
        }
    }
    document.addText(OccupancyReport::explanation());
    document.addHeading(FrameChart->title());
    // The chart drawn afresh at a size of its own, whatever the window's size.
    QGraphicsScene scene;
    QChart *chart = makeChart(m_report);
    scene.addItem(chart);
    chart->resize(900, 420);
    QImage picture(QSize(1800, 840), QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter, QRectF(picture.rect()), chart->geometry());
    }
    document.addPicture(picture);
    if (m_moves.from.isValid()) {
        document.addHeading(FrameMoves->title() + QStringLiteral("(") + m_moves.periodText() +
                            QStringLiteral(")"));
        document.addTable(m_movesByMonth->table());
        document.addTable(m_movesByType->table());
    }
    if (!m_feeTermShown.isEmpty()) {
        document.addHeading(QStringLiteral("住宿费(") + m_feeTermShown + QStringLiteral(")"));
        document.addTable(m_feeTotals->table());
    }
    document.addHeading(FrameIssues->title());
    if (m_report.issues.isEmpty())
        document.addText(QStringLiteral("没有需要注意的记录。"));
    else
        document.addTable(m_issues->table());
    return document;
}

// Like printing and saving, it passes a function rather than a finished document, so printout runs
// when ReportPrinting calls for it.
void FrmOccupancy::preview()
{
    ReportPrinting::preview(this, title, [this] { return printout(); });
}

void FrmOccupancy::print()
{
    ReportPrinting::print(this, [this] { return printout(); });
}

void FrmOccupancy::saveAsPdf()
{
    ReportPrinting::saveAsPdf(this, title, [this] { return printout(); });
}
