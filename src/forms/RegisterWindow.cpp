/*
 * Builds and runs a window that lists a register's entries: filters above, the list in the middle,
 * commands and printing below. A derived class describes itself with a Shape, adds its commands in
 * its constructor, and answers read(), remove() and openSelected(). formLoad() then does the first
 * fill, and from there each query goes through UpdateList(): the filters are parsed into an Asked,
 * read() fetches the rows, fill() shows them and refreshSide() follows. A subscription to data
 * changes runs the same path, with m_afresh telling refreshSide() that more than the filters
 * changed. m_asked keeps the filters of the rows on show, for the printed heading.
 */
#include "RegisterWindow.h"

#include "common/BusyCursor.h"
#include "common/FindDialog.h"
#include "common/LabelledField.h"
#include "common/ListExport.h"
#include "common/MessageBox.h"
#include "common/PrintButtons.h"
#include "common/ReportDocument.h"
#include "common/ReportPrinting.h"
#include "common/ReportView.h"
#include "common/RightControls.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "data/base/Clock.h"
#include "data/base/RoomNames.h"
#include "data/dormitory/Buildings.h"
#include "data/dormitory/Rooms.h"
#include "data/dormitory/Students.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace {

// The first entry of the building filter; readAsked() takes index 0 as no restriction, so it must
// stay first.
const QString allBuildings = QStringLiteral("所有楼栋");

// Some thirty rows a page: a year of a register is hundreds of pages.
constexpr int manyRows = 2000;

// How a column's value reads in a list. As stored: the list's own text of the value, without a
// call a cell. A moment: made once for each stored text while the list is painted (a local
// time is costly to make, and a list asks for a cell's text several times a paint).
std::function<QString(const Value &)> textOf(const Registers::Column &column)
{
    // An empty function, not one that returns empty text: it leaves the text to the list.
    if (column.shown == Registers::Column::Shown::AsStored)
        return {};
    if (column.shown != Registers::Column::Shown::Time)
        return [column](const Value &value) { return Registers::text(column, value); };
    // Held by a shared pointer because a std::function is copied along with its captures; the
    // copies then share one cache instead of each filling its own.
    auto made = std::make_shared<QHash<QString, QString>>();
    return [column, made](const Value &value) {
        const QString stored = value.toString();
        if (const auto it = made->constFind(stored); it != made->constEnd())
            return *it;
        // Keeps the cache bounded while the window stays open: at 4096 texts it is emptied whole,
        // and the cells painted next fill it again.
        if (made->size() >= 4096)
            made->clear();
        return *made->insert(stored, Registers::text(column, value));
    };
}

RecordsetModel *modelOf(const QList<Registers::Column> &columns)
{
    QList<RecordsetModel::Column> shown;
    for (const Registers::Column &column : columns) {
        const bool date = column.shown == Registers::Column::Shown::Date;
        shown.append({column.header, column.field,
                      column.number || column.shown == Registers::Column::Shown::Money
                          ? Qt::AlignRight | Qt::AlignVCenter
                          : Qt::AlignHCenter | Qt::AlignVCenter,
                      textOf(column), date});
    }
    return new RecordsetModel(shown);
}

} // namespace

