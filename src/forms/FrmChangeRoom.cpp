/*
 * Moves one student to another room, or exchanges rooms between that student and another. formLoad
 * reads the student into m_student, which the list queries, questions and messages then rely on,
 * and fills both lists. The radio buttons decide which list is enabled and which one BtnOK_Click
 * reads; the buildings chosen narrow both. A move goes through moveUnderRule and a swap through
 * swapAfterAsking, and both give an Outcome that BtnOK_Click handles alike. The dialog closes
 * after a success and stays open for another choice when the change is refused, cancelled or
 * fails.
 */
#include "FrmChangeRoom.h"

#include "common/BuildingChoice.h"
#include "common/BuildingEntries.h"
#include "common/DialogButtons.h"
#include "common/MessageBox.h"
#include "common/MoveInCheck.h"
#include "common/ReportView.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "data/base/RoomNames.h"
#include "data/dormitory/Beds.h"
#include "data/dormitory/Rooms.h"
#include "data/dormitory/Students.h"
#include "data/store/DBCtrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

FrmChangeRoom::FrmChangeRoom(qint16 studentNo) : m_studentNo(studentNo)
{
    setObjectName(QStringLiteral("FrmChangeRoom"));
    setWindowTitle(QStringLiteral("Tarnwick - 调换房间"));
    setFixedDialogFrame(this);

    LblStudent = new QLabel(this);
    LblStudent->setObjectName(QStringLiteral("LblStudent"));
    OptRoom = new QRadioButton(QStringLiteral("换到另一个房间(&R)"), this);
    OptRoom->setObjectName(QStringLiteral("OptRoom"));
    OptRoom->setChecked(true);
    OptSwap = new QRadioButton(QStringLiteral("与另一名学生对调房间(&S)"), this);
    OptSwap->setObjectName(QStringLiteral("OptSwap"));
    ChkSuitable =
        new QCheckBox(QStringLiteral("只列出可入住、使用性别相同且有空床位的房间(&U)"), this);
    ChkSuitable->setObjectName(QStringLiteral("ChkSuitable"));
    ChkSuitable->setChecked(true);
    LblBuildings = new QLabel(QStringLiteral("只在这些楼栋中(不选即所有楼栋):"), this);
    LblBuildings->setObjectName(QStringLiteral("LblBuildings"));
    LstBuildings = new BuildingChoice(LblBuildings, this);
    LstBuildings->setObjectName(QStringLiteral("LstBuildings"));

    const Qt::Alignment centre = Qt::AlignHCenter;
    // Each column gives its heading first and then the record field it shows: the heading 房间类型
    // shows the field 类型名称. BtnOK_Click looks values up by field, so a heading can change without
    // touching it.
    LstRooms = new ReportView(
        new RecordsetModel({{QStringLiteral("房间编号"), QStringLiteral("房间编号"), Qt::AlignLeft},
                            {QStringLiteral("房间类型"), QStringLiteral("类型名称"), centre},
                            {QStringLiteral("使用性别"), QStringLiteral("使用性别"), centre},
                            {QStringLiteral("可否入住"), QStringLiteral("可否入住"), centre},
                            {QStringLiteral("限住人数"), QStringLiteral("限住人数"), centre},
                            {QStringLiteral("已住人数"), QStringLiteral("已住人数"), centre},
                            {QStringLiteral("空床位"), QStringLiteral("空床位"), centre},
                            BuildingEntries::column(Rooms::buildingColumn)}),
        {1000, 1300, 1000, 1000, 1000, 1000, 900, 1100}, this);
    LstRooms->setObjectName(QStringLiteral("LstRooms"));
    LstRooms->setAccessibleName(QStringLiteral("房间"));
    LstRooms->setMinimumSize(twips(7400), twips(3000));

    LblNoRoom = new QLabel(QStringLiteral("没有可入住、使用性别相同且有空床位的房间:去掉上面的勾"
                                          "可列出所有房间,或与另一名学生对调房间。"),
                           this);
    LblNoRoom->setObjectName(QStringLiteral("LblNoRoom"));
    LblNoRoom->setWordWrap(true);
    LblNoRoom->hide();

    TxtFind = new QLineEdit(this);
    TxtFind->setObjectName(QStringLiteral("TxtFind"));
    TxtFind->setPlaceholderText(QStringLiteral("输入学号或姓名查找"));
    TxtFind->setAccessibleName(QStringLiteral("查找学生"));
    LstStudents = new ReportView(
        new RecordsetModel({{QStringLiteral("学号"), QStringLiteral("学号"), Qt::AlignLeft},
                            {QStringLiteral("姓名"), QStringLiteral("姓名"), centre},
                            {QStringLiteral("性别"), QStringLiteral("性别"), centre},
                            {QStringLiteral("房间"), QStringLiteral("房间编号"), centre},
                            {QStringLiteral("班级"), QStringLiteral("班级"), centre},
                            BuildingEntries::column(Students::buildingColumn)}),
        {1000, 1440, 1000, 1000, 1800, 1100}, this);
    LstStudents->setObjectName(QStringLiteral("LstStudents"));
    LstStudents->setAccessibleName(QStringLiteral("学生"));
    LstStudents->setMinimumSize(twips(7400), twips(3000));

    QHBoxLayout *buttons = okCancelRow(this, QStringLiteral("调换(&O)"), QStringLiteral("取消(&C)"),
                                       &BtnOK, &BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LblStudent);
    layout->addWidget(LblBuildings);
    layout->addWidget(LstBuildings);
    layout->addWidget(OptRoom);
    layout->addWidget(ChkSuitable);
    layout->addWidget(LstRooms);
    layout->addWidget(LblNoRoom);
    layout->addWidget(OptSwap);
    layout->addWidget(TxtFind);
    layout->addWidget(LstStudents);
    layout->addLayout(buttons);

    const auto showChoice = [this] {
        // The two radio buttons share a parent and exclude each other, so the state of OptRoom
        // settles both cases, and its toggled signal is the one that needs connecting.
        const bool room = OptRoom->isChecked();
        ChkSuitable->setEnabled(room);
        LstRooms->setEnabled(room);
        TxtFind->setEnabled(!room);
        LstStudents->setEnabled(!room);
        // What the user types next finds the other student.
        if (!room && isVisible())
            TxtFind->setFocus(Qt::OtherFocusReason);
        enableOK();
    };
    connect(OptRoom, &QRadioButton::toggled, this, showChoice);
    connect(ChkSuitable, &QCheckBox::toggled, this, [this] { UpdateRoomList(); });
    LstBuildings->onChanged = [this] {
        UpdateRoomList();
        UpdateStudentList();
    };
    // Text that matches nobody clears the selection, so going on typing can't leave an earlier
    // match chosen with the OK button enabled.
    connect(TxtFind, &QLineEdit::textChanged, this, [this](const QString &text) {
        const int row = findStudent(LstStudents->rows(), text);
        if (row >= 0)
            LstStudents->selectRow(row);
        else
            chooseNoStudent();
        enableOK();
    });
    connect(LstStudents->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { enableOK(); });
    LstRooms->onOpen = [this] { BtnOK_Click(); };
    LstStudents->onOpen = [this] {
        OptSwap->setChecked(true);
        BtnOK_Click();
    };
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOK_Click(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { close(); });
    // OptRoom was checked before its signal was connected, so the first state is set by hand. The
    // window isn't visible yet, which keeps the focus from moving to TxtFind.
    showChoice();
}

