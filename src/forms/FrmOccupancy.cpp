#include "FrmOccupancy.h"

#include "Form1.h"
#include "common/ListExport.h"
#include "common/PrintButtons.h"
#include "common/ReportDocument.h"
#include "common/TextTableModel.h"
#include "common/WindowStyle.h"
#include "data/DBCtrl.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

const QString title = QStringLiteral("入住情况统计");
const QString occupiedText = QStringLiteral("已住人数");
const QString freeText = QStringLiteral("空床位数");

QTreeView *tableView(QGroupBox *frame, const char *name, TextTableModel *model)
{
    auto *view = new QTreeView(frame);
    view->setObjectName(QLatin1String(name));
    view->setAccessibleName(frame->title());
    view->setModel(model);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->header()->setStretchLastSection(false);
    view->header()->setSectionsMovable(false);
    auto *layout = new QVBoxLayout(frame);
    layout->addWidget(view);
    return view;
}

// Each column as wide as its widest text, with some air.
void fitColumns(QTreeView *view)
{
    for (int c = 0; c < view->model()->columnCount(); ++c) {
        view->resizeColumnToContents(c);
        view->setColumnWidth(c, view->columnWidth(c) + 10);
    }
}

// What a list needs besides its columns: its frame and a scroll bar.
int besideColumns(const QTreeView *view)
{
    return 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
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
    m_issues = new TextTableModel(this);
    FrameType = new QGroupBox(QStringLiteral("按房间类型"), this);
    FrameType->setObjectName(QStringLiteral("FrameType"));
    LstByType = tableView(FrameType, "LstByType", m_byType);
    FrameSex = new QGroupBox(QStringLiteral("按使用性别"), this);
    FrameSex->setObjectName(QStringLiteral("FrameSex"));
    LstBySex = tableView(FrameSex, "LstBySex", m_bySex);
    FrameIssues = new QGroupBox(QStringLiteral("需要注意"), this);
    FrameIssues->setObjectName(QStringLiteral("FrameIssues"));
    LstIssues = tableView(FrameIssues, "LstIssues", m_issues);
    LstIssues->header()->setStretchLastSection(true);
    LblIssueCount = new QLabel(QStringLiteral("需要注意的记录数:0"), FrameIssues);
    LblIssueCount->setObjectName(QStringLiteral("LblIssueCount"));
    FrameIssues->layout()->addWidget(LblIssueCount);
    // Three lists in one window: Ctrl+E saves the one that has the focus.
    ListExport::attach(LstByType, QStringLiteral("入住情况-按房间类型"),
                       Qt::WidgetWithChildrenShortcut);
    ListExport::attach(LstBySex, QStringLiteral("入住情况-按使用性别"),
                       Qt::WidgetWithChildrenShortcut);
    ListExport::attach(LstIssues, QStringLiteral("入住情况-需要注意"),
                       Qt::WidgetWithChildrenShortcut);

    FrameChart = new QGroupBox(QStringLiteral("各类型床位"), this);
    FrameChart->setObjectName(QStringLiteral("FrameChart"));
    ChartBeds = new QChartView(FrameChart);
    ChartBeds->setObjectName(QStringLiteral("ChartBeds"));
    ChartBeds->setAccessibleName(FrameChart->title());
    ChartBeds->setRenderHint(QPainter::Antialiasing);
    ChartBeds->setMinimumSize(420, 260);
    auto *chartLayout = new QVBoxLayout(FrameChart);
    chartLayout->addWidget(ChartBeds);

    BtnRefresh = plainButton(this, "BtnRefresh", QStringLiteral("刷新(&R)"));
    const PrintButtons printing = addPrintButtons(this);
    BtnPreview = printing.preview;
    BtnPrint = printing.print;
    BtnPdf = printing.pdf;
    BtnReturn = printing.back;
    QHBoxLayout *buttons = printing.row;
    buttons->insertWidget(0, BtnRefresh);

    auto *grid = new QGridLayout(this);
    grid->addLayout(heading, 0, 0, 1, 2);
    grid->addWidget(FrameType, 1, 0);
    grid->addWidget(FrameSex, 1, 1);
    grid->addWidget(FrameChart, 2, 0, 1, 2);
    grid->addWidget(FrameIssues, 3, 0, 1, 2);
    grid->addLayout(buttons, 4, 0, 1, 2);
    grid->setRowStretch(1, 2);
    grid->setRowStretch(2, 3);
    grid->setRowStretch(3, 2);

    connect(BtnRefresh, &QPushButton::clicked, this, [this] { UpdateReport(); });
    connect(BtnPreview, &QPushButton::clicked, this, [this] { preview(); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { print(); });
    connect(BtnPdf, &QPushButton::clicked, this, [this] { saveAsPdf(); });
    connect(BtnReturn, &QPushButton::clicked, this, [this] { Forms::unload(this); });

    // Room for every part, within the screen where that is smaller (a laptop's), title bar and
    // borders included wherever it is centred: the lists and the chart take what there is.
    QSize wanted(1040, 860);
    if (const QScreen *at = screen())
        wanted = wanted.boundedTo(at->availableGeometry().size() - QSize(16, 64));
    resize(wanted.expandedTo(minimumSizeHint()));
}

void FrmOccupancy::showEvent(QShowEvent *event)
{
    Form<QWidget>::showEvent(event);
    centreOnScreen(this);
}

void FrmOccupancy::formLoad()
{
    UpdateReport();
}

void FrmOccupancy::formUnload()
{
    DBCtrl::CloseConn();
    // A report is looked at and left: the main menu comes back.
    Forms::show<Form1>();
}

void FrmOccupancy::UpdateReport()
{
    OccupancyReport report;
    const bool ok = report.compute([](const QString &sql, Recordset *rows) {
        if (!DBCtrl::ExecuteSQL(sql))
            return false;
        *rows = DBCtrl::Rs;
        return true;
    });
    if (!ok)
        return;
    m_report = report;
    m_when = QDateTime::currentDateTime();
    showReport();
}

void FrmOccupancy::showReport()
{
    ensurePolished(); // the columns are measured in the fonts and frames shown
    LblDate->setText(QStringLiteral("统计时间:") + ReportDocument::dateText(m_when));
    m_byType->setTable(m_report.typeTable());
    m_bySex->setTable(m_report.sexTable());
    m_issues->setTable(m_report.issueTable());
    for (QTreeView *view : {LstByType, LstBySex, LstIssues})
        fitColumns(view);
    LblIssueCount->setText(QStringLiteral("需要注意的记录数:") +
                           QString::number(m_report.issues.size()));
    QChart *previous = ChartBeds->chart();
    ChartBeds->setChart(makeChart(m_report));
    delete previous;
    // The two lists side by side as wide as their columns, each its share of the width; the
    // window made wide enough (within the screen) before it is first shown, while its layout
    // cannot tell yet.
    auto *grid = static_cast<QGridLayout *>(layout());
    grid->setColumnStretch(0, LstByType->header()->length() + besideColumns(LstByType));
    grid->setColumnStretch(1, LstBySex->header()->length() + besideColumns(LstBySex));
    if (!isVisible()) {
        const int frames = 2 * style()->pixelMetric(QStyle::PM_LayoutLeftMargin) +
                           4 * FrameType->contentsMargins().left() + 60;
        int needed = LstByType->header()->length() + besideColumns(LstByType) +
                     LstBySex->header()->length() + besideColumns(LstBySex) + frames;
        if (const QScreen *at = screen())
            needed = qMin(needed, at->availableGeometry().width() - 16);
        resize(qMax(width(), needed), height());
    }
}

QChart *FrmOccupancy::makeChart(const OccupancyReport &report)
{
    auto *occupied = new QBarSet(occupiedText);
    auto *free = new QBarSet(freeText);
    QStringList categories;
    qint64 highest = 0;
    for (const OccupancyReport::TypeLine &line : report.types) {
        categories.append(line.typeName);
        *occupied << qreal(line.students);
        *free << qreal(line.freeBeds);
        highest = qMax(highest, qMax(line.students, line.freeBeds));
    }
    auto *series = new QBarSeries;
    series->append(occupied);
    series->append(free);

    auto *chart = new QChart;
    chart->addSeries(series);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto *types = new QBarCategoryAxis;
    types->append(categories);
    chart->addAxis(types, Qt::AlignBottom);
    series->attachAxis(types);
    auto *beds = new QValueAxis;
    beds->setRange(0, qMax<qint64>(highest, 1));
    beds->setLabelFormat(QStringLiteral("%d"));
    beds->applyNiceNumbers();
    chart->addAxis(beds, Qt::AlignLeft);
    series->attachAxis(beds);
    return chart;
}

ReportDocument FrmOccupancy::printout() const
{
    ReportDocument document(title, m_when);
    document.addHeading(FrameType->title());
    document.addTable(m_byType->table());
    document.addHeading(FrameSex->title());
    document.addTable(m_bySex->table());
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
    document.addHeading(FrameIssues->title());
    if (m_report.issues.isEmpty())
        document.addText(QStringLiteral("没有需要注意的记录。"));
    else
        document.addTable(m_issues->table());
    return document;
}

void FrmOccupancy::preview()
{
    printout().preview(this);
}

void FrmOccupancy::print()
{
    printout().printAsked(this);
}

void FrmOccupancy::saveAsPdf()
{
    printout().saveAsPdfAsked(this);
}
