/*
 * Shows a searchable history of stays in a dialog, with the fee balance of the selected one.
 * Filter fields, buttons and data-change notices all lead to UpdateStayList(), which turns the
 * fields into a StayHistory::Filter, reads the rows and then has the balance shown. The filter is
 * kept in m_filter beside the rows it produced, and the printout is described from it rather than
 * from the fields. Other windows come in through the static functions, which either refill a
 * window already open or create one with an Opening; formLoad() must then fill the building list
 * before the first query.
 */
#include "FrmStays.h"

#include "common/BuildingEntries.h"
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
#include "data/dormitory/Fees.h"
#include "data/dormitory/Stays.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QString title = QStringLiteral("住宿记录");
// The field that identifies a stay: UpdateStayList() finds the selected stay again by it after a
// reload, and showBalance() looks up the fees by it.
const QString idField = QStringLiteral("记录编号");

// The date passes through its ISO text because that is the form shownDate() is given here.
QString dateText(const QDate &date)
{
    return Stays::shownDate(Stays::isoText(date));
}

} // namespace

// With an empty Opening no field is filled in, so the first query covers the stays of everyone.
FrmStays::FrmStays() : FrmStays(Opening{}) {}

FrmStays::FrmStays(Opening opening)
    : m_changes([this](const DBCtrl::Change &change) {
          using DBCtrl::Table;
          // The building list is refilled first because UpdateStayList() reads the chosen entry
          // from it. The current text is passed on so that the user's choice survives the refill.
          // A change of fees alone leaves the rows as they are, so only the balance is read again.
          if (change.tables & Table::Buildings)
              fillBuildings(CbxBuilding->currentText());
          // Stays, and whether a student or room asked for is one that exists.
          if (change.tables & (Table::Stays | Table::Students | Table::Rooms | Table::Buildings))
              UpdateStayList();
          else if (change.tables & Table::Fees)
              showBalance();
      }),
      m_opening(std::move(opening))
{
    setObjectName(QStringLiteral("FrmStays"));
    setWindowTitle(QStringLiteral("Tarnwick - ") + title);
    // As a window of its own the dialog can be minimised and maximised, which suits a wide list.
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    FrameFilter = new QGroupBox(QStringLiteral("查询条件"), this);
    FrameFilter->setObjectName(QStringLiteral("FrameFilter"));
    auto *filter = new QGridLayout(FrameFilter);
    TxtStuNo = new QLineEdit(FrameFilter);
    TxtStuName = new QLineEdit(FrameFilter);
    TxtStuClass = new QLineEdit(FrameFilter);
    TxtRoomNo = new QLineEdit(FrameFilter);
    TxtFrom = new QLineEdit(FrameFilter);
    TxtTo = new QLineEdit(FrameFilter);
    // Each field takes two grid columns, its label and then its box, so four fields a row start at
    // columns 0, 2, 4 and 6. The message below spans all eight.
    addLabelledField(filter, "LblStuNo", QStringLiteral("学号:"), TxtStuNo, "TxtStuNo", 0, 0);
    addLabelledField(filter, "LblStuName", QStringLiteral("姓名:"), TxtStuName, "TxtStuName", 0, 2);
    addLabelledField(filter, "LblStuClass", QStringLiteral("班级:"), TxtStuClass, "TxtStuClass", 0,
                     4);
    addLabelledField(filter, "LblRoomNo", QStringLiteral("房间:"), TxtRoomNo, "TxtRoomNo", 0, 6);
    addLabelledField(filter, "LblFrom", QStringLiteral("住宿时间从:"), TxtFrom, "TxtFrom", 1, 0);
    addLabelledField(filter, "LblTo", QStringLiteral("到:"), TxtTo, "TxtTo", 1, 2);
    for (QLineEdit *date : {TxtFrom, TxtTo})
        date->setPlaceholderText(QStringLiteral("年/月/日"));
    CbxBuilding = new QComboBox(FrameFilter);
    LblBuilding = addLabelledField(filter, "LblBuilding", QStringLiteral("楼栋:"), CbxBuilding,
                                   "CbxBuilding", 1, 4);
    BtnQuery = plainButton(FrameFilter, "BtnQuery", QStringLiteral("查询(&Q)"));
    BtnAll = plainButton(FrameFilter, "BtnAll", QStringLiteral("全部记录(&A)"));
    auto *queryButtons = new QHBoxLayout;
    queryButtons->addStretch();
    queryButtons->addWidget(BtnQuery);
    queryButtons->addWidget(BtnAll);
    filter->addLayout(queryButtons, 1, 6, 1, 2);
    LblMessage = new QLabel(FrameFilter);
    LblMessage->setObjectName(QStringLiteral("LblMessage"));
    QPalette warning = LblMessage->palette();
    warning.setColor(QPalette::WindowText, QColor(176, 0, 0));
    LblMessage->setPalette(warning);
    filter->addWidget(LblMessage, 2, 0, 1, 8);

    FrameStays = new QGroupBox(title, this);
    FrameStays->setObjectName(QStringLiteral("FrameStays"));
    QList<RecordsetModel::Column> columns;
    // The model's columns follow the order of StayHistory::allColumns(); UpdateStayList() hides
    // columns by that same index, and the widths below are listed by position too. The alignment
    // test runs before the append, so just the first column is left-aligned. The lambda holds a
    // copy of the column, as it is called long after the loop has ended.
    for (const StayHistory::Column &column : StayHistory::allColumns())
        columns.append({column.header, column.field,
                        columns.isEmpty() ? Qt::AlignLeft : Qt::AlignHCenter,
                        [column](const Value &value) { return StayHistory::text(column, value); },
                        StayHistory::isDate(column)});
    LstStays = new ReportView(
        new RecordsetModel(columns),
        {900, 1200, 600, 1700, 1500, 1100, 800, 600, 1100, 1300, 1300, 1100, 1200, 1200, 1800},
        FrameStays);
    LstStays->setObjectName(QStringLiteral("LstStays"));
    LstStays->setAccessibleName(title);
    LstStays->setMinimumSize(twips(9615), twips(4500));
    ListExport::attach(LstStays, title);
    LblResultSum = new QLabel(QStringLiteral("结果记录数:0"), FrameStays);
    LblResultSum->setObjectName(QStringLiteral("LblResultSum"));
    // The fees of the selected stay's residence (its move-in and the changes of room after it).
    LblBalance = new QLabel(FrameStays);
    LblBalance->setObjectName(QStringLiteral("LblBalance"));
    auto *sums = new QHBoxLayout;
    sums->addWidget(LblResultSum);
    sums->addStretch();
    sums->addWidget(LblBalance);
    auto *list = new QVBoxLayout(FrameStays);
    list->addWidget(LstStays, 1);
    list->addLayout(sums);
    // The balance follows the selection, whether the user moves it or a reload does.
    connect(LstStays->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showBalance(); });

    const PrintButtons printing = addPrintButtonsWithClose(this);
    BtnPreview = printing.preview;
    BtnPrint = printing.print;
    BtnPdf = printing.pdf;
    BtnClose = printing.back;

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FrameFilter);
    layout->addWidget(FrameStays, 1);
    layout->addLayout(printing.row);
    setTabChain({TxtStuNo, TxtStuName, TxtStuClass, TxtRoomNo, TxtFrom, TxtTo, CbxBuilding,
                 BtnQuery, BtnAll, LstStays, BtnPreview, BtnPrint, BtnPdf, BtnClose});

    connect(BtnQuery, &QPushButton::clicked, this, [this] { UpdateStayList(); });
    // Enter in a field asks, as the button does.
    for (QLineEdit *field : {TxtStuNo, TxtStuName, TxtStuClass, TxtRoomNo, TxtFrom, TxtTo})
        connect(field, &QLineEdit::returnPressed, this, [this] { UpdateStayList(); });
    connect(BtnAll, &QPushButton::clicked, this, [this] {
        // Clearing the fields and setting the index in code emit neither returnPressed nor
        // activated, so the query runs once, after everything has been reset.
        for (QLineEdit *field : {TxtStuNo, TxtStuName, TxtStuClass, TxtRoomNo, TxtFrom, TxtTo})
            field->clear();
        CbxBuilding->setCurrentIndex(0);
        UpdateStayList();
    });
    // activated comes from the user's choice only; currentIndexChanged would also run the query
    // while fillBuildings() rebuilds the entries.
    connect(CbxBuilding, &QComboBox::activated, this, [this] { UpdateStayList(); });
    // A callable rather than a finished document: the rows are laid out only after worthPrinting()
    // has agreed.
    const auto document = [this] { return printout(); };
    connect(BtnPreview, &QPushButton::clicked, this, [this, document] {
        if (worthPrinting())
            ReportPrinting::preview(this, title, document);
    });
    connect(BtnPrint, &QPushButton::clicked, this, [this, document] {
        if (worthPrinting())
            ReportPrinting::print(this, document);
    });
    connect(BtnPdf, &QPushButton::clicked, this, [this, document] {
        if (worthPrinting())
            ReportPrinting::saveAsPdf(this, title, document);
    });
    connect(BtnClose, &QPushButton::clicked, this, [this] { close(); });
    // These are model positions, in which hidden columns count as well. A column inserted before
    // one of them shifts the numbers to be given here.
    m_find = new FindDialog(LstStays, {0, 1, 3, 5, 6}, this); // 学号, 姓名, 班级, 楼栋, 房间

    // Room for every column, within the screen where that is smaller, title bar and borders
    // included; a screen too small for the window's least makes it scroll.
    QSize wanted(twips(14400), twips(9000));
    if (const QScreen *at = screen())
        wanted = wanted.boundedTo(at->availableGeometry().size() - QSize(16, 64));
    resize(wanted.expandedTo(minimumSizeHint()));
}

