#pragma once

#include "common/Forms.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The first window of an installed program that has no database yet: it makes a new empty
// database with its first user, or the demo dormitory, or brings in an existing file (a
// Tarnwick database is copied, an old Access file imported), in the user's data directory;
// then the login window shows.
class FrmFirstRun : public Form<QDialog>
{
public:
    FrmFirstRun();

    void formLoad() override;

    // The tool that imports old Access files: tarnwick-db beside the program, unless set.
    static void setDatabaseTool(const QString &path);

    QLabel *LblIntro, *LblLocation;
    QRadioButton *OptNew, *OptDemo, *OptOpen;
    QGroupBox *FrameUser, *FrameRule;
    QLineEdit *TxtUserName, *TxtPassword, *TxtPassword2;
    // What moving into a closed, other-sex or full room does, for the office's new database.
    QRadioButton *OptAccept, *OptAsk, *OptRefuse;
    QPushButton *BtnOK, *BtnExit;

protected:
    void reject() override; // Esc: as 退出
    void showEvent(QShowEvent *event) override;

private:
    void BtnOK_Click();
    void createDatabase(bool demo);
    void openExistingFile();
    void importAccessFile(const QString &file, bool allowPartial);
    // A spreadsheet chosen to open: no database, but what a new one is to take in.
    bool offerNewDatabaseFor(const QString &file);
    // The database is there: on to the login.
    void finish();

    QString m_target;
};

// The program's first window: this one when an installed program has no database at all,
// else the login window.
void showFirstWindow();
