#include "FrmStuInfo.h"

#include "common/BuildingEntries.h"
#include "common/FeeLists.h"
#include "common/LabelledField.h"
#include "common/MessageBox.h"
#include "common/MoveInCheck.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "data/base/Clock.h"
#include "data/base/Text.h"
#include "data/dormitory/Beds.h"
#include "data/dormitory/Fees.h"
#include "data/dormitory/RecordOperations.h"
#include "data/dormitory/RoomTypes.h"
#include "data/dormitory/Rooms.h"
#include "data/dormitory/StudentNotes.h"
#include "data/store/DBCtrl.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {

// A whole number the 16-bit columns take, from 0 up, as the digit boxes hold it.
bool parseCount(const QString &text, qint16 *value)
{
    // Empty text is refused here, so the caller has to replace an empty age with 0 beforehand.
    if (text.isEmpty())
        return false;
    // toInt() alone would also accept a sign or surrounding blanks, such as "+5" or " 5".
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    // Two limits apply: "99999999999" overflows int and clears ok, while "40000" converts but
    // exceeds what a qint16 holds. "007" passes as 7, and *value is written only on success.
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number > 32767)
        return false;
    *value = qint16(number);
    return true;
}

} // namespace

FrmStuInfo::FrmStuInfo() : FrmStuInfo(Opening{}) {}