// Creates the widgets but reads no entries: read() is pure virtual and the derived part does not
// exist yet at this point, so the first fill waits for formLoad(). The subscription's handler uses
// the widgets made below, and refills the building filter before the list, because the list is
// read with the building chosen there.
RegisterWindow::RegisterWindow(Shape shape, Opening opening)
    : m_shape(std::move(shape)), m_changes([this](const DBCtrl::Change &change) {
          using DBCtrl::Table;
          // The register, and the rooms and students its entries name.
          if (change.tables & Table::Buildings)
              fillBuildings();
          if (change.tables &
              (m_shape.watched | Table::Rooms | Table::Students | Table::Buildings)) {
              // Set before the refill, which hands it on to refreshSide() and resets it.
              m_afresh = true;
              UpdateList();
          }
      }),
      m_opening(std::move(opening))
{
    // formLoad() also builds the key of the list's remembered layout from this name, so a changed
    // name loses what users have kept.
    setObjectName(QLatin1String(m_shape.name));
    setWindowTitle(QStringLiteral("Tarnwick - ") + m_shape.title);
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    FrameFilter = new QGroupBox(QStringLiteral("查询条件"), this);
    FrameFilter->setObjectName(QStringLiteral("FrameFilter"));
    auto *filter = new QGridLayout(FrameFilter);
    CbxBuilding = new QComboBox(FrameFilter);
    CbxBuilding->addItem(allBuildings);
    addLabelledField(filter, "LblBuilding", QStringLiteral("楼栋:"), CbxBuilding, "CbxBuilding", 0,
                     0);
    TxtRoomNo = new QLineEdit(FrameFilter);
    addLabelledField(filter, "LblRoomNo", QStringLiteral("房间:"), TxtRoomNo, "TxtRoomNo", 0, 2);
    TxtStuNo = new QLineEdit(FrameFilter);
    QLabel *student =
        addLabelledField(filter, "LblStuNo", QStringLiteral("学号:"), TxtStuNo, "TxtStuNo", 0, 4);
    // The field is created even where it is hidden, so that code which clears, fills or connects
    // it needs no null check.
    student->setVisible(m_shape.byStudent);
    TxtStuNo->setVisible(m_shape.byStudent);
    // A register without states has no such filter.
    CbxState = nullptr;
    if (!m_shape.states.isEmpty()) {
        CbxState = new QComboBox(FrameFilter);
        CbxState->addItems(m_shape.states);
        addLabelledField(filter, "LblState", QStringLiteral("状态:"), CbxState, "CbxState", 0, 6);
    }
    TxtFrom = new QLineEdit(FrameFilter);
    TxtTo = new QLineEdit(FrameFilter);
    addLabelledField(filter, "LblFrom", m_shape.dayLabel, TxtFrom, "TxtFrom", 1, 0);
    addLabelledField(filter, "LblTo", QStringLiteral("到:"), TxtTo, "TxtTo", 1, 2);
    for (QLineEdit *date : {TxtFrom, TxtTo})
        date->setPlaceholderText(QStringLiteral("年/月/日"));
    BtnQuery = plainButton(FrameFilter, "BtnQuery", QStringLiteral("查询(&Q)"));
    BtnAll = plainButton(FrameFilter, "BtnAll", QStringLiteral("全部记录(&A)"));
    auto *queryButtons = new QHBoxLayout;
    queryButtons->addStretch();
    queryButtons->addWidget(BtnQuery);
    queryButtons->addWidget(BtnAll);
    filter->addLayout(queryButtons, 1, 4, 1, 4);
    LblMessage = new QLabel(FrameFilter);
    LblMessage->setObjectName(QStringLiteral("LblMessage"));
    QPalette warning = LblMessage->palette();
    warning.setColor(QPalette::WindowText, QColor(176, 0, 0));
    LblMessage->setPalette(warning);
    filter->addWidget(LblMessage, 2, 0, 1, 8);

    FrameList = new QGroupBox(m_shape.listTitle, this);
    FrameList->setObjectName(QStringLiteral("FrameList"));
    LstEntries = new ReportView(modelOf(m_shape.columns), m_shape.widths, FrameList);
    LstEntries->setObjectName(QStringLiteral("LstEntries"));
    LstEntries->setAccessibleName(m_shape.listTitle);
    LstEntries->setMinimumSize(twips(9615), twips(3600));
    ListExport::attach(LstEntries, m_shape.listTitle);
    // The list may be opened with nothing in it; openSelected() is called only with a row
    // selected.
    LstEntries->onOpen = [this] {
        if (LstEntries->selectedRow() < 0)
            msgBox(QStringLiteral("列表中没有记录!"));
        else
            openSelected();
    };
    LblCount = new QLabel(QStringLiteral("结果记录数:0"), FrameList);
    LblCount->setObjectName(QStringLiteral("LblCount"));
    auto *list = new QVBoxLayout(FrameList);
    list->addWidget(LstEntries, 1);
    list->addWidget(LblCount);

    m_commands = new QHBoxLayout;
    BtnDelete = plainButton(this, "BtnDelete", QStringLiteral("删除(&D)"));
    // Asks in order: chosenId() gives 0 after its own message when nothing is selected, which
    // skips the question; remove() runs only after a yes.
    connect(BtnDelete, &QPushButton::clicked, this, [this] {
        if (const qint64 id = chosenId();
            id && confirmed(m_shape.deleteAsk, QStringLiteral("删除")))
            told(remove(id));
    });
    offerOnlyWith(BtnDelete, Rights::Right::DeleteEntries);
    const PrintButtons printing = addPrintButtons(this);
    BtnPreview = printing.preview;
    BtnPrint = printing.print;
    BtnPdf = printing.pdf;
    BtnClose = printing.back;
    // This stretch stays the last item of the row. addCommand() and formLoad() insert just before
    // it, which keeps the buttons to the left. BtnDelete is not in the row yet.
    m_commands->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FrameFilter);
    layout->addWidget(FrameList, 1);
    layout->addLayout(m_commands);
    layout->addLayout(printing.row);

    connect(BtnQuery, &QPushButton::clicked, this, [this] { UpdateList(); });
    for (QLineEdit *field : {TxtRoomNo, TxtStuNo, TxtFrom, TxtTo})
        connect(field, &QLineEdit::returnPressed, this, [this] { UpdateList(); });
    // activated comes from the user's choice, not from setCurrentIndex(), so fillBuildings() and
    // the reset below can move the selection without starting a query.
    connect(CbxBuilding, &QComboBox::activated, this, [this] { UpdateList(); });
    if (CbxState)
        connect(CbxState, &QComboBox::activated, this, [this] { UpdateList(); });
    // Resets the hidden student field too, then lists once, after the last filter is cleared.
    connect(BtnAll, &QPushButton::clicked, this, [this] {
        for (QLineEdit *field : {TxtRoomNo, TxtStuNo, TxtFrom, TxtTo})
            field->clear();
        CbxBuilding->setCurrentIndex(0);
        if (CbxState)
            CbxState->setCurrentIndex(0);
        UpdateList();
    });
    // True when printing may go on. Up to 2000 rows pass without a question; 2001 rows ask, with
    // 2001 / 30 + 1 = 67 pages as the estimate.
    const auto worthPrinting = [this] {
        const int rows = LstEntries->model()->rowCount();
        return rows <= manyRows ||
               msgBox(QStringLiteral("要打印的记录有 %1 条,约 %2 页,需要较长的时间。\r\n"
                                     "确定要打印吗?(可以先用查询条件缩小范围)")
                          .arg(rows)
                          .arg(rows / 30 + 1),
                      MsgButtons::OkCancel) == MsgAnswer::Ok;
    };
    // Makes the document when it is called, so it holds the list as it stands then and not as it
    // was when the window was built.
    const auto document = [this] { return printout(); };
    connect(BtnPreview, &QPushButton::clicked, this, [=, this] {
        if (worthPrinting())
            ReportPrinting::preview(this, m_shape.listTitle, document);
    });
    connect(BtnPrint, &QPushButton::clicked, this, [=, this] {
        if (worthPrinting())
            ReportPrinting::print(this, document);
    });
    connect(BtnPdf, &QPushButton::clicked, this, [=, this] {
        if (worthPrinting())
            ReportPrinting::saveAsPdf(this, m_shape.listTitle, document);
    });
    connect(BtnClose, &QPushButton::clicked, this, [this] { close(); });
    m_find = new FindDialog(LstEntries, m_shape.searched, this);
}

