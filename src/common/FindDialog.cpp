/*
 * Builds the find dialog of a ReportView and runs its searches. The buttons and the F3 shortcuts
 * end in find(), which picks a start row from the last text and the selection, has the list's rows
 * searched, selects the match and lets uncover() move the dialog if it hides that row. m_lastText
 * links one search to the next. The list must have its model before the dialog is built, because
 * the constructor connects to it.
 */
#include "FindDialog.h"

#include "MessageBox.h"
#include "ReportView.h"
#include "ScreenFit.h"
#include "WindowStyle.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

FindDialog::FindDialog(ReportView *list, const QList<int> &columns, QWidget *window)
    : QDialog(window), m_list(list), m_columns(columns)
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(title);
    setFixedDialogFrame(this);

    m_label = new QLabel(QStringLiteral("查找内容:"), this);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("findText"));
    // Drops the last character, so the label's text has to end in its colon.
    m_text->setAccessibleName(m_label->text().chopped(1));
    m_label->setBuddy(m_text);
    m_next = new QPushButton(QStringLiteral("查找下一个(&F)"), this);
    m_next->setObjectName(QStringLiteral("findNext"));
    m_next->setDefault(true);
    m_previous = new QPushButton(QStringLiteral("查找上一个(&B)"), this);
    m_previous->setObjectName(QStringLiteral("findPrevious"));
    m_previous->setAutoDefault(false);
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    m_close->setObjectName(QStringLiteral("findClose"));
    m_close->setAutoDefault(false);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_next);
    buttons->addWidget(m_previous);
    buttons->addWidget(m_close);
    buttons->addStretch();
    auto *layout = new QGridLayout(this);
    layout->addWidget(m_label, 0, 0, Qt::AlignTop);
    layout->addWidget(m_text, 0, 1, Qt::AlignTop);
    layout->addLayout(buttons, 0, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_text->setMinimumWidth(m_text->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 18);

    connect(m_text, &QLineEdit::textChanged, this, [this] { enableButtons(); });
    connect(m_next, &QPushButton::clicked, this, [this] { findNext(); });
    connect(m_previous, &QPushButton::clicked, this, [this] { findPrevious(); });
    connect(m_close, &QPushButton::clicked, this, [this] { close(); });
    // A refilled list is searched from the top again.
    connect(list->model(), &QAbstractItemModel::modelReset, this, [this] { m_lastText.clear(); });

    auto *open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), window);
    connect(open, &QShortcut::activated, this, [this] { present(); });
    // A shortcut works by default only while its own window is active, so F3 is set up once for
    // each of the two windows.
    for (QWidget *where : {window, static_cast<QWidget *>(this)}) {
        auto *next = new QShortcut(QKeySequence(Qt::Key_F3), where);
        connect(next, &QShortcut::activated, this, [this] { findNext(); });
        auto *previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), where);
        connect(previous, &QShortcut::activated, this, [this] { findPrevious(); });
    }
    enableButtons();
}

void FindDialog::present()
{
    show();
    raise();
    activateWindow();
    m_text->setFocus();
    m_text->selectAll();
}

void FindDialog::findNext()
{
    find(true);
}

void FindDialog::findPrevious()
{
    find(false);
}

void FindDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Over the list's window the first time; where the user left it afterwards.
    if (!m_placed)
        centreOver(this, parentWidget());
    m_placed = true;
}

void FindDialog::find(bool forward)
{
    const QString text = m_text->text();
    // The buttons are disabled without a text, but F3 still gets here.
    if (text.isEmpty()) {
        present();
        return;
    }
    const int count = m_list->rows()->rowCount();
    const int selected = m_list->selectedRow();
    int from = forward ? 0 : count - 1;
    // With row 4 selected, the same text again starts at row 5 going forward or row 3 going back,
    // so the current match isn't found again. From the last or the first row the start is count or
    // -1, just outside the list.
    if (text == m_lastText && selected >= 0)
        from = forward ? selected + 1 : selected - 1;
    // Stored before the search, so a text that wasn't found also counts as the last one.
    m_lastText = text;
    const int row = m_list->rows()->findRow(text, m_columns, from, forward);
    if (row < 0) {
        msgBox(QStringLiteral("找不到[") + text + QStringLiteral("]!"));
        return;
    }
    m_list->selectRow(row);
    uncover(row);
}

void FindDialog::uncover(int row)
{
    if (!isVisible())
        return;
    // Only the top and height of the cell in column 0 are used; the width is the viewport's, so
    // the whole visible row counts as covered ground.
    const QRect cell = m_list->visualRect(m_list->rows()->index(row, 0));
    const QRect found(m_list->viewport()->mapToGlobal(QPoint(0, cell.top())),
                      QSize(m_list->viewport()->width(), cell.height()));
    const QRect frame = frameGeometry();
    if (!frame.intersects(found))
        return;
    const QRect screen = this->screen()->availableGeometry();
    constexpr int gap = 8;
    // QRect::bottom() is the last pixel inside, hence the 1. A row at 300 with height 20 has its
    // bottom at 319, and the dialog goes to 328.
    int top = found.bottom() + 1 + gap;
    // Without room below, the dialog goes above the row: a frame 200 high lands at 300 - 8 - 200 =
    // 92.
    if (top + frame.height() > screen.bottom() + 1)
        top = found.top() - gap - frame.height();
    move(frame.left(), top);
    keepOnScreen(this);
}

void FindDialog::enableButtons()
{
    const bool typed = !m_text->text().isEmpty();
    m_next->setEnabled(typed);
    m_previous->setEnabled(typed);
}
