/*
 * Fits the general register window to inspection results and adds a ranking of rooms to it.
 * shape() fixes the columns, filters and texts; read() fetches the rows for what the user asked,
 * while remove() and openSelected() act on the row chosen. refreshSide() fills the ranking and
 * keeps its table in m_ranking, from which rankingPrintout() prints, so the paper carries the
 * ranking last shown and not a new query.
 */
#include "FrmInspections.h"

#include "FrmInspection.h"
#include "common/ListExport.h"
#include "common/ReportDocument.h"
#include "common/ReportPrinting.h"
#include "common/ReportView.h"
#include "common/Twips.h"
#include "data/base/Clock.h"
#include "data/dormitory/Inspections.h"
#include "data/dormitory/RegisterOperations.h"
#include "data/dormitory/RegisterSettings.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The numbers here are tied to other code: read() knows 低于合格 by its index 1 in states, and
// searched holds indexes into Inspections::resultColumns(). A column added or moved there needs
// widths and searched changed with it.
RegisterWindow::Shape shape()
{
    RegisterWindow::Shape s;
    s.name = "FrmInspections";
    s.title = QStringLiteral("卫生检查");
    s.listTitle = QStringLiteral("卫生检查结果");
    s.states = {QStringLiteral("全部"), QStringLiteral("低于合格")};
    s.dayLabel = QStringLiteral("检查日期从:");
    // Settings are watched too, because the pass mark, the pass grade and the scoring used below
    // come from RegisterSettings.
    s.watched = DBCtrl::Table::Inspections | DBCtrl::Table::Settings;
    s.columns = Inspections::resultColumns();
    s.widths = {1300, 1100, 1000, 800, 800, 800, 3600};
    s.searched = {1, 3, 6}; // 检查人, 房间, 备注
    s.idField = Inspections::roundField;
    s.deleteAsk = QStringLiteral("确定要删除这个房间的这次检查结果吗?");
    return s;
}

} // namespace

FrmInspections::FrmInspections() : FrmInspections(Opening{}) {}

// The base window is built first from shape(), so its layout already exists when the commands and
// the ranking are added.
FrmInspections::FrmInspections(Opening opening) : RegisterWindow(shape(), std::move(opening))
{
    BtnAdd = addCommand("BtnAdd", QStringLiteral("新的检查(&N)..."),
                        [] { Forms::showModal<FrmInspection>(); });
    BtnEdit =
        addCommand("BtnEdit", QStringLiteral("修改这次检查(&E)..."), [this] { openSelected(); });

    FrameRanking = new QGroupBox(this);
    FrameRanking->setObjectName(QStringLiteral("FrameRanking"));
    LstRanking = new QTreeWidget(FrameRanking);
    LstRanking->setObjectName(QStringLiteral("LstRanking"));
    LstRanking->setAccessibleName(QStringLiteral("房间排名"));
    LstRanking->setRootIsDecorated(false);
    LstRanking->setSortingEnabled(false);
    LstRanking->setMinimumHeight(twips(1200));
    LstRanking->header()->setStretchLastSection(false);
    LstRanking->setMaximumHeight(twips(1800));
    ListExport::attach(LstRanking, QStringLiteral("卫生检查排名"), Qt::WidgetShortcut);
    BtnPrintRanking = new QPushButton(QStringLiteral("打印排名(&K)..."), FrameRanking);
    BtnPrintRanking->setObjectName(QStringLiteral("BtnPrintRanking"));
    BtnPrintRanking->setAutoDefault(false);
    auto *ranking = new QVBoxLayout(FrameRanking);
    ranking->addWidget(LstRanking);
    ranking->addWidget(BtnPrintRanking, 0, Qt::AlignRight);
    // The cast relies on the base window's layout being a QVBoxLayout, and the index 2 counts the
    // items the base has already put there.
    static_cast<QVBoxLayout *>(layout())->insertWidget(2, FrameRanking);
    connect(BtnPrintRanking, &QPushButton::clicked, this, [this] {
        ReportPrinting::preview(this, QStringLiteral("卫生检查排名"),
                                [this] { return rankingPrintout(); });
    });
}

void FrmInspections::showRoom(const QString &room, bool modal)
{
    reopen<FrmInspections>(Opening{room, QString()}, modal);
}