// Runs after the derived constructor, whose commands and side list must be in place before the
// delete button is added and the size worked out. The buildings are filled and the opening's
// filters set before UpdateList(), so the first query is already the narrowed one.
void RegisterWindow::formLoad()
{
    // After the window's own commands.
    m_commands->insertWidget(m_commands->count() - 1, BtnDelete);
    LstEntries->rememberIn(QStringLiteral("lists/%1/LstEntries").arg(objectName()));
    fillBuildings();
    TxtRoomNo->setText(m_opening.roomNo);
    TxtStuNo->setText(m_opening.studentNo);
    UpdateList();
    // Room for every column, within the screen where that is smaller, title bar and borders
    // included; a screen too small for the window's least makes it scroll.
    layout()->activate();
    // Bounded by the screen first and widened to the least size last, so the least size wins. With
    // 1366 by 728 available, the 16 by 64 kept for the frame leaves at most 1350 by 664.
    QSize wanted(twips(14400), twips(9000));
    if (const QScreen *at = screen())
        wanted = wanted.boundedTo(at->availableGeometry().size() - QSize(16, 64));
    resize(wanted.expandedTo(minimumSizeHint()));
}

void RegisterWindow::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOnScreen(this);
}

// Replaces QDialog's own reject(), which would merely hide the dialog; Esc now goes the same way
// as BtnClose.
void RegisterWindow::reject()
{
    close();
}

