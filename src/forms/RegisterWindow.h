#pragma once

#include "common/Forms.h"
#include "data/dormitory/Registers.h"
#include "data/store/DBCtrl.h"

#include <QDialog>

#include <functional>

class FindDialog;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class ReportDocument;
class ReportView;

// What the windows of the building's registers (报修, 卫生检查, 访客登记, 晚归登记) share: the
// filters (building, room, days, state), the list with its find (Ctrl+F), sorting, export
// (Ctrl+E) and printing, a count, deleting the selected entry (an administrator's), and
// refreshing when the register changes. Opened from the main menu (closing it goes back
// there), and from the student list and the room manager on one student or room.
class RegisterWindow : public Form<QDialog>
{
public:
    // Where the entries asked for are, as typed in the filters.
    struct Asked
    {
        QString building;
        RoomId room;
        std::optional<qint16> student;
        Registers::Period period;
        int state = 0; // the entry of the state's list: 0 all
    };
    struct Shape
    {
        const char *name;       // the window's object name
        QString title;          // 报修, ...
        QString listTitle;      // what the list is headed and exported as
        QStringList states;     // the state filter's entries, the first 全部; none: no filter
        bool byStudent = false; // a student's number among the filters
        QString dayLabel;       // what the days are of: 报修时间从:
        DBCtrl::Tables watched; // the register's tables
        QList<Registers::Column> columns;
        QList<int> widths;   // in twips
        QList<int> searched; // the columns find looks in
        QString idField;     // the entry's number
        QString deleteAsk;   // the question before a delete
    };
    // The filter the window starts with: one room's or one student's entries, or all.
    struct Opening
    {
        QString roomNo, studentNo;
    };

    void formLoad() override;

    // Lists the entries that the filters ask for. Bad input is said above the list, which is
    // then empty; nothing is read.
    void UpdateList();
    // The id of the entry selected; 0 with none.
    qint64 selectedId() const;
    // The same, the user asked to choose one when there is none.
    qint64 chosenId() const;
    // What is printed: the filters and the rows as listed now.
    ReportDocument printout() const;

    QGroupBox *FrameFilter, *FrameList;
    QComboBox *CbxBuilding, *CbxState; // CbxState: none for a register without states
    QLineEdit *TxtRoomNo, *TxtStuNo, *TxtFrom, *TxtTo;
    QLabel *LblMessage, *LblCount;
    QPushButton *BtnQuery, *BtnAll, *BtnDelete, *BtnPreview, *BtnPrint, *BtnPdf, *BtnClose;
    ReportView *LstEntries;
    FindDialog *findDialog() const { return m_find; }

    // A short list of the window's own under the entries (what needs attention), in a frame
    // of the title, exported under its own name.
    ReportView *addSideList(QGroupBox **frame, const char *frameName, const char *listName,
                            const QString &title, const QList<Registers::Column> &columns,
                            const QList<int> &widths);
    // Fills a list of the columns with the rows, the columns no row has a value in out of
    // sight.
    static void fill(ReportView *list, const QList<Registers::Column> &columns,
                     const Recordset &rows);
    // A 16-bit number as typed (a student's, a room's); none for anything else.
    static std::optional<qint16> numberTyped(const QString &typed);
    inline static const QString studentNoMessage =
        QStringLiteral("学号必须是-32768到32767之间的整数!");
    // The student of the number as a dialog names them beside it: 张三,房间 101; empty for
    // none living here.
    static QString studentText(const QString &typed);
    // Reads a room's number typed: the room, or false with the message set.
    static bool readRoom(const QString &typed, RoomId *room, QString *message);

protected:
    RegisterWindow(Shape shape, Opening opening);

    // Opens the register's window W on what is given, in place of one open already (closing
    // which then leads nowhere); modally where a modal window asks.
    template <class W> static void reopen(const Opening &opening, bool modal = false)
    {
        if (W *open = Forms::find<W>()) {
            Forms::leadsBackToMenu(open, false);
            Forms::unload(open);
        }
        if (modal)
            Forms::showModal<W>(opening);
        else
            Forms::show<W>(opening);
    }

    // The register's rows for what is asked.
    virtual Fallible<Recordset> read(const Asked &asked) = 0;
    // Deletes the entry of the number: the record operation's outcome.
    virtual Outcome remove(qint64 id) = 0;
    // Opens the entry selected, for a look or a correction (double-click, Enter).
    virtual void openSelected() {}
    // Anything of the window's own beside the list, after the list was filled: afresh when
    // the window opened or the register changed, else only what depends on the filters (a
    // list refilled for other filters leaves what needs attention as it was).
    virtual void refreshSide(bool afresh) { Q_UNUSED(afresh); }

    // The row of the window's own commands, above the printing buttons.
    QHBoxLayout *commands() const { return m_commands; }
    // A button of the window's own, in that row.
    QPushButton *addCommand(const char *name, const QString &text,
                            const std::function<void()> &clicked);

    void showEvent(QShowEvent *event) override;
    void reject() override; // Esc closes the window

    const Shape m_shape;

private:
    bool readAsked(Asked *asked, QString *message) const;
    QString filterText() const;
    // The buildings offered by the filter, the one chosen kept.
    void fillBuildings();

    FindDialog *m_find;
    QHBoxLayout *m_commands;
    Asked m_asked;        // of the rows listed
    bool m_afresh = true; // the next refill follows a change of the register
    DBCtrl::Subscription m_changes;
    const Opening m_opening;
};

class QDateTimeEdit;
// A box for a moment of a register's entry, as the lists show it (2026/12/22 21:30).
QDateTimeEdit *momentBox(QWidget *parent, const QDateTime &moment);