FrmStuInfo::FrmStuInfo(Opening opening) : m_opening(opening)
{
    setObjectName(QStringLiteral("FrmStuInfo"));
    setWindowTitle(QStringLiteral("Tarnwick - 学生信息"));
    setFixedDialogFrame(this);

    Frame1 = new QGroupBox(QStringLiteral("学生信息"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *grid = new QGridLayout(Frame1);
    TxtStuNo = new QLineEdit(Frame1);
    TxtStuName = new QLineEdit(Frame1);
    TxtPhone = new QLineEdit(Frame1);
    TxtAge = new QLineEdit(Frame1);
    TxtStuClass = new QLineEdit(Frame1);
    // No length limit: a text longer than a line edit's usual 32767 characters (written by
    // another program) is shown, and saved back, whole.
    for (QLineEdit *box : {TxtStuName, TxtPhone, TxtStuClass})
        box->setMaxLength(std::numeric_limits<int>::max());
    CbxRoomClass = new QComboBox(Frame1);
    CbxRoom = new QComboBox(Frame1);
    CbxSex = new QComboBox(Frame1);
    CbxSex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    CbxSex->setCurrentIndex(-1);
    Label1 = addLabelledField(grid, "Label1", QStringLiteral("学号:"), TxtStuNo, "TxtStuNo", 0, 0);
    Label2 = addLabelledField(grid, "Label2", QStringLiteral("类型:"), CbxRoomClass, "CbxRoomClass",
                              0, 2);
    Label3 =
        addLabelledField(grid, "Label3", QStringLiteral("姓名:"), TxtStuName, "TxtStuName", 1, 0);
    Label4 = addLabelledField(grid, "Label4", QStringLiteral("房间:"), CbxRoom, "CbxRoom", 1, 2);
    Label5 = addLabelledField(grid, "Label5", QStringLiteral("电话:"), TxtPhone, "TxtPhone", 2, 0);
    Label6 = addLabelledField(grid, "Label6", QStringLiteral("年龄:"), TxtAge, "TxtAge", 2, 2);
    Label7 = addLabelledField(grid, "Label7", QStringLiteral("性别:"), CbxSex, "CbxSex", 3, 0);
    Label8 =
        addLabelledField(grid, "Label8", QStringLiteral("班级:"), TxtStuClass, "TxtStuClass", 3, 2);
    CbxBuilding = new QComboBox(Frame1);
    CbxBed = new QComboBox(Frame1);
    LblBuilding = addLabelledField(grid, "LblBuilding", QStringLiteral("楼栋:"), CbxBuilding,
                                   "CbxBuilding", 4, 0);
    LblBed = addLabelledField(grid, "LblBed", QStringLiteral("床位:"), CbxBed, "CbxBed", 4, 2);
    // What the student owes, when editing or looking at one.
    TxtBalance = new QLineEdit(Frame1);
    TxtBalance->setReadOnly(true);
    TxtBalance->setFocusPolicy(Qt::ClickFocus); // read, not typed in: Tab passes it by
    LblBalance = addLabelledField(grid, "LblBalance", QStringLiteral("住宿费余额:"), TxtBalance,
                                  "TxtBalance", 5, 0);
    LblBalance->hide();
    TxtBalance->hide();
    // The registrar's number, where the student has one: shown, not edited here (the intake
    // brings it, with the student).
    Label9 = new QLabel(QStringLiteral("学籍号:"), Frame1);
    Label9->setObjectName(QStringLiteral("Label9"));
    LblRegistrarNo = new QLabel(Frame1);
    LblRegistrarNo->setObjectName(QStringLiteral("LblRegistrarNo"));
    LblRegistrarNo->setAccessibleName(QStringLiteral("学籍号"));
    LblRegistrarNo->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                            Qt::TextSelectableByKeyboard);
    Label9->setBuddy(LblRegistrarNo);
    grid->addWidget(Label9, 6, 0);
    grid->addWidget(LblRegistrarNo, 6, 1, 1, 3);
    Label9->hide();
    LblRegistrarNo->hide();
    TxtNotes = new QLineEdit(Frame1);
    TxtNotes->setMaxLength(StudentNotes::longest);
    TxtNotes->setPlaceholderText(QStringLiteral("如身份证号、走读、免住宿费"));
    Label10 =
        addLabelledField(grid, "Label10", QStringLiteral("备注:"), TxtNotes, "TxtNotes", 7, 0);
    grid->removeWidget(TxtNotes);
    grid->addWidget(TxtNotes, 7, 1, 1, 3);
    grid->setColumnStretch(1, 3); // the phone box is the wide one
    grid->setColumnStretch(3, 2);
    TxtAge->setMaximumWidth(twips(900));

    BtnStuCtrl = new QPushButton(addCaption, this);
    BtnStuCtrl->setObjectName(QStringLiteral("BtnStuCtrl"));
    BtnStuCtrl->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取消操作(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    m_viewOnlyNote = new QLabel(viewOnlyText, this);
    m_viewOnlyNote->setObjectName(QStringLiteral("viewOnlyNote"));
    m_viewOnlyNote->hide();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_viewOnlyNote);
    buttons->addStretch();
    buttons->addWidget(BtnStuCtrl);
    buttons->addStretch();
    buttons->addWidget(BtnCancel);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);

    setTabOrder(TxtStuNo, TxtStuName);
    setTabOrder(TxtStuName, TxtStuClass);
    setTabOrder(TxtStuClass, TxtPhone);
    setTabOrder(TxtPhone, TxtAge);
    setTabOrder(TxtAge, CbxSex);
    setTabOrder(CbxSex, TxtNotes);
    setTabOrder(TxtNotes, BtnStuCtrl);
    setTabOrder(BtnStuCtrl, BtnCancel);
    setTabOrder(BtnCancel, CbxRoom);
    setTabOrder(CbxRoom, CbxRoomClass);
    setTabOrder(CbxRoomClass, CbxBuilding);
    setTabOrder(CbxBuilding, CbxBed);

    TxtStuNo->installEventFilter(this);
    TxtAge->installEventFilter(this);
    connect(TxtStuNo, &QLineEdit::textChanged, this, [this] { enableSave(); });
    connect(TxtStuName, &QLineEdit::textChanged, this, [this] { enableSave(); });
    connect(CbxRoomClass, &QComboBox::activated, this,
            [this] { UpdateRoomList(CbxRoomClass->currentText()); });
    connect(CbxBuilding, &QComboBox::activated, this,
            [this] { UpdateRoomList(CbxRoomClass->currentText()); });
    connect(CbxRoom, &QComboBox::activated, this, [this] { UpdateBeds(); });
    connect(BtnStuCtrl, &QPushButton::clicked, this, [this] { BtnStuCtrl_Click(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { close(); });

    const QSize wanted(twips(6150), twips(3450));
    setFixedSize(wanted.expandedTo(sizeHint()));
}

bool FrmStuInfo::open(Opening opening)
{
    return Forms::showModal<FrmStuInfo>(opening) == QDialog::Accepted;
}

void FrmStuInfo::formLoad()
{
    switch (m_opening.mode) {
    case Mode::Add:
        setWindowTitle(QStringLiteral("Tarnwick - 添加学生信息"));
        BtnStuCtrl->setText(addCaption);
        BtnStuCtrl->setEnabled(false);
        UpdateBuildings();
        UpdateRoomClass();
        UpdateRoomList(CbxRoomClass->currentText());
        CbxSex->setCurrentIndex(0);
        suggestNumber();
        return;
    case Mode::Edit:
        setWindowTitle(QStringLiteral("Tarnwick - 修改学生信息"));
        BtnStuCtrl->setText(QStringLiteral("修改信息(&E)"));
        break;
    case Mode::View:
        setWindowTitle(QStringLiteral("Tarnwick - 学生信息"));
        showViewOnly();
        break;
    }
    UpdateBuildings();
    UpdateRoomClass();
    UpdateRoomList(CbxRoomClass->currentText());
    const Fallible<std::optional<Students::Student>> student =
        Students::withNumber(m_opening.student);
    if (!student)
        msgBox(QStringLiteral("数据库操作失败!"));
    // Moved out meanwhile: there is nothing to show.
    if (!student || !*student) {
        Forms::unload(this);
        return;
    }
    setStudent(**student);
    if (const Fallible<std::optional<Fees::Account>> account =
            Fees::accountOfStudent(m_opening.student);
        account && *account && (*account)->living) {
        TxtBalance->setText(balanceText((*account)->balance.owed()));
        LblBalance->show();
        TxtBalance->show();
    }
}

void FrmStuInfo::suggestNumber()
{
    // A number someone who left has had would mix two people in the stays: the box offers
    // the lowest that nobody has lived here with, and the user types it or another.
    const Fallible<qint64> free = Students::lowestUnusedNumber();
    if (!free || *free > 32767)
        return;
    TxtStuNo->setPlaceholderText(QStringLiteral("如 %1").arg(*free));
    TxtStuNo->setToolTip(
        QStringLiteral("%1 是没有学生用过的最小学号(迁出的学生的学号不再给新生)").arg(*free));
    TxtStuNo->setAccessibleDescription(TxtStuNo->toolTip());
}

void FrmStuInfo::showViewOnly()
{
    BtnStuCtrl->setEnabled(false); // nothing to save
    for (QLineEdit *box : {TxtStuNo, TxtStuName, TxtPhone, TxtAge, TxtStuClass, TxtNotes})
        box->setReadOnly(true);
    for (QComboBox *list : {CbxRoomClass, CbxRoom, CbxSex, CbxBuilding, CbxBed})
        list->setEnabled(false);
    // Disabled fields (the lists, and the number, which the opener disables) read in the
    // colours of enabled ones: greyed out, they would be hard to read.
    QPalette legible = Frame1->palette();
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::Base,
                                           QPalette::Button, QPalette::WindowText})
        legible.setColor(QPalette::Disabled, role, legible.color(QPalette::Active, role));
    Frame1->setPalette(legible);
    m_viewOnlyNote->show();
}