void FrmChangeRoom::formLoad()
{
    const Fallible<QList<StudentMoves::Student>> found = StudentMoves::withNumbers({m_studentNo});
    // A failed query closes the window without a box from here; an empty result means the student
    // is gone and is told first. Either way nothing below may run, since m_student would not be
    // filled.
    if (!found || found->isEmpty()) {
        if (found && found->isEmpty())
            msgBox(QStringLiteral("学号为[%1]的学生已不存在!").arg(m_studentNo));
        Forms::unload(this);
        return;
    }
    m_student = found->first();
    LblStudent->setText(QStringLiteral("学号 %1  %2  %3  现住房间 %4")
                            .arg(m_student.number)
                            .arg(m_student.name, m_student.sex)
                            .arg(m_student.roomName));
    // The buildings come first: both list updates read which ones are chosen, and hide their
    // building column when there are none.
    LstBuildings->refresh();
    UpdateRoomList();
    UpdateStudentList();
}

// Gives Refused with the box already shown and Cancelled when the user declines, so the caller
// stays silent on both. Other failures go back untold for the caller to report.
Outcome FrmChangeRoom::swapAfterAsking(qint16 other, const QString &otherName,
                                       const QString &otherRoom, std::optional<qint16> otherBed)
{
    // One question naming both students and both rooms (and beds, where they have them), with
    // what the rule for changes finds wrong when it asks; a refusal is said without asking.
    const Outcome rule = StudentMoves::checkSwap(m_student.number, other);
    if (rule.is(Outcome::Kind::Refused)) {
        msgBox(rule.text);
        return Outcome::of(Outcome::Kind::Refused);
    }
    if (!rule && !rule.is(Outcome::Kind::Warning))
        return rule;
    // Each takes the other's bed; one without a bed leaves the other the lowest free one.
    const auto place = [](const QString &room, std::optional<qint16> bed) {
        // With a bed the text is 房间[101]的 followed by the bed's text; without one it is 房间[101]
        // alone.
        return QStringLiteral("房间[%1]").arg(room) +
               (bed ? QStringLiteral("的") + Beds::bedText(*bed) : QString());
    };
    const QString mine = place(m_student.roomName, m_student.bed);
    const QString theirs = place(otherRoom, otherBed);
    // The places are used twice, crosswise. If student 81 lives in room 101 and student 92 in room
    // 204, %3 is room 101 and %6 room 204: the first part shows where they live now, the second
    // says that 81 moves into 204 and 92 into 101.
    QString question = QStringLiteral("学号为[%1]的%2(%3)和学号为[%4]的%5(%6)对调房间:%2住进%6,"
                                      "%5住进%3。")
                           .arg(m_student.number)
                           .arg(m_student.name, mine)
                           .arg(other)
                           .arg(otherName, theirs);
    if (rule.is(Outcome::Kind::Warning))
        question += QStringLiteral("\r\n") + rule.text + QStringLiteral("。");
    question += QStringLiteral("\r\n确定要对调吗?");
    if (!confirmed(question, QStringLiteral("调换房间")))
        return Outcome::of(Outcome::Kind::Cancelled);
    // Consent is given because the question just confirmed already carried the rule's warning, if
    // there was one.
    const Outcome swapped =
        StudentMoves::swapRooms(m_student.number, other, MoveInRules::Consent::Given);
    // The rule was checked before the question, but the data can change while the question is
    // open, so a refusal is handled here once more.
    if (swapped.is(Outcome::Kind::Refused) && !swapped.told)
        msgBox(swapped.text);
    return swapped;
}

