#pragma once

#include "common/Forms.h"

#include <QMainWindow>

class QAction;
class QMenu;

// The main menu: a picture and a menu bar leading to the other windows. It keeps no state.
class Form1 : public Form<QMainWindow>
{
public:
    Form1();

    QMenu *studentroom, *chaxun, *datasave, *help;
    QAction *student, *return_, *cleaneroutput, *return1, *manage, *comeout, *guanyu, *exit;
    // Added before each menu's item that leaves: the occupancy report and the stays, backups.
    QAction *occupancy, *stays;
    QAction *backup, *backupTo, *restore;
    // For administrators: the users and the log of changes.
    QAction *users, *auditLog;
    // Students in and out in batches; the settings every desk shares.
    QAction *intake, *moveOut, *buildings, *officeSettings;
    // The fees: a student's payments, a term's charges, who owes, the terms and prices.
    QAction *fees, *chargeTerm, *owing, *feeTerms;
    // 日常管理: the building's registers.
    QMenu *daily;
    QAction *repairs, *inspections, *visits, *lateReturns;
    // 注销: back to the login window for the next user of the desk.
    QAction *logout;

    void formLoad() override;

private:
    void backUpNow();
    // 备份到…: a backup into a folder the user chooses.
    void backUpInto();
    void restoreBackup();
    // Closes this window first, then shows the target.
    template <class Target, class... Opening> void closeThenShow(Opening &&...opening);
    // Shows the target first, then closes this window.
    template <class Target> void showThenClose();
    // The same, and closing the target comes back here.
    template <class Target> void showLeadingBack();
};
