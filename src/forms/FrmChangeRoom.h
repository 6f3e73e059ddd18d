#pragma once

#include "common/Forms.h"
#include "data/dormitory/StudentMoves.h"

#include <QDialog>

class BuildingChoice;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RecordsetModel;
class ReportView;

// 调换房间…: one student into another room (each room shown with its sex, whether it is open
// and its free beds), or two students swapping their rooms; one transaction either way. Both
// lists may be limited to one or more buildings.
class FrmChangeRoom : public Form<QDialog>
{
public:
    // The student of the number to move.
    explicit FrmChangeRoom(qint16 studentNo = 0);

    void formLoad() override;

    // The row of the student typed: by number exactly, or by name; -1 when none is meant.
    static int findStudent(const RecordsetModel *students, const QString &typed);

    QLabel *LblStudent, *LblBuildings;
    BuildingChoice *LstBuildings;
    // Shown when no room is suitable, saying what else there is.
    QLabel *LblNoRoom;
    QRadioButton *OptRoom, *OptSwap;
    QCheckBox *ChkSuitable;
    ReportView *LstRooms, *LstStudents;
    QLineEdit *TxtFind;
    QPushButton *BtnOK, *BtnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void UpdateRoomList();
    void UpdateStudentList();
    void BtnOK_Click();
    void enableOK();
    void chooseNoStudent();
    Outcome swapAfterAsking(qint16 other, const QString &otherName, const QString &otherRoom,
                            std::optional<qint16> otherBed);

    const qint16 m_studentNo;
    StudentMoves::Student m_student;
};
