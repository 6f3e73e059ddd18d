// Every window carries the names its controls are known by, and every box and list says to a
// screen reader what the user sees beside it.

#include "support/FormTest.h"

#include "forms/Form1.h"
#include "forms/FrmMain.h"
#include "forms/FrmMain1.h"
#include "forms/FrmRoom.h"
#include "forms/FrmRoomClass.h"
#include "forms/FrmRoomInfo.h"
#include "forms/FrmStays.h"
#include "forms/FrmStuInfo.h"
#include "forms/UserAdmin.h"
#include "forms/frmLogin.h"
#include "forms/关于.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

namespace {

// One row of the table below: how to get a window and what must be found in it.
struct WindowNames
{
    // UTF-8 bytes, since one window has a Chinese name; it is decoded before it is compared.
    const char *window;
    // Called when the row's turn comes, so building the table loads no window. Returning QWidget
    // lets windows of different classes share one table.
    std::function<QWidget *()> load;
    QStringList names; // every named control of the window
};

// The name a screen reader gives a control: its accessible name, or its buddy label's text.
QString spokenName(QWidget *window, QWidget *control)
{
    // An accessible name wins over a label. Otherwise the label's text comes back raw, with its
    // '&' and colon, and an empty result means that neither was found.
    if (!control->accessibleName().isEmpty())
        return control->accessibleName();
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->buddy() == control)
            return label->text();
    }
    return QString();
}

class WindowNamesTest : public FormTest
{
};

} // namespace

