/*
 * Moves a whole group of students out at once, chosen by class or by a move-in date before a given
 * day. UpdatePreview turns the choice into a list of students, shows it in LstPreview and keeps
 * their numbers in m_numbers; BtnMoveOut_Click acts on those numbers rather than on the choice.
 * Loading the form, a new choice and a change to the students table all lead to UpdatePreview, so
 * the preview and m_numbers are replaced together. The class box has to be filled first, because
 * the preview reads the class from it.
 */
#include "FrmMoveOut.h"

#include "common/ListExport.h"
#include "common/ListPrint.h"
#include "common/MessageBox.h"
#include "common/ReportView.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "data/base/Clock.h"
#include "data/base/Text.h"
#include "data/dormitory/StudentMoves.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The students as a snapshot, for the list.
Recordset snapshotOf(const QList<StudentMoves::Student> &students)
{
    // The values below must be added in the order of these names, and the preview's columns refer
    // to the same names, such as "房间编号" under the heading "房间".
    RecordsetBuilder rows({QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("性别"),
                           QStringLiteral("班级"), QStringLiteral("房间编号"),
                           QStringLiteral("日期")});
    for (const StudentMoves::Student &s : students) {
        rows.addInteger(s.number);
        for (const QString &text : {s.name, s.sex, s.className}) {
            // Kept in a variable so that the bytes behind constData() outlive the call that reads
            // them.
            const QByteArray utf8 = text.toUtf8();
            rows.addText(utf8.constData(), utf8.size());
        }
        rows.addInteger(s.room);
        const QByteArray date = s.inDate.toUtf8();
        rows.addText(date.constData(), date.size());
        rows.endRow();
    }
    return rows.finish();
}

// Names each room once, in ascending order: students in rooms 205, 101 and 205 give "101、205".
QString roomsOf(const QList<StudentMoves::Student> &students)
{
    QList<qint16> rooms;
    for (const StudentMoves::Student &s : students) {
        if (!rooms.contains(s.room))
            rooms.append(s.room);
    }
    std::sort(rooms.begin(), rooms.end());
    QStringList texts;
    for (const qint16 room : std::as_const(rooms).mid(0, 30))
        texts.append(QString::number(room));
    // The total counts the rooms already listed: 35 rooms give the first 30 and then "…共 35 个房间".
    if (rooms.size() > 30)
        texts.append(QStringLiteral("…共 %1 个房间").arg(rooms.size()));
    return texts.join(QStringLiteral("、"));
}

} // namespace

