#pragma once

#include "StudentListWindow.h"

class QPushButton;

// The window in which the administrator works with students: lists them, moves them in and
// out, opens one for editing, and leads to the room manager.
class FrmMain : public StudentListWindow
{
public:
    FrmMain();

    // "Add" or "Edit": the mode of the student editor about to open. Kept while the window is
    // closed.
    static inline QString mCtrl;

    QGroupBox *Frame1;
    QPushButton *BtnStuAdd, *BtnStuDel, *BtnRoomManager, *BtnCancel;

protected:
    void openSelected() override;
    // All students, as after every save here; an edited student stays selected.
    void studentsChanged(const DBCtrl::Change &change) override;

private:
    void BtnStuDel_Click();
};
