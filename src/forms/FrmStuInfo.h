#pragma once

#include "common/Forms.h"
#include "data/base/RoomId.h"
#include "data/dormitory/Students.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The dialog in which one student is moved in (add) or changed (edit), or only looked at, as
// it was opened; its rooms may be those of one building, and its beds are the free ones of the
// room chosen.
class FrmStuInfo : public Form<QDialog>
{
public:
    enum class Mode { Add, Edit, View };
    struct Opening
    {
        Mode mode = Mode::Add;
        qint16 student = 0; // the student edited or looked at
    };
    FrmStuInfo(); // to add
    explicit FrmStuInfo(Opening opening);
    // Opens the dialog modally; true when it saved. A student gone meanwhile opens nothing.
    static bool open(Opening opening);

    void formLoad() override;
    Mode mode() const { return m_opening.mode; }

    void UpdateRoomClass();
    void UpdateRoomList(const QString &ClassName);
    // Rebuilds the building filter of the rooms (all buildings chosen).
    void UpdateBuildings();
    // The free beds of the chosen room (the student's own counted free), the student's own, or
    // else the lowest, chosen.
    void UpdateBeds();
    // Selects a room type entry as a click on it would, refilling the rooms.
    void selectRoomClass(int index);
    // Shows the student: its fields, then its room type and room selected.
    void setStudent(const Students::Student &student);

    QGroupBox *Frame1;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8;
    QLabel *Label9, *LblRegistrarNo; // 学籍号, of a student edited or looked at
    QLabel *Label10;                 // 备注
    QLabel *LblBuilding, *LblBed;
    // What the student owes (住宿费余额), shown once the student has an account.
    QLabel *LblBalance;
    QLineEdit *TxtBalance;
    QLineEdit *TxtStuNo, *TxtStuName, *TxtPhone, *TxtAge, *TxtStuClass;
    QLineEdit *TxtNotes; // 备注: what else the office keeps of the student
    QComboBox *CbxRoomClass, *CbxRoom, *CbxSex, *CbxBuilding, *CbxBed;
    QPushButton *BtnStuCtrl, *BtnCancel;

    static inline const QString addCaption = QStringLiteral("新生入住(&N)");
    static inline const QString noType = QStringLiteral("无类型信息");
    static inline const QString noRoom = QStringLiteral("无房间信息");
    static inline const QString viewOnlyText = QStringLiteral("仅供查看,不能修改");
    static inline const QString allBuildings = QStringLiteral("所有楼栋");
    // A room without a free bed (the office's rule may let a student in all the same).
    static inline const QString noFreeBed = QStringLiteral("无空床位");

protected:
    void reject() override; // Esc
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BtnStuCtrl_Click();
    // The chosen room was deleted meanwhile (by another program on the file): says so and
    // offers the rooms there are now.
    void roomGone(const QString &room);
    void enableSave();
    // In the number box, greyed until the user types: the lowest number free for a new student.
    void suggestNumber();
    // Looking a student up: every field read-only but as legible as ever, and a note saying so.
    void showViewOnly();

    // The bed chosen; none: the record operation's (the student's own, or the lowest free).
    std::optional<qint16> bedChosen(RoomId room) const;

    const Opening m_opening;
    QLabel *m_viewOnlyNote;
    // The edited student's room and bed, as read.
    RoomId m_room;
    std::optional<qint16> m_bed;
};
