#pragma once

#include "StudentListWindow.h"

class QPushButton;

// The window for looking students up, without managing them.
class FrmMain1 : public StudentListWindow
{
public:
    FrmMain1();

    // Set by the double-click, as in the student management window; nothing reads it.
    static inline QString mCtrl;

    QPushButton *BtnCancel;

protected:
    void openSelected() override;
};