void FrmStays::formLoad()
{
    // The widths kept before the building and the bed came between the columns would fall on
    // the wrong columns: they are left for the defaults.
    LstStays->rememberIn(QStringLiteral("lists/FrmStays/LstStays"));
    // Setting the fields starts no query, so the list is read once, at the end, with the student,
    // room and building all in place.
    TxtStuNo->setText(m_opening.studentNo);
    TxtRoomNo->setText(m_opening.roomNo);
    fillBuildings(m_opening.building);
    UpdateStayList();
}

void FrmStays::fillBuildings(const QString &chosen)
{
    // The stays keep the building's name of then: the filter goes by the name.
    BuildingEntries::fill(CbxBuilding, BuildingEntries::Kind::Filter);
    // A name no longer in the list gives -1, which becomes 0, the first entry; UpdateStayList()
    // takes that as no building filter. With nothing chosen, the entry that fill() leaves selected
    // stands.
    if (!chosen.isEmpty())
        CbxBuilding->setCurrentIndex(qMax(0, CbxBuilding->findText(chosen, Qt::MatchExactly)));
}

void FrmStays::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOnScreen(this);
}

void FrmStays::reject()
{
    // Esc takes the same way out as the close button, in place of QDialog's own reject().
    close();
}

void FrmStays::UpdateStayList()
{
    const BusyCursor busy; // a long history
    QString message;
    StayHistory::Filter filter;
    // The same message is handed to readFilter() and later to find(). After a successful query
    // whatever they left in it is shown, and an empty one wipes an earlier complaint.
    if (!StayHistory::readFilter(TxtStuNo->text(), TxtStuName->text(), TxtStuClass->text(),
                                 TxtRoomNo->text(), TxtFrom->text(), TxtTo->text(), &filter,
                                 &message)) {
        // The filter is reset along with the rows, so that a printout does not describe the empty
        // list by the previous query.
        m_filter = StayHistory::Filter();
        LstStays->rows()->setRows(Recordset());
        LblResultSum->setText(QStringLiteral("结果记录数:0"));
        LblMessage->setText(message);
        return;
    }
    // Entry 0 stands for any building; from entry 1 on, the text is the building's name.
    if (CbxBuilding->currentIndex() > 0)
        filter.buildings = {CbxBuilding->currentText()};
    const Fallible<Recordset> found = StayHistory::find(filter, &message);
    if (!found)
        return; // the data store has said why; the list stays as it was
    // The stay's number is taken before the rows are replaced, since the same row may hold another
    // stay afterwards.
    const Value kept = LstStays->rows()->value(LstStays->selectedRow(), idField);
    // Stored only once the read has succeeded: after a failure the old rows stay, and the old
    // filter still describes them.
    m_filter = filter;
    LstStays->rows()->setRows(*found);
    // The building, the bed and the registrar's numbers show when a stay listed has one.
    const QList<StayHistory::Column> shown = StayHistory::shownColumns(*found);
    const QList<StayHistory::Column> &all = StayHistory::allColumns();
    // A column is hidden when no shown column has its field. With fields a, b, c of which a and c
    // are shown, index 1 is hidden. Each pass sets every column, so one hidden by the last query
    // comes back when it is needed.
    for (qsizetype c = 0; c < all.size(); ++c)
        LstStays->setColumnHidden(int(c), std::none_of(shown.cbegin(), shown.cend(),
                                                       [&](const StayHistory::Column &column) {
                                                           return column.field == all[c].field;
                                                       }));
    const int count = found->recordCount();
    LblResultSum->setText(QStringLiteral("结果记录数:") + QString::number(count));
    // The first row is the fallback for when the stay selected before is not among the new rows.
    LstStays->selectFirstRow();
    if (const int row = LstStays->rows()->rowWith(idField, kept); row >= 0)
        LstStays->selectRow(row);
    // Called outright because currentRowChanged is silent when the row number stays the same,
    // though the stay or its fees may be different now.
    showBalance();
    LblMessage->setText(message);
}

