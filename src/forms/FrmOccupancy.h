#pragma once

#include "common/Forms.h"
#include "data/dormitory/MonthReport.h"
#include "data/dormitory/OccupancyReport.h"
#include "data/dormitory/StayMoves.h"
#include "data/store/DBCtrl.h"

#include <QDateTime>
#include <QWidget>

class QChart;
class QDateEdit;
class QChartView;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeView;
class ReportDocument;
class TextTableModel;

// The occupancy report: beds and free beds per room type, per sex and per both, the rows that
// need attention, and a chart of the beds; printed, previewed or saved as PDF. The tables
// come first, each as tall as its rows; the chart takes the room that is left and can be
// hidden. A second page, 月报, gives a month's figures of the building's registers (repairs,
// inspections, visitors, late returns, what needs attention); the buttons print the page
// shown. Closing it goes back to the main menu.
class FrmOccupancy : public Form<QWidget>
{
public:
    FrmOccupancy();

    void formLoad() override;

    // Computes the figures afresh and shows them; on a failed query the window keeps what it
    // showed (the data store has said why).
    void UpdateReport();
    // Counts the moves of the period typed in its fields; a period that cannot be read is
    // said beside them, and no moves are shown.
    void UpdateMoves();

    // The month report of the month chosen on its page, computed afresh.
    void UpdateMonth();

    // What is printed: the page shown, its tables (and the chart) as shown now.
    ReportDocument printout() const;
    ReportDocument monthPrintout() const;
    // The chart of the figures on its own, for the window and the printout, with at most
    // `ticks` labels on its axis of beds.
    static QChart *makeChart(const OccupancyReport &report, int ticks = 6);

    QLabel *LblTitle, *LblDate, *LblIssueCount, *LblExplanation;
    // The rooms that hold the free beds of the line chosen in one of the three tables.
    QLabel *LblFreeRooms;
    QGroupBox *FrameType, *FrameSex, *FrameTypeSex, *FrameChart, *FrameIssues;
    QTreeView *LstByType, *LstBySex, *LstByTypeSex, *LstIssues;
    // The moves of a period: moved in, moved out, changed room, per month and per type.
    QGroupBox *FrameMoves;
    QLineEdit *TxtMovesFrom, *TxtMovesTo;
    QPushButton *BtnMoves;
    QLabel *LblMovesMessage;
    QTabWidget *TabMoves;
    QTreeView *LstMovesByMonth, *LstMovesByType;
    // Where rooms are in buildings: each building's totals, and its free beds by type and sex.
    QGroupBox *FrameBuildings;
    QTabWidget *TabBuildings;
    QTreeView *LstByBuilding, *LstByBuildingTypeSex;
    // A term's fees: charged, paid and owed per building and type; shown once there are terms.
    QGroupBox *FrameFees;
    QComboBox *CbxFeeTerm;
    QTreeView *LstFeeTotals;
    void UpdateFees();
    QChartView *ChartBeds;
    QCheckBox *ChkChart;
    QPushButton *BtnRefresh, *BtnPreview, *BtnPrint, *BtnPdf, *BtnReturn;
    // The pages: 入住情况 and 月报.
    QTabWidget *TabPages;
    QWidget *PageOccupancy, *PageMonth;
    QDateEdit *DtpMonth;
    QPushButton *BtnMonth;
    QLabel *LblMonthTitle;
    // 报修, 卫生检查, 访客, 晚归, 需要注意, in MonthReport's order.
    QList<QGroupBox *> MonthFrames;
    QList<QTreeView *> MonthLists;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showReport();
    void showFreeRooms(const QTreeView *list, int row);
    void redrawChart();
    // Side by side where the screen is wide enough for both, else one under the other.
    void arrange();
    void preview();
    void print();
    void saveAsPdf();

    OccupancyReport m_report;
    MonthReport m_month;
    QList<TextTableModel *> m_monthTables;
    StayMoves m_moves;
    QDateTime m_when;
    TextTableModel *m_byType, *m_bySex, *m_byTypeSex, *m_issues, *m_movesByMonth, *m_movesByType,
        *m_feeTotals;
    TextTableModel *m_byBuilding, *m_byBuildingTypeSex;
    QString m_feeTermShown; // the term of the totals shown; empty when none are
    QGridLayout *m_top, *m_middle;
    // Figures of data that another window changed are figures no more.
    DBCtrl::Subscription m_changes{[this](const DBCtrl::Change &change) {
        using DBCtrl::Table;
        if (change.tables & (Table::Students | Table::Rooms | Table::Types | Table::Stays))
            UpdateReport();
        else if (change.tables & Table::Fees)
            UpdateFees();
        if (change.tables & (Table::Repairs | Table::Inspections | Table::Visits |
                             Table::LateReturns | Table::Settings | Table::Students | Table::Rooms))
            UpdateMonth();
    }};
};
