#pragma once

#include "common/Forms.h"
#include "data/dormitory/IntakePlan.h"
#include "data/store/DBCtrl.h"
#include "sheets/IntakeSheet.h"

#include <QWidget>

class IntakePreviewModel;
class BuildingChoice;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

// 批量入住…: new students brought in from the registrar's spreadsheet. The sheet is read, its
// columns found by their headers (the mapping shown and open to change), and every row
// previewed with its numbers, its room and its problems; rows with problems are put right or
// left out, and then all come in together in one transaction. Closing it goes back to the
// main menu.
class FrmIntake : public Form<QWidget>
{
public:
    // The spreadsheet to read when the window loads; none, to choose one.
    explicit FrmIntake(QString file = {});

    void formLoad() override;

    // A spreadsheet brought to the first-run window, to take in after the login: the main menu
    // opens this window on it once.
    static void takeInAfterLogin(const QString &file) { s_afterLogin = file; }
    static QString sheetAfterLogin() { return s_afterLogin; }
    static QString takeSheetAfterLogin() { return std::exchange(s_afterLogin, QString()); }

    // Reads the file (one of its sheets) and previews it.
    void openSheet(const QString &path, int sheet = 0);
    // Judges the rows again, against the database as it is now.
    void UpdatePreview();

    QLabel *LblFile, *LblSheet, *LblHeader, *LblSummary, *LblBuildings;
    // Rooms allocated only in the buildings ticked (all when none is).
    BuildingChoice *LstBuildings;
    QLineEdit *TxtFile;
    QPushButton *BtnOpen, *BtnReload, *BtnTemplate;
    QComboBox *CbxSheet;
    QGroupBox *FrameColumns, *FrameAllocate;
    QList<QComboBox *> CbxColumns; // one a field, in the order of Intake::fields()
    // The columns kept in the students' notes, checked in its menu (one entry a column).
    QPushButton *BtnNotes;
    QCheckBox *ChkAllocate;
    QComboBox *CbxRoomType;
    QTreeView *LstPreview;
    QPushButton *BtnLeaveOut, *BtnLeaveOutHidden, *BtnRoomManager, *BtnIntake, *BtnReturn;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void chooseFile();
    void saveTemplate();
    void showMapping();
    void mappingChosen();
    void notesChosen();
    void showPlan();
    void fillRoomTypes();
    Intake::Options options() const;
    void editRow(int row);
    void leaveOutProblems();
    void leaveOutHidden();
    void BtnIntake_Click();

    QString m_path;
    Fallible<Intake::Sheet> m_sheet;
    Intake::Dormitory m_dormitory;
    IntakePreviewModel *m_model;
    bool m_showingMapping = false;
    DBCtrl::Subscription m_changes{[this](const DBCtrl::Change &change) {
        using DBCtrl::Table;
        if (change.tables & (Table::Students | Table::Rooms | Table::Types)) {
            fillRoomTypes();
            UpdatePreview();
        }
    }};
    const QString m_file;
    static inline QString s_afterLogin;
};