FrmMoveOut::FrmMoveOut()
{
    setObjectName(QStringLiteral("FrmMoveOut"));
    setWindowTitle(QStringLiteral("Tarnwick - 批量退宿"));
    setNoMaximizeFrame(this);

    OptClass = new QRadioButton(QStringLiteral("班级(&C):"), this);
    OptClass->setObjectName(QStringLiteral("OptClass"));
    // Checked before the signals are connected, so this does not start a preview; formLoad makes
    // the first one.
    OptClass->setChecked(true);
    CbxClass = new QComboBox(this);
    CbxClass->setObjectName(QStringLiteral("CbxClass"));
    CbxClass->setAccessibleName(QStringLiteral("班级"));
    CbxClass->setMinimumWidth(twips(3000));
    // A class is the user's choice: one chosen for them could send a class out unasked.
    CbxClass->setPlaceholderText(chooseClassText);
    OptDate = new QRadioButton(QStringLiteral("入住时间早于(&D):"), this);
    OptDate->setObjectName(QStringLiteral("OptDate"));
    DtBefore = new QDateEdit(Clock::today(), this);
    DtBefore->setObjectName(QStringLiteral("DtBefore"));
    DtBefore->setAccessibleName(QStringLiteral("入住时间早于"));
    DtBefore->setCalendarPopup(true);
    auto *choice = new QGridLayout;
    choice->addWidget(OptClass, 0, 0);
    choice->addWidget(CbxClass, 0, 1);
    choice->addWidget(OptDate, 1, 0);
    choice->addWidget(DtBefore, 1, 1);
    choice->setColumnStretch(2, 1);

    const Qt::Alignment centre = Qt::AlignHCenter;
    LstPreview = new ReportView(
        new RecordsetModel({{QStringLiteral("学号"), QStringLiteral("学号"), Qt::AlignLeft},
                            {QStringLiteral("姓名"), QStringLiteral("姓名"), centre},
                            {QStringLiteral("性别"), QStringLiteral("性别"), centre},
                            {QStringLiteral("班级"), QStringLiteral("班级"), centre},
                            {QStringLiteral("房间"), QStringLiteral("房间编号"), centre},
                            {QStringLiteral("入住时间"), QStringLiteral("日期"), centre}}),
        {1000, 1440, 1000, 1800, 1000, 1440}, this);
    LstPreview->setObjectName(QStringLiteral("LstPreview"));
    LstPreview->setAccessibleName(QStringLiteral("将退宿的学生"));
    LstPreview->setMinimumSize(twips(8200), twips(4500));
    ListExport::attach(LstPreview, QStringLiteral("退宿名单"));
    // A callback, so the heading is built from the choice as it stands when the callback runs, not
    // when the window was built.
    ListPrint::attach(LstPreview, [this]() -> ListPrint::Heading {
        return {
            QStringLiteral("退宿名单"),
            OptClass->isChecked()
                ? QStringLiteral("班级“%1”的学生").arg(CbxClass->currentData().toString())
                : QStringLiteral("入住时间早于 %1 的学生").arg(shortDateText(DtBefore->date()))};
    });
    LblCount = new QLabel(this);
    LblCount->setObjectName(QStringLiteral("LblCount"));
    // Thirty rooms are a long line: it wraps, and the window keeps its width.
    LblCount->setWordWrap(true);

    BtnMoveOut = new QPushButton(QStringLiteral("退宿(&Q)"), this);
    BtnMoveOut->setObjectName(QStringLiteral("BtnMoveOut"));
    BtnReturn = new QPushButton(QStringLiteral("返回主菜单(&X)"), this);
    BtnReturn->setObjectName(QStringLiteral("BtnReturn"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(LblCount, 1);
    buttons->addWidget(BtnMoveOut);
    buttons->addWidget(BtnReturn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addWidget(LstPreview, 1);
    layout->addLayout(buttons);

    // The two radio buttons exclude each other, so OptClass toggles whichever one is clicked; a
    // second connection on OptDate would compute the preview twice.
    connect(OptClass, &QRadioButton::toggled, this, [this] { UpdatePreview(); });
    // activated is emitted for the user's choice but not for changes made in code, so refilling
    // the box in UpdateClassList starts no preview of its own.
    connect(CbxClass, &QComboBox::activated, this, [this] { UpdatePreview(); });
    connect(DtBefore, &QDateEdit::dateChanged, this, [this] {
        // While a class is chosen the date has no effect on the preview; switching to OptDate
        // reads the date as it is then.
        if (OptDate->isChecked())
            UpdatePreview();
    });
    connect(BtnMoveOut, &QPushButton::clicked, this, [this] { BtnMoveOut_Click(); });
    connect(BtnReturn, &QPushButton::clicked, this, [this] { Forms::unload(this); });
}

void FrmMoveOut::formLoad()
{
    // Looked at and left: back to the main menu.
    Forms::leadsBackToMenu(this);
    UpdateClassList();
    UpdatePreview();
}

void FrmMoveOut::showEvent(QShowEvent *event)
{
    Form<QWidget>::showEvent(event);
    centreOnScreen(this);
}

void FrmMoveOut::UpdateClassList()
{
    // Remembered by the name stored with the item, because the visible text contains the head
    // count, which may differ after a refresh.
    const QString chosen = CbxClass->currentData().toString();
    const Fallible<QList<QPair<QString, int>>> classes = StudentMoves::classes();
    // Returning before clear() keeps the previous entries when the classes cannot be read.
    if (!classes)
        return;
    CbxClass->clear();
    for (const auto &[name, count] : *classes)
        CbxClass->addItem(QStringLiteral("%1(%2 人)").arg(name).arg(count), name);
    // findData gives -1 for a class that is no longer listed, so the box falls back to its
    // placeholder instead of landing on another class.
    CbxClass->setCurrentIndex(chosen.isEmpty() ? -1 : CbxClass->findData(chosen));
}

void FrmMoveOut::UpdatePreview()
{
    Fallible<StudentMoves::Before> found;
    if (OptClass->isChecked() && CbxClass->currentIndex() >= 0) {
        Fallible<QList<StudentMoves::Student>> ofClass =
            StudentMoves::ofClass(CbxClass->currentData().toString());
        // A choice by class has no unreadable dates to report, so its result is wrapped with 0 and
        // both choices share the code below.
        found = {ofClass.outcome, {std::move(*ofClass), 0}};
    } else if (!OptClass->isChecked()) {
        found = StudentMoves::movedInBefore(DtBefore->date());
    }
    // On failure the list, the label and m_numbers all stay as they were and still agree with one
    // another.
    if (!found)
        return;
    const QList<StudentMoves::Student> &students = found->students;
    const int unreadable = found->unreadable;
    m_numbers.clear();
    for (const StudentMoves::Student &s : std::as_const(students))
        m_numbers.append(s.number);
    LstPreview->rows()->setRows(snapshotOf(students));
    LstPreview->selectFirstRow();
    QString count = QStringLiteral("将退宿 %1 名学生").arg(students.size());
    // Without a chosen class, a prompt to choose one replaces the count of 0 students.
    if (OptClass->isChecked() && CbxClass->currentIndex() < 0)
        count = chooseClassText;
    if (!students.isEmpty())
        count += QStringLiteral(",房间: ") + roomsOf(students);
    // These students are left out of both the count above and m_numbers, so they are mentioned
    // separately and do not move out.
    if (unreadable > 0)
        count += QStringLiteral("(另有 %1 名学生的入住时间不是日期,没有列入)").arg(unreadable);
    LblCount->setText(count);
    BtnMoveOut->setEnabled(!students.isEmpty());
}

void FrmMoveOut::BtnMoveOut_Click()
{
    if (m_numbers.isEmpty())
        return;
    // Read again by number, so the count and rooms in the question come from the data store at
    // this moment and not from the preview.
    const Fallible<QList<StudentMoves::Student>> here = StudentMoves::withNumbers(m_numbers);
    if (!here)
        return;
    const QList<StudentMoves::Student> &students = *here;
    if (!confirmed(QStringLiteral("你确定要让这 %1 名学生退宿吗?\r\n房间: %2\r\n信息将被永久删除!")
                       .arg(students.size())
                       .arg(roomsOf(students)),
                   QStringLiteral("警告 - 批量退宿")))
        return;
    {
        // This window and the lists refresh once the user has read the outcome.
        DBCtrl::HeldChanges held;
        // While changes are held, the subscription does not refill m_numbers, so the list stays
        // the same throughout this call. Leaving the block, also by the return below, ends the
        // hold.
        const Fallible<int> moved =
            StudentMoves::moveOut(m_numbers, StudentMoves::Leaving::AsABatch);
        if (!moved) {
            msgBox(QStringLiteral("批量退宿失败,没有迁出任何学生!"));
            return;
        }
        msgBox(QStringLiteral("%1 名学生已退宿。").arg(*moved));
    }
}