// Buttons appear in the order of the calls: with only the stretch in the row the first goes to
// place 0, the next to place 1, each pushing the stretch on. Call it from the derived constructor,
// so that formLoad() puts 删除 after them.
QPushButton *RegisterWindow::addCommand(const char *name, const QString &text,
                                        const std::function<void()> &clicked)
{
    QPushButton *button = plainButton(this, name, text);
    m_commands->insertWidget(m_commands->count() - 1, button);
    connect(button, &QPushButton::clicked, this, clicked);
    return button;
}

// Creates the frame and hands it back through the first argument; the window owns it, and the
// frame owns the list. The list starts empty and is filled with fill(), given the same columns.
ReportView *RegisterWindow::addSideList(QGroupBox **frame, const char *frameName,
                                        const char *listName, const QString &title,
                                        const QList<Registers::Column> &columns,
                                        const QList<int> &widths)
{
    *frame = new QGroupBox(title, this);
    (*frame)->setObjectName(QLatin1String(frameName));
    auto *list = new ReportView(modelOf(columns), widths, *frame);
    list->setObjectName(QLatin1String(listName));
    list->setAccessibleName(title);
    list->setMinimumHeight(twips(1200));
    list->setMaximumHeight(twips(1800));
    // Its own Ctrl+E, where the focus is, beside the entries'.
    ListExport::attach(list, title, Qt::WidgetShortcut);
    auto *inside = new QVBoxLayout(*frame);
    inside->addWidget(list);
    // Places 0 and 1 are the filters and the entries, so 2 is directly under the entries and above
    // the commands. A second side list would land above the first. The cast relies on the
    // constructor having made a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(2, *frame);
    return list;
}

// The columns must be those the list was built with, in the same order, because the position in
// them is used as the list's column number. Which to show is decided from the new rows, so a
// column hidden for one query can come back with the next.
void RegisterWindow::fill(ReportView *list, const QList<Registers::Column> &columns,
                          const Recordset &rows)
{
    list->rows()->setRows(rows);
    // Columns no row has a value in (a building while rooms have none) stay out of sight.
    const QList<Registers::Column> shown = Registers::shownColumns(columns, rows);
    for (qsizetype c = 0; c < columns.size(); ++c) {
        bool visible = false;
        for (const Registers::Column &column : shown)
            visible = visible || column.field == columns.at(c).field;
        // Only a change lays the header out again.
        if (list->isColumnHidden(int(c)) == visible)
            list->setColumnHidden(int(c), !visible);
    }
}