void FrmStuInfo::showEvent(QShowEvent *event)
{
    // The layout's size as the dialog is shown, in the fonts it shows, with the registrar's
    // row where the student has it: never smaller than its layout needs.
    if (!event->spontaneous())
        setFixedSize(size().expandedTo(minimumSizeHint()));
    Form<QDialog>::showEvent(event);
    // Centred over the window that opened it, which is still the active one.
    centreOver(this, QApplication::activeWindow());
}

void FrmStuInfo::reject()
{
    close();
}

void FrmStuInfo::UpdateRoomClass()
{
    CbxRoomClass->clear();
    const Fallible<QList<RoomTypes::RoomType>> types = RoomTypes::list();
    if (!types)
        return;
    QStringList names;
    for (const RoomTypes::RoomType &type : *types)
        names.append(type.name);
    if (names.isEmpty())
        names.append(noType);
    CbxRoomClass->addItems(names);
    selectRoomClass(0);
}

void FrmStuInfo::selectRoomClass(int index)
{
    // Setting the index from code does not emit activated, hence the explicit refill.
    CbxRoomClass->setCurrentIndex(index);
    UpdateRoomList(CbxRoomClass->currentText());
}

void FrmStuInfo::setStudent(const Students::Student &student)
{
    TxtStuNo->setText(QString::number(student.number));
    TxtStuNo->setEnabled(false);
    TxtStuName->setText(student.name);
    TxtStuClass->setText(student.className);
    TxtPhone->setText(student.phone);
    TxtAge->setText(QString::number(student.age));
    // A text set in a box leaves it showing its end: a long class or name shows from its start.
    for (QLineEdit *box : {TxtStuName, TxtStuClass, TxtPhone})
        box->setCursorPosition(0);
    LblRegistrarNo->setText(student.registrar.isEmpty() ? QStringLiteral("(无)")
                                                        : student.registrar);
    QString notes;
    if (StudentNotes::of(student.number, &notes)) {
        TxtNotes->setText(notes);
        TxtNotes->setCursorPosition(0);
    }
    Label9->show();
    LblRegistrarNo->show();

    // A sex stored as something else than the two entries leaves the choice open.
    CbxSex->setCurrentIndex(CbxSex->findText(student.sex));
    const RoomId room = student.room;
    m_room = room;
    m_bed = student.bed;
    // The rooms of the student's building.
    if (!student.buildingName.isEmpty()) {
        const int building = CbxBuilding->findText(student.buildingName);
        if (building >= 0)
            CbxBuilding->setCurrentIndex(building);
    }

    for (int type = 0; type < CbxRoomClass->count(); ++type) {
        selectRoomClass(type);
        const int entry = CbxRoom->findData(QVariant::fromValue(room.value()));
        if (room && entry >= 0) {
            CbxRoom->setCurrentIndex(entry);
            UpdateBeds();
            return;
        }
    }
}

