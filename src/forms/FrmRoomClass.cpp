/*
 * Adds a room type or edits the one given to the constructor. m_type never changes after
 * construction and decides the mode: formLoad() sets the captions and fields by it, and
 * BtnCtrl_Click() adds or edits by it. The dialog is accepted only after the store has taken the
 * change; on a failure it stays open with what was entered. The cancel button and Esc both leave
 * through close().
 */
#include "FrmRoomClass.h"

#include "common/MessageBox.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "data/base/Text.h"
#include "data/dormitory/RecordOperations.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

FrmRoomClass::FrmRoomClass(std::optional<RoomTypes::RoomType> type) : m_type(std::move(type))
{
    setObjectName(QStringLiteral("FrmRoomClass"));
    setWindowTitle(QStringLiteral("Tarnwick - 房间类型"));
    setFixedDialogFrame(this);

    Label2 = new QLabel(QStringLiteral("请输入房间类型名称!"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label1 = new QLabel(QStringLiteral("类型名称:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    TxtClassName = new QLineEdit(this);
    // No length limit, as in the student editor: a long stored name is kept whole.
    TxtClassName->setMaxLength(std::numeric_limits<int>::max());
    TxtClassName->setObjectName(QStringLiteral("TxtClassName"));
    TxtClassName->setAccessibleName(QStringLiteral("类型名称"));
    Label1->setBuddy(TxtClassName);
    Label3 = new QLabel(QStringLiteral("限住人数:"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    CbxFullValue = new QComboBox(this);
    CbxFullValue->setObjectName(QStringLiteral("CbxFullValue"));
    CbxFullValue->setAccessibleName(QStringLiteral("限住人数"));
    CbxFullValue->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"),
                            QStringLiteral("6"), QStringLiteral("8"), QStringLiteral("10"),
                            QStringLiteral("12")});
    // Adding the items selected the first one; none is selected until formLoad() chooses.
    CbxFullValue->setCurrentIndex(-1);
    Label3->setBuddy(CbxFullValue);

    BtnCtrl = new QPushButton(addCaption, this);
    BtnCtrl->setObjectName(QStringLiteral("BtnCtrl"));
    BtnCtrl->setDefault(true);
    // Matches the empty name field. From here on textChanged keeps the button in step, also when
    // formLoad() sets the name of the type edited.
    BtnCtrl->setEnabled(false);
    BtnCancel = new QPushButton(QStringLiteral("取消操作(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);

    auto *fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(TxtClassName, 0, 1);
    fields->addWidget(Label3, 1, 0);
    fields->addWidget(CbxFullValue, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnCtrl);
    buttons->addStretch();
    buttons->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label2);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(TxtClassName, &QLineEdit::textChanged, this,
            [this](const QString &text) { BtnCtrl->setEnabled(!text.isEmpty()); });
    connect(BtnCtrl, &QPushButton::clicked, this, [this] { BtnCtrl_Click(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { close(); });

    // The larger of the two sizes in each direction, so wide fonts do not cut the controls off. It
    // must come after the layouts are filled, as sizeHint() is taken from them.
    setFixedSize(clientSizeTwips(4560, 2505).expandedTo(sizeHint()));
}

void FrmRoomClass::formLoad()
{
    if (!m_type) {
        setWindowTitle(QStringLiteral("Tarnwick - 添加房间类型"));
        BtnCtrl->setText(addCaption);
        CbxFullValue->setCurrentIndex(0);
        return;
    }
    setWindowTitle(QStringLiteral("Tarnwick - 设置房间类型"));
    BtnCtrl->setText(editCaption);
    TxtClassName->setText(m_type->name);
    // A stored capacity of 5 is not in the list, so findText() gives -1 and nothing is selected;
    // BtnCtrl_Click() then asks for a choice before it saves.
    CbxFullValue->setCurrentIndex(CbxFullValue->findText(QString::number(m_type->capacity)));
}

void FrmRoomClass::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOver(this, QApplication::activeWindow());
}

void FrmRoomClass::reject()
{
    // Takes the place of QDialog's own reject(), so Esc goes the way of the cancel button.
    close();
}

void FrmRoomClass::BtnCtrl_Click()
{
    const QString name = TxtClassName->text();
    // A name of blanks does enable the button, which looks for empty text only, and is stopped
    // here without a box.
    if (isBlank(name))
        return;
    // Only the seven capacities of the list are stored.
    if (CbxFullValue->currentIndex() < 0) {
        msgBox(QStringLiteral("请选择限住人数!"));
        return;
    }
    // The entries are plain digits from 1 to 12, so the conversion cannot fail.
    const qint16 capacity = CbxFullValue->currentText().toShort();

    if (!m_type) {
        // Looked up first so that a name in use is told before anything is written. Editing makes
        // no such lookup and leaves the answer to the store.
        const Fallible<std::optional<RoomTypes::RoomType>> same = RoomTypes::named(name);
        if (!same)
            return;
        if (*same) {
            msgBox(QStringLiteral("此类型[") + name +
                   QStringLiteral("]已存在,请更换名称重新添加!"));
            return;
        }
        // The room manager rebuilds its filter as the type is added, before the box.
        const Outcome added = DBCtrl::AddRoomClass(name, capacity);
        // The lookup above does not settle it: the store can still find the name taken when it
        // adds, and the user then reads the same words.
        if (added.kind == Outcome::Kind::Taken)
            msgBox(QStringLiteral("此类型[") + name +
                   QStringLiteral("]已存在,请更换名称重新添加!"));
        else if (!added)
            msgBox(QStringLiteral("添加类型失败!"));
        if (!added)
            return;
        msgBox(QStringLiteral("类型[") + name + QStringLiteral("]添加成功!"));
        accept();
        return;
    }
    // The type is found by its id, so its name may change. The failure box gives the name it had
    // when the dialog was opened, not the one typed.
    if (!DBCtrl::EditRoomClass(m_type->id, name, capacity)) {
        msgBox(QStringLiteral("类型[") + m_type->name + QStringLiteral("]设置失败,请重新设置!"));
        return;
    }
    accept();
}