// Surrounding blanks are allowed. The range is checked before the cast, which would otherwise turn
// 40000 into -25536, the number of some other student; here 40000 gives none, as do empty text and
// letters.
std::optional<qint16> RegisterWindow::numberTyped(const QString &typed)
{
    bool ok = false;
    const int number = typed.trimmed().toInt(&ok);
    if (!ok || number < -32768 || number > 32767)
        return std::nullopt;
    return qint16(number);
}

// Empty in three cases: the text is no 16-bit number, the query failed, or nobody was found.
QString RegisterWindow::studentText(const QString &typed)
{
    const std::optional<qint16> number = numberTyped(typed);
    if (!number)
        return QString();
    const Fallible<std::optional<Students::Student>> found = Students::withNumber(*number);
    if (!found || !*found)
        return QString();
    return QStringLiteral("%1,房间 %2").arg((*found)->name).arg((*found)->roomNo);
}

// On failure the room is left untouched and the message is the lookup's own text.
bool RegisterWindow::readRoom(const QString &typed, RoomId *room, QString *message)
{
    // As the user names it: "3号楼 512", or a number where that names one room.
    const Fallible<Rooms::Room> found = Rooms::named(typed);
    if (!found) {
        *message = found.outcome.text;
        return false;
    }
    *room = found->id;
    return true;
}

// Filters left empty keep the defaults of Asked, which mean no restriction. It stops at the first
// bad field, with the message set and the later fields unread, so the result is to be used only
// when true is returned.
bool RegisterWindow::readAsked(Asked *asked, QString *message) const
{
    if (CbxBuilding->currentIndex() > 0)
        asked->building = CbxBuilding->currentText();
    if (!TxtRoomNo->text().trimmed().isEmpty() &&
        !readRoom(TxtRoomNo->text(), &asked->room, message))
        return false;
    // Without byStudent the field is hidden, so a number in it must not narrow the list unseen.
    if (m_shape.byStudent && !TxtStuNo->text().trimmed().isEmpty()) {
        asked->student = numberTyped(TxtStuNo->text());
        if (!asked->student) {
            *message = studentNoMessage;
            return false;
        }
    }
    if (!Registers::readPeriod(TxtFrom->text(), TxtTo->text(), &asked->period, message))
        return false;
    // No filter and no selection (index -1) both count as 0, the entry for all.
    asked->state = CbxState ? qMax(0, CbxState->currentIndex()) : 0;
    return true;
}

// Ends in one of three ways. Bad input empties the list and shows the reason; a failed read leaves
// the rows, the count and m_asked alone; otherwise the rows are replaced and the selection is put
// back by the entry's id.
void RegisterWindow::UpdateList()
{
    const BusyCursor busy; // a year of entries
    QString message;
    Asked asked;
    if (!readAsked(&asked, &message)) {
        m_asked = Asked();
        LstEntries->rows()->setRows(Recordset());
        LblCount->setText(QStringLiteral("结果记录数:0"));
        LblMessage->setText(message);
        // Still called, because what the side shows need not depend on the filters typed. The
        // exchange passes the flag on once and clears it, so later refills for other filters are
        // not taken as afresh.
        refreshSide(std::exchange(m_afresh, false));
        return;
    }
    const Fallible<Recordset> found = read(asked);
    // m_afresh is not cleared on this way out, so the next refill that succeeds still refreshes
    // the side.
    if (!found)
        return; // the data store has said why; the list stays as it was
    // Taken before fill() replaces the rows; afterwards the same row number may belong to another
    // entry.
    const Value kept = LstEntries->rows()->value(LstEntries->selectedRow(), m_shape.idField);
    // Stored only now that the rows for it have arrived, so that it describes what is listed even
    // after a failed read.
    m_asked = asked;
    fill(LstEntries, m_shape.columns, *found);
    const int count = found->recordCount();
    LblCount->setText(QStringLiteral("结果记录数:") + QString::number(count));
    // The entry selected before, where it is still listed; else the first.
    if (const int row = LstEntries->rows()->rowWith(m_shape.idField, kept); row >= 0) {
        LstEntries->scrollToTop();
        LstEntries->selectRow(row);
    } else {
        LstEntries->selectFirstRow();
    }
    // Replaces the complaint that an earlier bad input left here.
    LblMessage->setText(message);
    refreshSide(std::exchange(m_afresh, false));
}

