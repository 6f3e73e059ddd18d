#pragma once

#include "StudentListWindow.h"

class QAction;
class QPushButton;

// The window in which the administrator works with students: lists them, moves them in and
// out, opens one for editing, and leads to the room manager.
class FrmMain : public StudentListWindow
{
public:
    FrmMain();

    QGroupBox *Frame1;
    QPushButton *BtnStuAdd, *BtnStuDel, *BtnRoomManager, *BtnCancel;
    // In the list's context menu: the chosen student into another room, or swapping rooms.
    QAction *changeRoom;

protected:
    void openSelected() override;
    // All students, as after every save here; an edited student stays selected.
    void studentsChanged(const DBCtrl::Change &change) override;

private:
    void BtnStuDel_Click();
    // The students chosen, asked once, in one transaction.
    void moveOutSeveral(const QList<int> &rows);
    void changeRoom_Click();
};