void FrmChangeRoom::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOver(this, QApplication::activeWindow());
}

void FrmChangeRoom::UpdateRoomList()
{
    Rooms::Filter filter{.except = m_student.roomId, .counted = true};
    // Without the tick suitableFor stays unset and rooms that don't suit are listed too. The
    // student's present room is left out either way.
    if (ChkSuitable->isChecked())
        filter.suitableFor = m_student.sex;
    filter.buildings = LstBuildings->chosen();
    const Fallible<Rows<Rooms::Room>> rooms = Rooms::list(filter);
    if (!rooms)
        return;
    LstRooms->rows()->setRows(rooms->snapshot());
    // Index 7 is the building column, the last of the eight, counted from 0; it must follow if
    // columns are added before it.
    LstRooms->setColumnHidden(7, LstBuildings->count() == 0); // no buildings
    LstRooms->selectFirstRow();
    // The hint advises removing the tick, so it appears just when the tick is set and the list is
    // empty.
    LblNoRoom->setVisible(ChkSuitable->isChecked() && rooms->isEmpty());
    enableOK();
}

void FrmChangeRoom::UpdateStudentList()
{
    // Students of the same room are left out, and with them the student being moved: a swap needs
    // two different rooms.
    const Fallible<Rows<Students::Student>> students =
        Students::living({.notIn = m_student.roomId, .buildings = LstBuildings->chosen()});
    if (!students)
        return;
    LstStudents->rows()->setRows(students->snapshot());
    LstStudents->setColumnHidden(5, LstBuildings->count() == 0);
    // Nobody until the user chooses: a swap goes to the student the user meant or to none.
    chooseNoStudent();
    enableOK();
}