// Takes the windows one after another: checks the names, collects the inputs, asks for each one's
// spoken name, then compares the drop-down lists with what Qt's accessibility interface reports.
TEST_F(WindowNamesTest, EveryControlHasItsNameAndEveryInputSaysWhatItIs)
{
    // Names are matched as whole strings, so the "(0)" in "lblLabels(0)" is part of the name. A
    // control missing from this table is not reported by the name check, so a new one has to be
    // added here by hand.
    const WindowNames windows[] = {
        {"frmLogin",
         [] { return Forms::get<frmLogin>(); },
         {"Picture1", "Picture2", "Picture3", "Label1", "Label2", "Label3", "lblLabels(0)",
          "lblLabels(1)", "txtUserName", "txtPassword", "cmdOK", "cmdCancel"}},
        {"Form1",
         [] { return Forms::get<Form1>(); },
         {"studentroom", "student", "return", "chaxun", "cleaneroutput", "stays", "return1",
          "datasave", "manage", "comeout", "help", "guanyu", "exit"}},
        {"关于",
         [] { return Forms::get<关于>(); },
         {"Label1", "Label2", "Label3", "Label4", "Line1", "Label7"}},
        {"UserAdmin",
         [] { return Forms::get<UserAdmin>(); },
         {"Label1", "OldPassword", "Label2", "NewPassword", "Label3", "RePassword", "cmdOK",
          "cmdCancel"}},
        {"FrmMain",
         [] { return Forms::get<FrmMain>(); },
         {"Frame1", "BtnStuAdd", "BtnStuDel", "BtnRoomManager", "BtnCancel", "Frame3", "Label1",
          "OptNo", "OptClass", "CbxList", "LblBuilding", "CbxBuilding", "Frame2", "LstStuInfo",
          "LblResultSum"}},
        {"FrmMain1",
         [] { return Forms::get<FrmMain1>(); },
         {"Frame3", "Label1", "OptNo", "OptClass", "CbxList", "LblBuilding", "CbxBuilding",
          "BtnCancel", "Frame2", "LstStuInfo", "LblResultSum"}},
        {"FrmStuInfo",
         [] { return Forms::get<FrmStuInfo>(); },
         {"Frame1", "TxtStuNo", "CbxRoomClass", "TxtStuName", "CbxRoom", "TxtPhone", "TxtAge",
          "CbxSex", "TxtStuClass", "LblBuilding", "CbxBuilding", "LblBed", "CbxBed", "BtnStuCtrl",
          "BtnCancel"}},
        {"FrmRoom",
         [] { return Forms::get<FrmRoom>(); },
         {"Frame1",      "Frame2",      "Frame3",      "Frame4",      "CbxRoomClass",
          "BtnRoomAdd",  "BtnRoomEdit", "BtnRoomDel",  "BtnClassAdd", "BtnClassEdit",
          "BtnClassDel", "LstRoom",     "LblLstCount", "LblBuilding", "CbxBuilding",
          "LblFloor",    "CbxFloor",    "FrameBeds",   "LstBeds",     "LblBeds"}},
        {"FrmRoomInfo",
         [] { return Forms::get<FrmRoomInfo>(); },
         {"Frame1", "Label1", "TxtRoomNo", "Label2", "CbxRoomClass", "Label3", "CbxSex",
          "ChkCanUse", "LblBuilding", "CbxBuilding", "LblFloor", "TxtFloor", "BtnRoomCtrl",
          "BtnCancel"}},
        {"FrmRoomClass",
         [] { return Forms::get<FrmRoomClass>(); },
         {"Label1", "Label2", "TxtClassName", "Label3", "CbxFullValue", "BtnCtrl", "BtnCancel"}},
        {"FrmStays",
         [] { return Forms::get<FrmStays>(); },
         {"FrameFilter",  "LblStuNo",    "TxtStuNo",   "LblStuName",  "TxtStuName",
          "LblStuClass",  "TxtStuClass", "LblRoomNo",  "TxtRoomNo",   "LblFrom",
          "TxtFrom",      "LblTo",       "TxtTo",      "LblBuilding", "CbxBuilding",
          "BtnQuery",     "BtnAll",      "LblMessage", "FrameStays",  "LstStays",
          "LblResultSum", "BtnPreview",  "BtnPrint",   "BtnPdf",      "BtnClose"}},
    };
    for (const WindowNames &w : windows) {
        // All windows share the same checks, so the trace tells which window a failure belongs to.
        SCOPED_TRACE(w.window);
        QWidget *window = w.load();
        // Stops the test here, as everything after it uses the pointer.
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->objectName(), QString::fromUtf8(w.window));
        // The search goes through nested frames as well. It asks for QObject, so a name may also
        // belong to something that is no widget, such as a menu action.
        for (const QString &name : w.names)
            EXPECT_NE(window->findChild<QObject *>(name), nullptr) << name.toStdString();

        QList<QWidget *> inputs;
        // An editable QComboBox has its QLineEdit as a direct child, so looking at the parent is
        // enough to leave it out.
        for (QLineEdit *box : window->findChildren<QLineEdit *>()) {
            // The editable part inside a drop-down list speaks for the list.
            if (!qobject_cast<QComboBox *>(box->parentWidget()))
                inputs.append(box);
        }
        for (QComboBox *list : window->findChildren<QComboBox *>())
            inputs.append(list);
        // QHeaderView is itself a QAbstractItemView, so the search finds it too. The popup's view
        // sits in a container whose parent is the combo box, hence the two steps up. For a view
        // placed directly on the window the second step gives null, the cast of null is null, and
        // the view is kept.
        for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
            // A list's header and a drop-down list's popup belong to their list.
            if (!qobject_cast<QHeaderView *>(view) &&
                !qobject_cast<QComboBox *>(view->parentWidget()->parentWidget()))
                inputs.append(view);
        }
        // as_const keeps the loop from detaching the Qt list. The message adds the parent's class,
        // because a control without a spoken name may have no object name either.
        for (QWidget *input : std::as_const(inputs))
            EXPECT_FALSE(spokenName(window, input).isEmpty())
                << input->metaObject()->className() << " " << input->objectName().toStdString()
                << " in " << input->parentWidget()->metaObject()->className()
                << " has no name for a screen reader";
        // A drop-down list is announced by its label, then its entry.
        for (QComboBox *list : window->findChildren<QComboBox *>()) {
            // The interface belongs to Qt's cache and is not deleted here.
            QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(list);
            ASSERT_NE(spoken, nullptr);
            QString label = spokenName(window, list);
            // Only a label's text is tidied; an accessible name has to be spoken exactly as set. A
            // label "&Type::" loses its '&' and then both colons, one on each turn of the loop,
            // and is expected as "Type".
            if (list->accessibleName().isEmpty()) {
                label.remove(QLatin1Char('&'));
                while (label.endsWith(QLatin1Char(':')))
                    label.chop(1);
            }
            EXPECT_EQ(spoken->text(QAccessible::Name), label) << list->objectName().toStdString();
            EXPECT_EQ(spoken->text(QAccessible::Value), list->currentText());
            EXPECT_EQ(spoken->role(), QAccessible::ComboBox);
        }
        // Unloaded before the next row loads its window. The pointers collected above belong to
        // this window and end with this pass.
        Forms::unload(window);
        settle();
    }
}
