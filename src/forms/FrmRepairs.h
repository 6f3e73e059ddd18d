#pragma once

#include "RegisterWindow.h"

// 报修: the repair requests, open ones first and the oldest first; entering one, its moves
// (待处理 -> 处理中 -> 已完成, or 已取消), who finished it, when, and what it cost.
class FrmRepairs : public RegisterWindow
{
public:
    FrmRepairs();
    explicit FrmRepairs(Opening opening);

    // Opens the window on one room's requests (the room as the lists name it) (from the room
    // manager, which is modal: over it, modally too).
    static void showRoom(const QString &room, bool modal = false);

    QPushButton *BtnAdd, *BtnEdit, *BtnStart, *BtnFinish, *BtnCancelRepair;

protected:
    Fallible<Recordset> read(const Asked &asked) override;
    Outcome remove(qint64 id) override;
    void openSelected() override;

private:
    void move(int to);
};