// Reads before it clears, so a failed query leaves the old entries. The choice is kept by name,
// since its place may have moved; if the building is gone, findText() gives -1 and qMax() makes
// that 0, all buildings. It does not refill the list; the callers do that next.
void RegisterWindow::fillBuildings()
{
    const Fallible<QList<Buildings::Building>> buildings = Buildings::list();
    if (!buildings)
        return;
    const QString chosen = CbxBuilding->currentText();
    CbxBuilding->clear();
    CbxBuilding->addItem(allBuildings);
    for (const Buildings::Building &building : *buildings)
        CbxBuilding->addItem(building.name);
    // Once there are buildings, the rooms of none are one more place to ask for.
    if (!buildings->isEmpty())
        CbxBuilding->addItem(noBuildingText);
    CbxBuilding->setCurrentIndex(qMax(0, CbxBuilding->findText(chosen)));
}

// Ids are taken to be nonzero, so that 0 can stand for no selection and be tested as false.
qint64 RegisterWindow::selectedId() const
{
    const Value id = LstEntries->rows()->value(LstEntries->selectedRow(), m_shape.idField);
    return id.isNull() ? 0 : id.toInt();
}

qint64 RegisterWindow::chosenId() const
{
    const qint64 id = selectedId();
    if (!id)
        msgBox(QStringLiteral("请在列表中选择记录!"));
    return id;
}

// Works from m_asked, what the listed rows were asked with, because the fields may have been
// edited since without a query.
QString RegisterWindow::filterText() const
{
    QStringList parts;
    if (!m_asked.building.isEmpty())
        parts.append(QStringLiteral("楼栋 ") + m_asked.building);
    if (m_asked.room)
        parts.append(QStringLiteral("房间 ") + TxtRoomNo->text().trimmed());
    if (m_asked.student)
        parts.append(QStringLiteral("学号 %1").arg(*m_asked.student));
    // chopped(2) drops the last two characters of the label, the 从 and its colon: 来访时间从: becomes
    // 来访时间. simplified() closes the double blank that an open end without text would leave.
    if (!m_asked.period.isOpen())
        parts.append(QStringLiteral("%1 %2 至 %3")
                         .arg(m_shape.dayLabel.chopped(2),
                              Registers::dateText(m_asked.period.from.toString(Qt::ISODate)),
                              Registers::dateText(m_asked.period.to.toString(Qt::ISODate)))
                         .simplified());
    if (m_asked.state > 0)
        parts.append(QStringLiteral("状态 ") + m_shape.states.value(m_asked.state));
    return parts.isEmpty() ? QStringLiteral("全部记录")
                           : QStringLiteral("查询条件:") + parts.join(QStringLiteral(";"));
}

// The heading text, the rows and the count all come from what the window shows; no query runs, so
// paper and screen agree.
ReportDocument RegisterWindow::printout() const
{
    ReportDocument document(m_shape.listTitle, Clock::now());
    document.setOrientation(QPageLayout::Landscape);
    document.addText(filterText());
    document.addTable(ListExport::shownRows(LstEntries));
    document.addText(LblCount->text());
    return document;
}

// The parent owns the box. It shows the moment to the minute, the 24-hour clock without seconds.
QDateTimeEdit *momentBox(QWidget *parent, const QDateTime &moment)
{
    auto *box = new QDateTimeEdit(moment, parent);
    box->setDisplayFormat(QStringLiteral("yyyy/M/d HH:mm"));
    box->setCalendarPopup(true);
    return box;
}