void FrmStays::showBalance()
{
    const Value stay = LstStays->rows()->value(LstStays->selectedRow(), idField);
    // No stay is selected, as in an empty list: the text of the last one must not remain.
    if (stay.isNull()) {
        LblBalance->clear();
        return;
    }
    const Fallible<QHash<qint64, Fees::Balance>> balances = Fees::balancesOfStays({stay.toInt()});
    if (!balances)
        return;
    // The result is keyed by stay number. A stay without an entry gets the wording balanceText()
    // has for no balance, instead of made-up zero amounts.
    const auto found = balances->constFind(stay.toInt());
    LblBalance->setText(
        QStringLiteral("所选住宿的住宿费:") +
        (found == balances->constEnd()
             ? balanceText(std::nullopt)
             : QStringLiteral("应缴 %1,已缴 %2,%3")
                   .arg(found->charged.shown(), found->paid.shown(), balanceText(found->owed()))));
}

void FrmStays::showStudent(qint16 studentNo, bool modal)
{
    // The room is left empty, so student 12 opens as "12" with no room and no building.
    showFiltered(QString::number(studentNo), QString(), modal);
}

void FrmStays::showRoom(qint16 roomNo, bool modal, const QString &building)
{
    showFiltered(QString(), QString::number(roomNo), modal, building);
}