void FrmStuInfo::UpdateBuildings()
{
    BuildingEntries::fill(CbxBuilding, BuildingEntries::Kind::Filter);
}

void FrmStuInfo::UpdateBeds()
{
    CbxBed->clear();
    const RoomId room(CbxRoom->currentData().toLongLong());
    if (!room)
        return;
    const bool ownRoom = room == m_room;
    const Fallible<QList<qint16>> free = Beds::freeFor(room, ownRoom && m_opening.mode != Mode::Add
                                                                 ? std::optional(m_opening.student)
                                                                 : std::nullopt);
    if (!free)
        return;
    for (const qint16 bed : *free)
        CbxBed->addItem(Beds::bedText(bed), int(bed));
    // A bed of the student's past the capacity is kept as it is.
    if (ownRoom && m_bed && !free->contains(*m_bed))
        CbxBed->insertItem(0, Beds::bedText(*m_bed), QVariant());
    if (CbxBed->count() == 0)
        CbxBed->addItem(noFreeBed, QVariant());
    const int own = ownRoom && m_bed ? CbxBed->findText(Beds::bedText(*m_bed)) : -1;
    CbxBed->setCurrentIndex(qMax(0, own));
}

std::optional<qint16> FrmStuInfo::bedChosen(RoomId room) const
{
    const QVariant bed = CbxBed->currentData();
    if (!bed.isValid())
        return std::nullopt;
    // The student's own bed is kept by choosing none.
    if (room == m_room && m_bed && bed.toInt() == *m_bed)
        return std::nullopt;
    return qint16(bed.toInt());
}

void FrmStuInfo::UpdateRoomList(const QString &ClassName)
{
    if (isBlank(ClassName))
        return;
    CbxRoom->clear();
    Rooms::Filter filter{.typeName = ClassName};
    filter.buildings = BuildingEntries::picked(CbxBuilding);
    const Fallible<Rows<Rooms::Room>> rooms = Rooms::list(filter);
    if (!rooms)
        return;
    for (const Rooms::Room &room : rooms->toList())
        CbxRoom->addItem(room.name(), QVariant::fromValue(room.id.value()));
    if (CbxRoom->count() == 0)
        CbxRoom->addItem(noRoom);
    CbxRoom->setCurrentIndex(0);
    UpdateBeds();
}

void FrmStuInfo::enableSave()
{
    if (m_opening.mode == Mode::View)
        return;
    // Blanks count as text: nothing is trimmed.
    BtnStuCtrl->setEnabled(!TxtStuNo->text().isEmpty() && !TxtStuName->text().isEmpty());
}

