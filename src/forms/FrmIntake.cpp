/*
 * Takes a list of students from a spreadsheet, previews who would get which room, and writes them
 * all into the dormitory once the user agrees. openSheet() reads the file into m_sheet, the column
 * boxes change its mapping, and UpdatePreview() reads the dormitory into m_dormitory. From these
 * two and the options chosen, showPlan() works out the plan again after each change and hands it
 * to the preview model. Ticks and edits in the preview go back into m_sheet->rows, never into the
 * plan itself. BtnIntake_Click() passes the rows together with the plan shown to Intake::write().
 */
#include "FrmIntake.h"

#include "FrmIntakeRow.h"
#include "FrmRoom.h"
#include "common/BuildingChoice.h"
#include "common/BusyCursor.h"
#include "common/IntakePreviewModel.h"
#include "common/ListExport.h"
#include "common/ListPrint.h"
#include "common/MessageBox.h"
#include "common/SaveFileDialog.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "data/dormitory/RoomTypes.h"
#include "sheets/TemplateWriter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shown for a field that no column of the sheet supplies; its item data is -1, the value the
// mapping holds for such a field.
const QString noColumn = QStringLiteral("(无)");

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// The columns of the template, with the fields the sheet is read by.
QList<Spreadsheet::TemplateColumn> templateColumns()
{
    using Intake::Field;
    QList<Spreadsheet::TemplateColumn> columns;
    for (const Field field : {Field::StudentNo, Field::RegistrarNo, Field::Name, Field::Sex,
                              Field::Age, Field::Phone, Field::Class, Field::Room}) {
        Spreadsheet::TemplateColumn column;
        column.header = Intake::info(field).header;
        // These are kept as text because a spreadsheet would treat them as numbers, dropping
        // leading zeros: 0012 would become 12.
        column.text =
            field == Field::StudentNo || field == Field::RegistrarNo || field == Field::Phone;
        column.width = field == Field::RegistrarNo || field == Field::Phone ? 16 : 10;
        if (field == Field::Sex)
            column.choices = {QStringLiteral("男"), QStringLiteral("女")};
        columns.append(column);
    }
    return columns;
}

} // namespace