void FrmStays::addMenuItem(ReportView *list, Of of, const std::function<QString()> &selected,
                           const QString &nothingSelected, bool modal,
                           const std::function<QString()> &building)
{
    // The lambda copies the callbacks and calls them when the item is used, so they see the
    // selection of that moment; whatever they refer to must live as long as the list. The number
    // has to fit 16 bits, as toShort() gives 0 for any other text. The building is asked for rooms
    // only, and without that callback any building matches.
    list->addMenuAction(QStringLiteral("查看住宿记录(&H)..."), "showStays",
                        QKeySequence(Qt::CTRL | Qt::Key_H), [=] {
                            const QString number = selected();
                            if (number.isEmpty())
                                msgBox(nothingSelected);
                            else if (of == Of::Student)
                                showStudent(number.toShort(), modal);
                            else
                                showRoom(number.toShort(), modal,
                                         building ? building() : QString());
                        });
}

void FrmStays::showFiltered(const QString &studentNo, const QString &roomNo, bool modal,
                            const QString &building)
{
    if (FrmStays *open = Forms::find<FrmStays>()) {
        if (!modal) {
            // m_opening is fixed at construction, so an open window takes the new request through
            // its fields. The remaining ones are emptied first, or an earlier name, class or date
            // would narrow the result.
            for (QLineEdit *field :
                 {open->TxtStuName, open->TxtStuClass, open->TxtFrom, open->TxtTo})
                field->clear();
            open->TxtStuNo->setText(studentNo);
            open->TxtRoomNo->setText(roomNo);
            open->fillBuildings(building);
            open->UpdateStayList();
            Forms::show<FrmStays>();
            return;
        }
        // Shown modeless, it cannot become modal: a fresh one opens, over the window asking;
        // closing it leads nowhere else.
        Forms::leadsBackToMenu(open, false);
        Forms::unload(open);
    }
    // Reached when no window was open, or when the open one has just been unloaded to make way for
    // a modal one.
    if (modal)
        Forms::showModal<FrmStays>(Opening{studentNo, roomNo, building});
    else
        Forms::show<FrmStays>(Opening{studentNo, roomNo, building});
}