bool FrmStuInfo::eventFilter(QObject *watched, QEvent *event)
{
    // The number and age boxes take digits only. Keys that type nothing, and control
    // characters (backspace, the editing shortcuts), go through as usual.
    if (event->type() == QEvent::KeyPress && (watched == TxtStuNo || watched == TxtAge)) {
        // Only typed keys pass through here. Pasted text does not, so parseCount() checks both
        // boxes again on saving.
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (!text.isEmpty() && text.at(0).isPrint() &&
            (text.at(0) < QLatin1Char('0') || text.at(0) > QLatin1Char('9')))
            return true;
    }
    return Form<QDialog>::eventFilter(watched, event);
}

void FrmStuInfo::BtnStuCtrl_Click()
{
    if (m_opening.mode == Mode::View)
        return;
    const RoomId room(CbxRoom->currentData().toLongLong());
    if (CbxRoom->currentText() == noRoom || !room) {
        msgBox(QStringLiteral("无可用的房间信息,不能进行操作!"));
        return;
    }
    if (TxtAge->text().isEmpty())
        TxtAge->setText(QStringLiteral("0"));
    qint16 stuNo = 0;
    qint16 age = 0;
    if (!parseCount(TxtStuNo->text(), &stuNo)) {
        msgBox(QStringLiteral("学号必须是0到32767之间的整数!"));
        return;
    }
    if (!parseCount(TxtAge->text(), &age)) {
        msgBox(QStringLiteral("年龄必须是0到32767之间的整数!"));
        return;
    }
    if (CbxSex->currentIndex() < 0) {
        msgBox(QStringLiteral("请选择性别!"));
        return;
    }

    const bool adding = m_opening.mode == Mode::Add;
    const std::optional<qint16> bed = bedChosen(room);
    using Kind = Outcome::Kind;
    // The student list refreshes after the success box, before the dialog closes.
    DBCtrl::HeldChanges held;
    // The office's rule for the room is the record operation's; a refusal or a no ends here.
    const auto stopped = [](const Outcome &moved) {
        return moved.is(Kind::Cancelled) || moved.is(Kind::Refused);
    };
    if (adding) {
        const QString inDate = shortDateText(Clock::today());
        const Outcome added = moveUnderRule([&](MoveInRules::Consent consent) {
            return DBCtrl::AddStuInfo(stuNo, TxtStuName->text(), CbxSex->currentText(), room, age,
                                      TxtPhone->text(), TxtStuClass->text(), inDate, consent, bed,
                                      TxtNotes->text());
        });
        if (stopped(added)) {
            UpdateBeds(); // a bed taken meanwhile
            return;
        }
        if (added.is(Kind::Invalid)) {
            msgBox(added.text);
            UpdateBeds();
            return;
        }
        // A failed statement has told its box; only a taken number is told as one.
        if (added.kind == Kind::Taken)
            msgBox(QStringLiteral("学号为[") + TxtStuNo->text() + QStringLiteral("]的学生已存在!"));
        else if (added.kind == Kind::Gone)
            roomGone(CbxRoom->currentText());
        if (!added)
            return;
        msgBox(QStringLiteral("学生信息添加成功!"));
    } else {
        const Outcome edited = moveUnderRule([&](MoveInRules::Consent consent) {
            return DBCtrl::EditStuInfo(stuNo, TxtStuName->text(), CbxSex->currentText(), room, age,
                                       TxtPhone->text(), TxtStuClass->text(), consent, bed,
                                       TxtNotes->text());
        });
        if (stopped(edited)) {
            UpdateBeds();
            return;
        }
        if (edited.is(Kind::Invalid)) {
            msgBox(edited.text);
            UpdateBeds();
            return;
        }
        if (edited.kind == Kind::Gone)
            roomGone(CbxRoom->currentText());
        else if (!edited)
            msgBox(QStringLiteral("学生信息设置失败"));
        if (!edited)
            return;
    }
    held.release();
    accept();
}

void FrmStuInfo::roomGone(const QString &room)
{
    msgBox(QStringLiteral("房间[%1]已不存在,请重新选择房间!").arg(room));
    // The rooms as they are now, the type kept where it still has rooms.
    UpdateRoomList(CbxRoomClass->currentText());
}