int FrmChangeRoom::findStudent(const RecordsetModel *students, const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return -1;
    bool number = false;
    text.toInt(&number);
    // A number is a student's number exactly (81 is not 181); a name the student's whole name,
    // or the one name that holds it.
    const int column = number ? 0 : 1;
    int holding = -1, holdingCount = 0;
    // A whole match wins at once, even after partial ones. With the names AB and ABC, typing AB
    // gives the first, C gives the second, and A gives -1 because two names hold it.
    for (int row = 0; row < students->rowCount(); ++row) {
        const QString shown = students->text(row, column);
        if (shown == text)
            return row;
        if (!number && shown.contains(text)) {
            holding = row;
            ++holdingCount;
        }
    }
    return holdingCount == 1 ? holding : -1;
}

void FrmChangeRoom::chooseNoStudent()
{
    // clear drops the current row as well as the selection. If the current row stayed, choosing
    // that same row again would bring no currentChanged, and the OK button would not be enabled.
    LstStudents->selectionModel()->clear();
}

void FrmChangeRoom::enableOK()
{
    BtnOK->setEnabled((OptRoom->isChecked() ? LstRooms : LstStudents)->selectedRow() >= 0);
}

void FrmChangeRoom::BtnOK_Click()
{
    const bool toRoom = OptRoom->isChecked();
    ReportView *list = toRoom ? LstRooms : LstStudents;
    // Opening a row in a list calls this method directly, past the button's enabled state, so the
    // selection is tested again.
    if (list->selectedRow() < 0)
        return;
    qint16 other = 0;
    const int row = list->selectedRow();
    // 房间标识 comes from the record and is not a shown column. It identifies the target room for a
    // move; a swap goes by the two student numbers instead.
    const RoomId roomId(list->rows()->value(row, QStringLiteral("房间标识")).toInt());
    // The room as the user reads it, by building and number.
    const Value building =
        list->rows()->value(row, toRoom ? Rooms::buildingColumn : Students::buildingColumn);
    const QString room =
        roomName(building.isNull() ? QString() : building.toString(),
                 qint16(list->rows()->value(row, QStringLiteral("房间编号")).toInt()));
    if (!toRoom)
        other = list->rows()->text(row, 0).toShort();
    DBCtrl::HeldChanges held;
    Outcome moved;
    if (toRoom) {
        // The office's rule for the rooms is the record operation's.
        moved = moveUnderRule(
            [&](MoveInRules::Consent consent) {
                // The move is handed over as a function of the consent, so that moveUnderRule
                // decides with which consent it is run.
                return StudentMoves::changeRoom(m_student.number, roomId, consent);
            },
            QStringLiteral("警告 - 调换房间"));
    } else {
        // A student may have a room but no bed; the null becomes nullopt, and the question then
        // names the room alone.
        const Value bed = list->rows()->value(row, Students::bedColumn);
        moved = swapAfterAsking(other, list->rows()->text(row, 1), room,
                                bed.isNull() ? std::nullopt : std::optional(qint16(bed.toInt())));
    }
    if (moved.is(Outcome::Kind::Refused) || moved.is(Outcome::Kind::Cancelled))
        return;
    // Either the student or the room may be what is gone, so both lists are read again before the
    // user makes another choice.
    if (moved.is(Outcome::Kind::Gone)) {
        msgBox(QStringLiteral("学生或房间已不存在,没有调换!"));
        UpdateRoomList();
        UpdateStudentList();
        return;
    }
    if (!moved) {
        msgBox(QStringLiteral("调换房间失败!"));
        return;
    }
    // m_student isn't read again after the change, so its roomName is still the old room. For a
    // swap of 81 in room 101 with 92 in room 204, the message gives 204 for 81 and 101 for 92.
    if (toRoom)
        msgBox(QStringLiteral("学号为[%1]的学生已从房间[%2]换到房间[%3]。")
                   .arg(m_student.number)
                   .arg(m_student.roomName, room));
    else
        msgBox(QStringLiteral("学号为[%1]和[%2]的学生已对调房间:现在分别住在房间[%3]和[%4]。")
                   .arg(m_student.number)
                   .arg(other)
                   .arg(room, m_student.roomName));
    held.release();
    accept();
}