// Builds the window and connects it, but reads nothing; m_file only waits for formLoad(). The file
// actually open is m_path, set by openSheet().
FrmIntake::FrmIntake(QString file) : m_file(std::move(file))
{
    setObjectName(QStringLiteral("FrmIntake"));
    setWindowTitle(QStringLiteral("Tarnwick - 批量入住"));
    setNoMaximizeFrame(this);

    LblFile = new QLabel(QStringLiteral("电子表格:"), this);
    LblFile->setObjectName(QStringLiteral("LblFile"));
    TxtFile = new QLineEdit(this);
    TxtFile->setObjectName(QStringLiteral("TxtFile"));
    TxtFile->setReadOnly(true);
    TxtFile->setAccessibleName(QStringLiteral("电子表格"));
    LblFile->setBuddy(TxtFile);
    BtnOpen = button(this, "BtnOpen", QStringLiteral("选择文件(&O)…"));
    BtnReload = button(this, "BtnReload", QStringLiteral("重新读取(&R)"));
    BtnTemplate = button(this, "BtnTemplate", QStringLiteral("保存模板(&T)…"));
    LblSheet = new QLabel(QStringLiteral("工作表:"), this);
    LblSheet->setObjectName(QStringLiteral("LblSheet"));
    CbxSheet = new QComboBox(this);
    CbxSheet->setObjectName(QStringLiteral("CbxSheet"));
    CbxSheet->setAccessibleName(QStringLiteral("工作表"));
    CbxSheet->setMinimumWidth(twips(2000));
    LblSheet->setBuddy(CbxSheet);
    LblHeader = new QLabel(this);
    LblHeader->setObjectName(QStringLiteral("LblHeader"));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(LblFile);
    fileRow->addWidget(TxtFile, 1);
    fileRow->addWidget(BtnOpen);
    fileRow->addWidget(BtnReload);
    fileRow->addWidget(BtnTemplate);
    auto *sheetRow = new QHBoxLayout;
    sheetRow->addWidget(LblSheet);
    sheetRow->addWidget(CbxSheet);
    sheetRow->addWidget(LblHeader, 1);

    FrameColumns = new QGroupBox(QStringLiteral("各列对应"), this);
    FrameColumns->setObjectName(QStringLiteral("FrameColumns"));
    auto *columns = new QGridLayout(FrameColumns);
    // The names follow the order of Intake::fields(), since the loop below uses one index for
    // both. CbxColumns gets the boxes in that order too, so CbxColumns[f] belongs to field f
    // throughout.
    static const char *names[Intake::fieldCount] = {
        "CbxStudentNo", "CbxRegistrarNo", "CbxName",  "CbxSex",  "CbxAge",   "CbxBirthDate",
        "CbxIdNumber",  "CbxPhone",       "CbxClass", "CbxRoom", "CbxInDate"};
    for (int f = 0; f < Intake::fieldCount; ++f) {
        auto *box = new QComboBox(FrameColumns);
        box->setObjectName(QLatin1String(names[f]));
        box->setAccessibleName(Intake::fields()[f].header);
        box->setMinimumWidth(twips(1700));
        auto *label = new QLabel(Intake::fields()[f].header + QLatin1Char(':'), FrameColumns);
        label->setBuddy(box);
        // Six fields go on a row, each taking two grid columns for label and box. Field 7 lands in
        // row 1, columns 2 and 3.
        columns->addWidget(label, f / 6, (f % 6) * 2);
        columns->addWidget(box, f / 6, (f % 6) * 2 + 1);
        // activated is sent only for the user's own choice, so filling the boxes in showMapping()
        // doesn't set off a remap.
        connect(box, &QComboBox::activated, this, [this] { mappingChosen(); });
        CbxColumns.append(box);
    }
    // Any other columns (身份证号, 备注, ...) the user wants kept go into the students' notes.
    BtnNotes = new QPushButton(FrameColumns);
    BtnNotes->setObjectName(QStringLiteral("BtnNotes"));
    BtnNotes->setAccessibleName(QStringLiteral("存入备注的列"));
    BtnNotes->setAutoDefault(false);
    BtnNotes->setMenu(new QMenu(BtnNotes));
    auto *notesLabel = new QLabel(QStringLiteral("存入备注:"), FrameColumns);
    notesLabel->setBuddy(BtnNotes);
    // The notes button takes the cell after the last field: with 11 fields, row 1, columns 10 and
    // 11.
    columns->addWidget(notesLabel, Intake::fieldCount / 6, (Intake::fieldCount % 6) * 2);
    columns->addWidget(BtnNotes, Intake::fieldCount / 6, (Intake::fieldCount % 6) * 2 + 1);

    FrameAllocate = new QGroupBox(QStringLiteral("分配房间"), this);
    FrameAllocate->setObjectName(QStringLiteral("FrameAllocate"));
    ChkAllocate = new QCheckBox(QStringLiteral("为没有房间的学生分配空床位(&A)"), FrameAllocate);
    ChkAllocate->setObjectName(QStringLiteral("ChkAllocate"));
    CbxRoomType = new QComboBox(FrameAllocate);
    CbxRoomType->setObjectName(QStringLiteral("CbxRoomType"));
    CbxRoomType->setAccessibleName(QStringLiteral("房间类型"));
    CbxRoomType->setMinimumWidth(twips(1800));
    auto *typeLabel = new QLabel(QStringLiteral("房间类型:"), FrameAllocate);
    typeLabel->setBuddy(CbxRoomType);
    auto *allocateLayout = new QVBoxLayout(FrameAllocate);
    auto *allocate = new QHBoxLayout;
    allocateLayout->addLayout(allocate);
    allocate->addWidget(ChkAllocate);
    allocate->addSpacing(twips(300));
    allocate->addWidget(typeLabel);
    allocate->addWidget(CbxRoomType);
    allocate->addWidget(new QLabel(QStringLiteral("(使用性别相同、可以入住的房间,房间编号小的先住,"
                                                  "同一班级尽量住在一起)"),
                                   FrameAllocate),
                        1);
    // The buildings the students go into: a year's freshmen into the new building.
    auto *inBuildings = new QHBoxLayout;
    allocateLayout->addLayout(inBuildings);
    LblBuildings = new QLabel(QStringLiteral("只住进这些楼栋(不选即所有楼栋):"), FrameAllocate);
    LblBuildings->setObjectName(QStringLiteral("LblBuildings"));
    LstBuildings = new BuildingChoice(LblBuildings, FrameAllocate);
    LstBuildings->setObjectName(QStringLiteral("LstBuildings"));
    inBuildings->addWidget(LblBuildings);
    inBuildings->addWidget(LstBuildings, 1);

    m_model = new IntakePreviewModel(this);
    LstPreview = new QTreeView(this);
    LstPreview->setObjectName(QStringLiteral("LstPreview"));
    LstPreview->setAccessibleName(QStringLiteral("预览"));
    LstPreview->setModel(m_model);
    LstPreview->setRootIsDecorated(false);
    LstPreview->setItemsExpandable(false);
    LstPreview->setUniformRowHeights(true);
    LstPreview->setAllColumnsShowFocus(true);
    LstPreview->setSelectionBehavior(QAbstractItemView::SelectRows);
    LstPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LstPreview->header()->setStretchLastSection(true);
    const int widths[] = {700, 600, 1000, 1800, 1200, 600, 600, 1600, 1600, 1100};
    for (int c = 0; c < int(std::size(widths)); ++c)
        LstPreview->setColumnWidth(c, twips(widths[c]));
    LstPreview->setMinimumSize(twips(14000), twips(5000));
    ListExport::attach(LstPreview, QStringLiteral("入住预览"));
    // The heading is made when the list is printed, so it names the file open at that moment.
    ListPrint::attach(LstPreview, [this]() -> ListPrint::Heading {
        return {QStringLiteral("入住预览"), QFileInfo(m_path).fileName()};
    });
    LblSummary = new QLabel(this);
    LblSummary->setObjectName(QStringLiteral("LblSummary"));
    LblSummary->setWordWrap(true);

    BtnLeaveOut = button(this, "BtnLeaveOut", QStringLiteral("不导入有问题的行(&L)"));
    BtnLeaveOutHidden = button(this, "BtnLeaveOutHidden", QStringLiteral("不导入隐藏的行(&H)"));
    BtnRoomManager = button(this, "BtnRoomManager", QStringLiteral("学生宿舍管理(&M)"));
    BtnIntake = button(this, "BtnIntake", QStringLiteral("入住(&N)"));
    BtnReturn = button(this, "BtnReturn", QStringLiteral("返回主菜单(&X)"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnLeaveOut);
    buttons->addWidget(BtnLeaveOutHidden);
    buttons->addWidget(BtnRoomManager);
    buttons->addStretch();
    buttons->addWidget(BtnIntake);
    buttons->addWidget(BtnReturn);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addLayout(sheetRow);
    layout->addWidget(FrameColumns);
    layout->addWidget(FrameAllocate);
    layout->addWidget(LstPreview, 1);
    layout->addWidget(LblSummary);
    layout->addLayout(buttons);

    connect(BtnOpen, &QPushButton::clicked, this, [this] { chooseFile(); });
    // Reading again replaces m_sheet as a whole, so rows edited or left out by hand in the preview
    // go back to what the file says.
    connect(BtnReload, &QPushButton::clicked, this,
            [this] { openSheet(m_path, CbxSheet->currentIndex()); });
    connect(BtnTemplate, &QPushButton::clicked, this, [this] { saveTemplate(); });
    connect(CbxSheet, &QComboBox::activated, this, [this](int sheet) { openSheet(m_path, sheet); });
    connect(ChkAllocate, &QCheckBox::toggled, this, [this] { showPlan(); });
    connect(CbxRoomType, &QComboBox::activated, this, [this] { showPlan(); });
    LstBuildings->onChanged = [this] { showPlan(); };
    connect(LstPreview, &QTreeView::doubleClicked, this,
            [this](const QModelIndex &index) { editRow(index.row()); });
    // The preview's row number is used directly as an index into m_sheet->rows, which holds
    // because the plan has its entries in the order of the rows. Anything that sorts or filters
    // the preview would have to translate the number here and in editRow().
    m_model->onIncluded = [this](int row, bool included) {
        m_sheet->rows[row].included = included;
        showPlan();
    };
    connect(BtnLeaveOut, &QPushButton::clicked, this, [this] { leaveOutProblems(); });
    connect(BtnLeaveOutHidden, &QPushButton::clicked, this, [this] { leaveOutHidden(); });
    connect(BtnRoomManager, &QPushButton::clicked, this, [] { Forms::showModal<FrmRoom>(); });
    connect(BtnIntake, &QPushButton::clicked, this, [this] { BtnIntake_Click(); });
    connect(BtnReturn, &QPushButton::clicked, this, [this] { Forms::unload(this); });

    resize(sizeHint());
}

// The room types and buildings are filled before a file is opened, because openSheet() ends in a
// plan that reads both through options().
void FrmIntake::formLoad()
{
    Forms::leadsBackToMenu(this);
    fillRoomTypes();
    LstBuildings->refresh();
    if (m_file.isEmpty())
        showPlan();
    else
        openSheet(m_file);
}

void FrmIntake::showEvent(QShowEvent *event)
{
    Form<QWidget>::showEvent(event);
    centreOnScreen(this);
}

// Keeps the type chosen across a refill by looking up its id. If that type is gone, or the list
// can't be read, findData() gives -1 and qMax turns it into 0, the entry for any type.
void FrmIntake::fillRoomTypes()
{
    const QVariant chosen = CbxRoomType->currentData();
    CbxRoomType->clear();
    // The invalid QVariant marks "any type"; options() tests for it with isValid().
    CbxRoomType->addItem(QStringLiteral("任何类型"), QVariant());
    if (const Fallible<QList<RoomTypes::RoomType>> types = RoomTypes::list()) {
        for (const RoomTypes::RoomType &type : *types)
            CbxRoomType->addItem(type.name, int(type.id));
    }
    CbxRoomType->setCurrentIndex(qMax(0, CbxRoomType->findData(chosen)));
}

void FrmIntake::chooseFile()
{
    const QString file = SaveFileDialog::askForExisting(
        this, QStringLiteral("选择学生名单"), "OpenSheet",
        {QStringLiteral("电子表格 (*.xlsx *.xls *.csv)"), QStringLiteral("所有文件 (*)")},
        m_path.isEmpty() ? QDir::homePath() : QFileInfo(m_path).absolutePath());
    if (!file.isEmpty())
        openSheet(file);
}

// Opens one sheet of the file and shows it. The mapping has to be shown before UpdatePreview()
// runs, and an empty path leaves everything as it was, so a reload with no file open does nothing.
void FrmIntake::openSheet(const QString &path, int sheet)
{
    if (path.isEmpty())
        return;
    {
        const BusyCursor busy;
        // An empty sheet box gives index -1, which becomes the first sheet. The inner block ends
        // the busy cursor before any message box opens.
        m_sheet = Intake::readSheet(path, qMax(0, sheet));
    }
    m_path = path;
    TxtFile->setText(QDir::toNativeSeparators(path));
    CbxSheet->clear();
    CbxSheet->addItems(m_sheet->book->sheetNames);
    CbxSheet->setCurrentIndex(m_sheet->book->sheet);
    showMapping();
    // Only a file that couldn't be opened as a workbook gets a message box. A workbook that was
    // read but whose sheet is unusable shows its reason in the summary line instead, where the
    // user can still correct the columns.
    if (!m_sheet->book)
        msgBox(m_sheet.outcome.text);
    UpdatePreview();
}

// Fills the column boxes and the notes menu from m_sheet's mapping. Without a workbook or a header
// row there are no titles, so each box holds just its (无) entry and is disabled.
void FrmIntake::showMapping()
{
    m_showingMapping = true;
    const bool read = m_sheet->book && m_sheet->mapping.headerRow >= 0;
    const QStringList titles =
        read ? Intake::columnTitles(m_sheet->book->table, m_sheet->mapping) : QStringList();
    for (int f = 0; f < Intake::fieldCount; ++f) {
        QComboBox *box = CbxColumns[f];
        box->clear();
        box->addItem(noColumn, -1);
        for (int c = 0; c < titles.size(); ++c)
            box->addItem(titles[c], c);
        // Boxes are matched by item data, not by position, because (无) comes first: sheet column 3
        // sits at index 4. A field mapped to -1 finds (无), and a column not found falls back to it
        // as well.
        box->setCurrentIndex(qMax(0, box->findData(m_sheet->mapping.columns[size_t(f)])));
        box->setEnabled(read);
    }
    QMenu *menu = BtnNotes->menu();
    // Clearing the menu deletes its actions, so this method must not be called from notesChosen(),
    // which runs inside the signal of one of them.
    menu->clear();
    QStringList chosen;
    for (int c = 0; c < titles.size(); ++c) {
        QAction *column = menu->addAction(titles[c]);
        column->setCheckable(true);
        column->setData(c);
        column->setChecked(m_sheet->mapping.notesColumns.contains(c));
        if (column->isChecked())
            chosen.append(titles[c]);
        // Connected after setChecked(), so that setting the initial ticks doesn't count as a
        // choice.
        connect(column, &QAction::toggled, this, [this] { notesChosen(); });
    }
    BtnNotes->setText(chosen.isEmpty() ? QStringLiteral("(不存)") : chosen.join(u'、'));
    BtnNotes->setEnabled(read);
    // headerRow is an index into the rows read, while number is the row's own number in the sheet,
    // the one the user can find there.
    LblHeader->setText(read ? QStringLiteral("表头在第 %1 行")
                                  .arg(m_sheet->book->table.rows[m_sheet->mapping.headerRow].number)
                            : QString());
    m_showingMapping = false;
}

// Starts from a copy of the present mapping, so the header row and the notes columns survive while
// the field columns are replaced by what the boxes hold. A box on (无) gives -1.
void FrmIntake::mappingChosen()
{
    if (m_showingMapping || !m_sheet->book)
        return;
    Intake::Mapping mapping = m_sheet->mapping;
    for (int f = 0; f < Intake::fieldCount; ++f)
        mapping.columns[size_t(f)] = CbxColumns[f]->currentData().toInt();
    Intake::remap(&m_sheet, mapping);
    // A sheet that becomes usable only now has not had the dormitory read beside it.
    UpdatePreview();
}

void FrmIntake::notesChosen()
{
    if (m_showingMapping || !m_sheet->book)
        return;
    Intake::Mapping mapping = m_sheet->mapping;
    // The list is rebuilt from the ticks in menu order, so the columns go into the notes in the
    // order of the sheet and not in the order they were ticked.
    mapping.notesColumns.clear();
    for (const QAction *column : BtnNotes->menu()->actions()) {
        if (column->isChecked())
            mapping.notesColumns.append(column->data().toInt());
    }
    Intake::remap(&m_sheet, mapping);
    // The menu stays as it is (the entry toggled is the signal's sender); the button says
    // what is chosen.
    QStringList chosen;
    for (const QAction *column : BtnNotes->menu()->actions()) {
        if (column->isChecked())
            chosen.append(column->text());
    }
    BtnNotes->setText(chosen.isEmpty() ? QStringLiteral("(不存)") : chosen.join(u'、'));
    UpdatePreview();
}

// Reads the dormitory again before planning, unlike showPlan(), which works with the m_dormitory
// already held. Call this one when the sheet or the database may have changed. If the read fails,
// the preview and m_dormitory stay as they were.
void FrmIntake::UpdatePreview()
{
    if (m_sheet) {
        Fallible<Intake::Dormitory> dormitory = Intake::readDormitory();
        if (!dormitory)
            return;
        m_dormitory = std::move(*dormitory);
    }
    showPlan();
}

// No building chosen means all buildings, and roomType is left unset for any type.
Intake::Options FrmIntake::options() const
{
    Intake::Options options;
    options.allocate = ChkAllocate->isChecked();
    options.buildings = LstBuildings->chosen();
    if (CbxRoomType->currentData().isValid())
        options.roomType = qint16(CbxRoomType->currentData().toInt());
    return options;
}

// The one place where the plan is worked out and the buttons are set to match, so whatever changes
// the rows or the options must end here. The plan is made from scratch each time, because leaving
// out one student can free a bed for another.
void FrmIntake::showPlan()
{
    const Intake::Plan plan =
        m_sheet ? Intake::makePlan(m_sheet->rows, m_dormitory, options()) : Intake::Plan();
    m_model->setPlan(plan);
    QString summary;
    if (m_path.isEmpty())
        summary = QStringLiteral("请选择学生名单(.xlsx、.xls 或 .csv),或先保存模板,照模板填写。");
    else if (!m_sheet)
        summary = m_sheet.outcome.text;
    else
        summary = QStringLiteral("共 %1 行:可以入住 %2 名,有问题 %3 行,不导入 %4 行。")
                      .arg(plan.entries.size())
                      .arg(plan.ready())
                      .arg(plan.withProblems())
                      .arg(plan.leftOut());
    if (const auto hidden = std::count_if(plan.entries.cbegin(), plan.entries.cend(),
                                          [](const auto &e) { return e.hidden; });
        hidden > 0)
        summary += QStringLiteral("其中 %1 行在表中是隐藏的(行号后标有\"隐藏\")。").arg(hidden);
    // Only a sheet read has had the dormitory read beside it.
    if (!m_path.isEmpty() && m_sheet && m_dormitory.rooms.isEmpty())
        summary +=
            QStringLiteral("数据库中还没有房间:请先在\"学生宿舍管理\"中添加房间类型和房间。");
    else if (plan.withProblems() > 0)
        summary += QStringLiteral("有问题的行不能入住:请在表中改正后重新读取,或双击这一行修改,"
                                  "或去掉\"导入\"的勾。");
    LblSummary->setText(summary);
    // Whether the students can be written is the plan's own decision; BtnIntake_Click() asks it
    // again before it acts.
    BtnIntake->setEnabled(plan.writable());
    BtnLeaveOut->setEnabled(plan.withProblems() > 0);
    // Enabled only while some hidden row is still to be imported, so it goes grey once
    // leaveOutHidden() has done its work.
    BtnLeaveOutHidden->setEnabled(
        std::any_of(plan.entries.cbegin(), plan.entries.cend(),
                    [](const auto &e) { return e.hidden && e.included; }));
    BtnReload->setEnabled(!m_path.isEmpty());
    CbxSheet->setEnabled(CbxSheet->count() > 1);
}

// Lets the user correct one row in memory; the spreadsheet file is not changed. The problems shown
// beside it come from the plan entry with the same index.
void FrmIntake::editRow(int row)
{
    if (row < 0 || row >= m_sheet->rows.size())
        return;
    const std::optional<Intake::RawRow> edited =
        FrmIntakeRow::edit(m_sheet->rows[row], m_model->plan().entries.value(row).problems);
    if (!edited)
        return;
    m_sheet->rows[row] = *edited;
    // A corrected row is taken in again even if it had been left out before, since editing it
    // shows that it is wanted.
    m_sheet->rows[row].included = true;
    showPlan();
}

void FrmIntake::leaveOutProblems()
{
    // This refers to the model's own plan, which showPlan() replaces, so the plan is worked out
    // again only after the loop.
    const Intake::Plan &plan = m_model->plan();
    for (int i = 0; i < plan.entries.size(); ++i) {
        if (!plan.entries[i].problems.isEmpty())
            m_sheet->rows[i].included = false;
    }
    showPlan();
}

void FrmIntake::leaveOutHidden()
{
    for (Intake::RawRow &row : m_sheet->rows) {
        if (row.hidden)
            row.included = false;
    }
    showPlan();
}

// Writes the students shown, all or none. It asks the user first, may ask again if the move-in
// rule warns, and then reports the outcome by its kind.
void FrmIntake::BtnIntake_Click()
{
    // A copy, so that the plan confirmed, the plan given to Intake::write() and the numbers
    // reported afterwards are the same one, whatever happens to the model meanwhile.
    const Intake::Plan shown = m_model->plan();
    if (!shown.writable())
        return;
    // Counted before writing, because m_dormitory is still the one the plan was made with.
    const QList<QPair<QString, int>> rooms = shown.rooms(m_dormitory);
    if (!confirmed(QStringLiteral("将有 %1 名学生入住 %2 个房间,确定吗?")
                       .arg(shown.ready())
                       .arg(rooms.size()),
                   QStringLiteral("批量入住")))
        return;
    // Holds back the change notices while the write and its message boxes are under way; they go
    // out at release() below.
    DBCtrl::HeldChanges held;
    Intake::Options chosen = options();
    // chosen is captured by reference, so the consent set after a warning reaches the second call
    // without building the options again.
    const auto write = [&] {
        const BusyCursor busy;
        return Intake::write(m_sheet->rows, chosen, shown);
    };
    Fallible<Intake::Plan> written = write();
    // The office's move-in rule asks: the user's yes writes them after all.
    if (written.outcome.is(Outcome::Kind::Warning) &&
        confirmed(written.outcome.text, QStringLiteral("警告 - 入住"))) {
        chosen.consent = MoveInRules::Consent::Given;
        written = write();
    }
    switch (written.outcome.kind) {
    case Outcome::Kind::Done: {
        // The columns chosen here are taken again for the next sheet with these headers.
        Intake::rememberMapping(*m_sheet);
        QStringList counts;
        for (const auto &[room, count] : rooms)
            counts.append(QStringLiteral("%1(%2 名)").arg(room).arg(count));
        // At most 40 rooms are named, to keep the box readable: 41 rooms give 40 names and an
        // ellipsis, exactly 40 give no ellipsis.
        msgBox(QStringLiteral("已入住 %1 名学生。\r\n房间: %2")
                   .arg(shown.ready())
                   .arg(counts.mid(0, 40).join(QStringLiteral("、")) +
                        (counts.size() > 40 ? QStringLiteral("…") : QString())));
        // What came in is done: the window is ready for the next sheet.
        m_sheet = Fallible<Intake::Sheet>();
        // With the path empty, showPlan() goes back to asking for a file and disables the reload
        // button.
        m_path.clear();
        TxtFile->clear();
        CbxSheet->clear();
        showMapping();
        break;
    }
    case Outcome::Kind::Changed:
        msgBox(QStringLiteral("数据库在预览之后有了变化(可能是别的电脑改过),没有写入任何学生。"
                              "请查看更新后的预览。"));
        break;
    case Outcome::Kind::Warning: // the user said no
        break;
    case Outcome::Kind::Refused:
        // A refusal marked as told has already been explained to the user, so it isn't shown
        // twice.
        if (!written.outcome.told)
            msgBox(written.outcome.text);
        break;
    default:
        msgBox(QStringLiteral("批量入住失败,没有写入任何学生!"));
        break;
    }
    // The other windows refresh now; this one refreshes itself.
    held.release(m_changes.id());
    // Runs after every outcome, so that after a change made elsewhere the preview rests on the
    // dormitory as it is now and the user can try again from there.
    UpdatePreview();
}

void FrmIntake::saveTemplate()
{
    QFileDialog dialog(this, QStringLiteral("保存模板"),
                       QDir::home().filePath(QStringLiteral("学生入住模板.xlsx")));
    dialog.setObjectName(QStringLiteral("SaveTemplate"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an ending gets this one: 名单 is saved as 名单.xlsx.
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.setNameFilter(QStringLiteral("Excel 工作簿 (*.xlsx)"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    // The outcome lives only within this if, whose condition is true when writing failed; its text
    // goes along with the message as the reason.
    if (const Outcome written =
            Spreadsheet::writeTemplate(path, QStringLiteral("学生名单"), templateColumns());
        !written) {
        msgBox(QStringLiteral("保存模板失败!"), MsgButtons::Ok, MsgIcon::None, QString(),
               written.text);
        return;
    }
    msgBox(QStringLiteral("模板已保存为[%1]。").arg(QDir::toNativeSeparators(path)));
}
