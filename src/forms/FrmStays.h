#pragma once

#include "common/Forms.h"
#include "data/dormitory/StayHistory.h"
#include "data/store/DBCtrl.h"

#include <QDialog>

#include <functional>

class FindDialog;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ReportDocument;
class ReportView;

// The stays: who lived in which room from when to when, and who recorded each move-in and
// move-out; filtered by student, name, class, room and a time range, found in, sorted,
// exported and printed. Opened from the main menu (closing it goes back there), and from the
// student lists and the room manager on the student or room selected there.
class FrmStays : public Form<QDialog>
{
public:
    // The filter the window starts with: one student's or one room's number, or neither; the
    // room's building (its name; empty: any).
    struct Opening
    {
        QString studentNo, roomNo;
        QString building = {};
    };
    FrmStays();
    explicit FrmStays(Opening opening);

    void formLoad() override;

    // Lists the stays that the filter fields ask for. Bad input is said above the list, which
    // is then empty; nothing is read.
    void UpdateStayList();

    // Opens the window on one student's, or one room's, stays; from a modal window it opens
    // modally (it would be out of reach otherwise).
    static void showStudent(qint16 studentNo, bool modal = false);
    static void showRoom(qint16 roomNo, bool modal = false, const QString &building = {});
    // Gives another window's list the context-menu item that opens this window on the student
    // or room selected there (Ctrl+H); with nothing selected it says so.
    enum class Of { Student, Room };
    // A room's building, where the list names one, is given by building (its name).
    static void addMenuItem(ReportView *list, Of of, const std::function<QString()> &selected,
                            const QString &nothingSelected, bool modal = false,
                            const std::function<QString()> &building = nullptr);
    // What is printed: the filter and the rows as listed now.
    ReportDocument printout() const;

    QGroupBox *FrameFilter, *FrameStays;
    QLineEdit *TxtStuNo, *TxtStuName, *TxtStuClass, *TxtRoomNo, *TxtFrom, *TxtTo;
    QLabel *LblMessage, *LblResultSum, *LblBuilding;
    QComboBox *CbxBuilding;
    // The fees of the selected stay's residence: charged, paid, what is owed.
    QLabel *LblBalance;
    QPushButton *BtnQuery, *BtnAll, *BtnPreview, *BtnPrint, *BtnPdf, *BtnClose;
    ReportView *LstStays;

    // Ctrl+F: finds stays by student number, name, class or room.
    FindDialog *findDialog() const { return m_find; }

protected:
    void reject() override; // Esc closes the window
    void showEvent(QShowEvent *event) override;

private:
    static void showFiltered(const QString &studentNo, const QString &roomNo, bool modal,
                             const QString &building = {});
    // The building filter's entries read afresh, the one named chosen where it is there.
    void fillBuildings(const QString &chosen);
    // Asks first when the list is long to print.
    bool worthPrinting();
    QString filterText() const;
    void showBalance();

    FindDialog *m_find;
    StayHistory::Filter m_filter; // of the rows listed
    DBCtrl::Subscription m_changes;
    const Opening m_opening;
};
