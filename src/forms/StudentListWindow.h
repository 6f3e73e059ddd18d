#pragma once

#include "common/Forms.h"
#include "common/ListPrint.h"
#include "data/dormitory/Students.h"
#include "data/store/DBCtrl.h"

#include <QWidget>

class FindDialog;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class ReportView;

// What the student management and student query windows share: the query frame, the student
// list and its count, the fills and queries behind them, and opening a listed student.
class StudentListWindow : public Form<QWidget>
{
public:
    StudentListWindow();

    void formLoad() override;

    // Refills the list with the students the filter asks for (all by default).
    void UpdateStudentList(const Students::Filter &filter = {});
    // The query list's entries, rooms or types as chosen, then "所有房间" selected, which
    // lists all students.
    void UpdateListRoom();
    void UpdateListRoomClass();

    QGroupBox *Frame3, *Frame2;
    QLabel *Label1, *LblResultSum, *LblBuilding;
    QRadioButton *OptNo, *OptClass;
    QComboBox *CbxList, *CbxBuilding;
    ReportView *LstStuInfo;
    // The context menu's 显示余额列: whether the list shows what each student owes.
    QAction *ShowBalance;

    // Ctrl+F: finds students by number, name, room, class or phone.
    FindDialog *findDialog() const { return m_find; }

protected:
    void showEvent(QShowEvent *event) override;
    // The selected row's student number as listed; empty while the list is empty.
    QString selectedStudentNo() const;
    // A double-click on the list, with a student selected: each window opens it its own way.
    virtual void openSelected() = 0;
    // Opens the listed student in the student editor; for viewing only, every field is
    // read-only and nothing can be saved.
    void openStudent(bool viewOnly);

    // After students changed elsewhere: the list as chosen now, the selected student kept.
    virtual void studentsChanged(const DBCtrl::Change &change);
    void refillKeepingSelection();
    // Selects the student if the list shows it.
    void selectStudent(const QString &studentNo);

private:
    void CbxList_Click();
    QString balanceSetting() const;
    // A printout's heading: what the list shows.
    ListPrint::Heading printHeading() const;
    // The query list's entries read afresh: the rooms (each carrying its identity) or the
    // types. False when the read failed.
    bool fillQueryList();
    void showQueryList();
    // The students the query list's entry asks for.
    Students::Filter chosenFilter() const;
    // The query list's entries read afresh, the chosen one kept. False when it is gone: then
    // "所有房间" is chosen, which lists all students.
    bool refreshQueryList();
    void dataChanged(const DBCtrl::Change &change);
    // The building filter's entries read afresh, the chosen one kept where it is there.
    void fillBuildings();
    // The buildings the building filter picks: all (empty), one, or those of none.
    QList<BuildingId> buildingsChosen() const;

    FindDialog *m_find;
    DBCtrl::Subscription m_changes;
};