Fallible<Recordset> FrmInspections::read(const Asked &asked)
{
    Inspections::Filter filter;
    filter.buildings = Registers::buildingsOf(asked.building);
    filter.room = asked.room;
    filter.period = asked.period;
    if (asked.state == 1) {
        // Below the office's mark, as a notice lists them.
        const Fallible<RegisterSettings::Lists> lists = RegisterSettings::read();
        if (!lists)
            return lists.outcome;
        filter.scoreBelow = qint16(lists->passMark);
        // The grades run from best to worst, so those after the pass grade are below it. With
        // grades A, B, C, D and pass grade C, at rank 2, mid(3) leaves D; if the pass grade is the
        // last one, the list is empty.
        filter.gradeIn = lists->grades.mid(lists->gradeRank(lists->passGrade) + 1);
    }
    const Fallible<Rows<Inspections::Result>> rows = Inspections::results(filter);
    if (!rows)
        return rows.outcome;
    return rows->snapshot();
}

// Only the start of the period counts. An empty or unreadable date falls back to the current month
// without a message, since the error text is dropped.
Registers::Period FrmInspections::rankedMonth() const
{
    Registers::Period asked;
    QString ignored;
    if (Registers::readPeriod(TxtFrom->text(), QString(), &asked, &ignored) && asked.from.isValid())
        return Registers::monthOf(asked.from);
    return Registers::monthOf(Clock::today());
}

void FrmInspections::refreshSide(bool afresh)
{
    const Registers::Period month = rankedMonth();
    const QString building =
        CbxBuilding->currentIndex() > 0 ? CbxBuilding->currentText() : QString();
    // Ranked again for another month or building, or when the results changed.
    const QString key = month.from.toString(Qt::ISODate) + QLatin1Char('/') + building;
    // The key joins month and building, such as 2024-03-01/A. The same key means the ranking shown
    // still holds, unless the caller asks for it afresh.
    if (!afresh && key == m_rankedFor)
        return;
    const Fallible<RegisterSettings::Lists> lists = RegisterSettings::read();
    const Fallible<QList<Inspections::Ranked>> ranked = Inspections::ranking(month, building);
    // On a failed read the old ranking stays on view, and m_rankedFor still names the month and
    // building it belongs to.
    if (!lists || !ranked)
        return;
    m_rankedFor = key;
    m_ranking = Inspections::rankingTable(*ranked, lists->scoring);
    FrameRanking->setTitle(
        QStringLiteral("%1年%2月各楼栋房间排名").arg(month.from.year()).arg(month.from.month()));
    LstRanking->clear();
    LstRanking->setHeaderLabels(m_ranking.headers);
    QList<QTreeWidgetItem *> items;
    for (const QStringList &row : std::as_const(m_ranking.rows)) {
        auto *item = new QTreeWidgetItem(row);
        for (int c = 0; c < row.size(); ++c)
            item->setTextAlignment(c,
                                   m_ranking.isNumberColumn(c) ? Qt::AlignRight : Qt::AlignHCenter);
        items.append(item);
    }
    LstRanking->addTopLevelItems(items);
    // Without buildings, the column of buildings says nothing.
    LstRanking->setColumnHidden(
        0, std::all_of(ranked->begin(), ranked->end(),
                       [](const Inspections::Ranked &r) { return r.building.isEmpty(); }));
    // Column 0 gets its width even while hidden; the header keeps it until the column is shown. An
    // empty ranking hides that column too, as all_of holds for an empty range.
    for (int c = 0; c < m_ranking.headers.size(); ++c)
        LstRanking->header()->resizeSection(c, twips(1100));
}

ReportDocument FrmInspections::rankingPrintout() const
{
    ReportDocument document(QStringLiteral("卫生检查排名"), Clock::now());
    document.addText(FrameRanking->title());
    document.addTable(m_ranking);
    return document;
}

Outcome FrmInspections::remove(qint64 id)
{
    // The id names the whole round, so the room must come from the selected row to delete one
    // result only. The selection therefore has to be still on the row the id was taken from.
    const Value room = LstEntries->rows()->value(LstEntries->selectedRow(), Inspections::roomField);
    return DBCtrl::DelInspectionResult(id, RoomId(room.toInt()));
}

void FrmInspections::openSelected()
{
    if (const qint64 id = chosenId())
        Forms::showModal<FrmInspection>(FrmInspection::Opening{id});
}
