#pragma once

#include "StudentListWindow.h"

class QPushButton;

// The window for looking students up, without managing them.
class FrmMain1 : public StudentListWindow
{
public:
    FrmMain1();

    QPushButton *BtnCancel;

protected:
    void openSelected() override;
};
