/*
 * Builds the window for managing students and carries out its commands. The handlers for deleting
 * and for changing rooms take their students from the selection in LstStuInfo, where column 0
 * holds the student number and column 2 the room. A deletion checks the selection, asks for
 * confirmation, calls the data layer and reports the outcome; one row goes through
 * DBCtrl::DelStuInfo, several through StudentMoves::moveOut. The handlers leave the list itself
 * alone: studentsChanged rebuilds it after a change.
 */
#include "FrmMain.h"

#include "FrmChangeRoom.h"
#include "FrmRoom.h"
#include "FrmStuInfo.h"
#include "common/MenuCommand.h"
#include "common/MessageBox.h"
#include "common/ReportView.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "data/dormitory/RecordOperations.h"
#include "data/dormitory/StudentMoves.h"
#include "data/store/DBCtrl.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

FrmMain::FrmMain()
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Tarnwick - Mossvale"));

    Frame1 = new QGroupBox(QStringLiteral("管理功能"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *row = new QHBoxLayout(Frame1);
    // Each call appends to the row, so the order of the calls below is the order of the buttons
    // from left to right.
    auto button = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, Frame1);
        b->setObjectName(QLatin1String(name));
        // The larger of the two sizes wins in each direction, so a wide caption or font is not cut
        // off.
        b->setMinimumSize(QSize(twips(2175), twips(495)).expandedTo(b->sizeHint()));
        row->addWidget(b);
        return b;
    };
    BtnStuAdd = button("BtnStuAdd", QStringLiteral("新生入住宿舍(&N)"));
    BtnStuDel = button("BtnStuDel", QStringLiteral("学生迁出宿舍(&Q)"));
    BtnRoomManager = button("BtnRoomManager", QStringLiteral("学生宿舍管理(&M)"));
    BtnCancel = button("BtnCancel", QStringLiteral("退出系统(&X)"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame3);
    layout->addWidget(Frame2, 1);
    for (QGroupBox *frame : {Frame1, Frame3, Frame2})
        frame->setMinimumWidth(twips(9855));
    // Tab follows the frames from the top, starting at the first button.
    setTabChain({BtnStuAdd, BtnStuDel, BtnRoomManager, BtnCancel, OptNo, OptClass, CbxList,
                 CbxBuilding, LstStuInfo});
    BtnStuAdd->setFocus();

    // Several students may be chosen at once (Shift, Ctrl), to move them out together.
    LstStuInfo->setSelectionMode(QAbstractItemView::ExtendedSelection);
    changeRoom = new QAction(QStringLiteral("调换房间(&H)…"), LstStuInfo);
    changeRoom->setObjectName(QStringLiteral("changeRoom"));
    changeRoom->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    changeRoom->setShortcutContext(Qt::WindowShortcut);
    // Put before the list's first action; value(0) is null for a list without actions, and
    // insertAction then appends.
    LstStuInfo->insertAction(LstStuInfo->actions().value(0), changeRoom);
    onMenuCommand(changeRoom, this, [this] { changeRoom_Click(); });

    connect(BtnStuAdd, &QPushButton::clicked, this,
            [] { FrmStuInfo::open({FrmStuInfo::Mode::Add}); });
    connect(BtnStuDel, &QPushButton::clicked, this, [this] { BtnStuDel_Click(); });
    connect(BtnRoomManager, &QPushButton::clicked, this, [] { Forms::showModal<FrmRoom>(); });
    // Ends the program, unlike the button of the same name in FrmMain1, which returns to the main
    // menu.
    connect(BtnCancel, &QPushButton::clicked, this, [] { endProgram(); });

    // Comes last because sizeHint() depends on the finished layout.
    resize(QSize(twips(10095), twips(8670)).expandedTo(sizeHint()));
}

void FrmMain::BtnStuDel_Click()
{
    const QList<int> rows = LstStuInfo->selectedRows();
    if (rows.size() > 1)
        return moveOutSeveral(rows);
    // first() must not be called on an empty list, so no selection becomes an empty number and
    // meets the check below.
    const QString studentNo =
        rows.isEmpty() ? QString() : LstStuInfo->rows()->text(rows.first(), 0);
    if (studentNo.isEmpty()) {
        msgBox(QStringLiteral("没有选择记录!"));
        return;
    }
    if (!confirmed(QStringLiteral("你确定要删除学号为[") + studentNo +
                       QStringLiteral("]的学生信息吗?\r\n信息将被永久删除!"),
                   QStringLiteral("警告 - 删除学生信息")))
        return;
    // The lists refresh once the user has read the outcome.
    DBCtrl::HeldChanges held;
    if (DBCtrl::DelStuInfo(studentNo.toShort()))
        msgBox(QStringLiteral("删除成功!"));
    else
        msgBox(QStringLiteral("删除记录[") + studentNo + QStringLiteral("]失败!"));
}

namespace {

// A list for a box: the first ones, and how many there are when there are many.
QString listed(const QStringList &items)
{
    // The suffix gives the total, not the remainder: 23 items show the first 20 and then "…等 23
    // 个"; exactly 20 show no suffix.
    constexpr int shown = 20;
    QString text = items.mid(0, shown).join(QStringLiteral("、"));
    if (items.size() > shown)
        text += QStringLiteral("…等 %1 个").arg(items.size());
    return text;
}

} // namespace

void FrmMain::moveOutSeveral(const QList<int> &rows)
{
    QStringList numbers, rooms;
    QList<qint16> keys;
    for (const int row : rows) {
        numbers.append(LstStuInfo->rows()->text(row, 0));
        keys.append(numbers.last().toShort());
        const QString room = LstStuInfo->rows()->text(row, 2);
        if (!rooms.contains(room))
            rooms.append(room);
    }
    // Compared as numbers, so 205 comes before 1001; as text it would come after.
    std::sort(rooms.begin(), rooms.end(),
              [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    if (!confirmed(QStringLiteral("你确定要删除这 %1 名学生的信息吗?\r\n学号: %2\r\n房间: "
                                  "%3\r\n信息将被永久删除!")
                       .arg(rows.size())
                       .arg(listed(numbers), listed(rooms)),
                   QStringLiteral("警告 - 删除学生信息")))
        return;
    DBCtrl::HeldChanges held;
    // The number reported is the one moveOut returns, not the count of selected rows.
    if (const Fallible<int> moved =
            StudentMoves::moveOut(keys, StudentMoves::Leaving::EachOnTheirOwn))
        msgBox(QStringLiteral("删除成功!共迁出 %1 名学生。").arg(*moved));
    else
        msgBox(QStringLiteral("删除记录失败,没有迁出任何学生!"));
}

void FrmMain::changeRoom_Click()
{
    const QString studentNo = selectedStudentNo();
    if (studentNo.isEmpty()) {
        msgBox(QStringLiteral("没有选择记录!"));
        return;
    }
    Forms::showModal<FrmChangeRoom>(studentNo.toShort());
}

void FrmMain::studentsChanged(const DBCtrl::Change &change)
{
    // The list is rebuilt first, so that the edited student is looked up among the fresh rows.
    UpdateStudentList();
    if (change.edited)
        selectStudent(QString::number(*change.edited));
}

void FrmMain::openSelected()
{
    // FrmMain1 passes true here; the argument is the one difference between the two windows in
    // opening a student.
    openStudent(false);
}
