#pragma once

#include "common/Forms.h"
#include "data/DBCtrl.h"
#include "data/OccupancyReport.h"

#include <QDateTime>
#include <QWidget>

class QChart;
class QChartView;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeView;
class ReportDocument;
class TextTableModel;

// The occupancy report: beds and free beds per room type and per sex, a chart of them, and
// the rows that need attention; printed, previewed or saved as PDF. Closing it goes back to
// the main menu.
class FrmOccupancy : public Form<QWidget>
{
public:
    FrmOccupancy();

    void formLoad() override;
    void formUnload() override;

    // Computes the figures afresh and shows them; on a failed query the window keeps what it
    // showed (the data store has said why).
    void UpdateReport();

    // What is printed: the tables and the chart as shown now.
    ReportDocument printout() const;
    // The chart of the figures on its own, for the window and the printout.
    static QChart *makeChart(const OccupancyReport &report);

    QLabel *LblTitle, *LblDate, *LblIssueCount;
    QGroupBox *FrameType, *FrameSex, *FrameChart, *FrameIssues;
    QTreeView *LstByType, *LstBySex, *LstIssues;
    QChartView *ChartBeds;
    QPushButton *BtnRefresh, *BtnPreview, *BtnPrint, *BtnPdf, *BtnReturn;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showReport();
    void preview();
    void print();
    void saveAsPdf();

    OccupancyReport m_report;
    QDateTime m_when;
    TextTableModel *m_byType, *m_bySex, *m_issues;
    // Figures of data that another window changed are figures no more.
    DBCtrl::Subscription m_changes{[this](const DBCtrl::Change &change) {
        if (change.tables & (DBCtrl::Table::Students | DBCtrl::Table::Rooms | DBCtrl::Table::Types))
            UpdateReport();
    }};
};