QString FrmStays::filterText() const
{
    QStringList parts;
    // The test is whether a number was given, not its value, so a student number 0 is printed too.
    if (m_filter.studentNo)
        parts.append(QStringLiteral("学号 %1").arg(*m_filter.studentNo));
    if (!m_filter.name.isEmpty())
        parts.append(QStringLiteral("姓名含“%1”").arg(m_filter.name));
    if (!m_filter.className.isEmpty())
        parts.append(QStringLiteral("班级含“%1”").arg(m_filter.className));
    if (m_filter.roomNo)
        parts.append(QStringLiteral("房间 %1").arg(*m_filter.roomNo));
    if (!m_filter.buildings.isEmpty())
        parts.append(QStringLiteral("楼栋 %1").arg(m_filter.buildings.join(QStringLiteral("、"))));
    // One date is enough. The missing one is left empty, and simplified() removes the doubled or
    // trailing space this leaves around 至.
    if (m_filter.from.isValid() || m_filter.to.isValid())
        parts.append(QStringLiteral("住宿时间 %1 至 %2")
                         .arg(m_filter.from.isValid() ? dateText(m_filter.from) : QString(),
                              m_filter.to.isValid() ? dateText(m_filter.to) : QString())
                         .simplified());
    return parts.isEmpty() ? QStringLiteral("全部住宿记录")
                           : QStringLiteral("查询条件:") + parts.join(QStringLiteral(";"));
}

bool FrmStays::worthPrinting()
{
    // Some thirty rows a page: a whole history is thousands of pages, and minutes to lay out.
    constexpr int manyRows = 2000;
    const int rows = LstStays->model()->rowCount();
    // Up to 2000 rows print without a question. At 2001 the box names 2001 / 30 + 1 = 67 pages, an
    // estimate that rounds up.
    return rows <= manyRows ||
           msgBox(QStringLiteral("要打印的住宿记录有 %1 条,约 %2 页,需要较长的时间。\r\n"
                                 "确定要打印吗?(可以先用查询条件缩小范围)")
                      .arg(rows)
                      .arg(rows / 30 + 1),
                  MsgButtons::OkCancel) == MsgAnswer::Ok;
}

ReportDocument FrmStays::printout() const
{
    ReportDocument document(title, Clock::now());
    document.setOrientation(QPageLayout::Landscape); // twelve columns
    // The filter line, the table and the count all come from what the last query left in the
    // window, so they agree even if the fields have been edited since.
    document.addText(filterText());
    document.addTable(ListExport::shownRows(LstStays));
    document.addText(LblResultSum->text());
    return document;
}
