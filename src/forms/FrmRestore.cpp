/*
 * Lists the database's backups and replaces the database with one chosen in the list or picked as
 * a file. formLoad() finds the database path, and fillList() then loads m_backups and the rows of
 * LstBackup in the same order, so a row number is also an index into m_backups. Both ways of
 * choosing end in restoreFrom(), which asks, restores, and then either reports success and closes
 * the dialog as accepted or refreshes the list and stays open.
 */
#include "FrmRestore.h"

#include "common/BusyCursor.h"
#include "common/MessageBox.h"
#include "common/SaveFileDialog.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "data/accounts/Restore.h"
#include "data/base/PathCheck.h"
#include "data/base/Text.h"
#include "data/files/ProgramDirectory.h"
#include "data/store/DBCtrl.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// "2026/12/22 09:30:15": the date as the program writes dates, and the time.
QString momentText(const QDateTime &made)
{
    return shortDateText(made.date()) + QLatin1Char(' ') +
           made.time().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

FrmRestore::FrmRestore()
{
    setObjectName(QStringLiteral("FrmRestore"));
    setWindowTitle(QStringLiteral("Tarnwick - 恢复备份"));
    setFixedDialogFrame(this);

    LblBackups = new QLabel(this);
    LblBackups->setObjectName(QStringLiteral("LblBackups"));
    LblBackups->setWordWrap(true);
    LstBackup = new QTreeWidget(this);
    LstBackup->setObjectName(QStringLiteral("LstBackup"));
    LstBackup->setAccessibleName(QStringLiteral("备份"));
    LstBackup->setHeaderLabels(
        {QStringLiteral("日期"), QStringLiteral("时间"), QStringLiteral("学生人数")});
    LstBackup->setRootIsDecorated(false);
    LstBackup->setUniformRowHeights(true);
    LstBackup->setSelectionMode(QAbstractItemView::SingleSelection);
    // The last column keeps its set width instead of filling the view: three columns of 1500 twips
    // take 4500 of the 4800 that the list has at least.
    LstBackup->header()->setStretchLastSection(false);
    for (int column = 0; column < 3; ++column)
        LstBackup->setColumnWidth(column, twips(1500));
    LstBackup->setMinimumSize(twips(4800), twips(3000));
    LblBackups->setBuddy(LstBackup);

    BtnRestore = new QPushButton(QStringLiteral("恢复(&R)"), this);
    BtnRestore->setObjectName(QStringLiteral("BtnRestore"));
    BtnFromFile = new QPushButton(QStringLiteral("从文件恢复(&F)..."), this);
    BtnFromFile->setObjectName(QStringLiteral("BtnFromFile"));
    // Otherwise this button would become the default whenever it had the focus, and Enter would
    // open the file dialog instead of going to BtnRestore.
    BtnFromFile->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("取消"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnRestore->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnFromFile);
    buttons->addStretch();
    buttons->addWidget(BtnRestore);
    buttons->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LblBackups);
    layout->addWidget(LstBackup, 1);
    layout->addLayout(buttons);

    connect(BtnRestore, &QPushButton::clicked, this, [this] { restoreSelected(); });
    connect(BtnFromFile, &QPushButton::clicked, this, [this] { restoreFromFile(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { close(); });
    connect(LstBackup, &QTreeWidget::itemDoubleClicked, this, [this] { restoreSelected(); });
    setTabChain({LstBackup, BtnRestore, BtnCancel, BtnFromFile});
}

void FrmRestore::formLoad()
{
    // Must come before fillList(), which passes m_database on to find the backups and their
    // folder.
    m_database = programDatabase(Separator::WhenMissing);
    fillList();
}

void FrmRestore::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOnScreen(this);
    LstBackup->setFocus();
}

void FrmRestore::fillList()
{
    const BusyCursor busy; // each backup is opened to count its students
    m_backups = Backups::list(m_database);
    LstBackup->clear();
    for (const Backups::Backup &backup : std::as_const(m_backups)) {
        // A negative count means the students could not be counted. The row is kept and shows
        // 无法读取, so the rows still match m_backups one to one.
        const int students = Backups::studentsIn(backup.path);
        auto *row = new QTreeWidgetItem(
            LstBackup, {shortDateText(backup.made.date()),
                        backup.made.time().toString(QStringLiteral("HH:mm:ss")),
                        students < 0 ? QStringLiteral("无法读取") : QString::number(students)});
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        row->setToolTip(0, backup.path);
    }
    const QString folder = Backups::folderOf(m_database);
    if (m_backups.isEmpty()) {
        LblBackups->setText(QStringLiteral("还没有备份(备份文件夹: %1)。").arg(folder));
    } else {
        LblBackups->setText(QStringLiteral("请选择要恢复的备份(备份文件夹: %1):").arg(folder));
        // With the first row made current, BtnRestore works without a further click. When there
        // are no backups that button is disabled, and BtnFromFile remains as the way in.
        LstBackup->setCurrentItem(LstBackup->topLevelItem(0));
    }
    BtnRestore->setEnabled(!m_backups.isEmpty());
}

void FrmRestore::restoreSelected()
{
    // Without a current item the index is -1, which the range check below catches.
    const int row = LstBackup->indexOfTopLevelItem(LstBackup->currentItem());
    if (row < 0 || row >= m_backups.size()) {
        msgBox(QStringLiteral("请在列表中选择要恢复的备份!"));
        return;
    }
    // A copy, because restoreFrom() takes the path by reference and calls fillList() after a
    // failure, which replaces m_backups while that reference still exists.
    const Backups::Backup chosen = m_backups.at(row);
    restoreFrom(chosen.path, momentText(chosen.made));
}

void FrmRestore::restoreFromFile()
{
    // A backup from elsewhere: a memory stick, another desk's folder.
    const QString path = SaveFileDialog::askForExisting(
        this, QStringLiteral("从文件恢复"), "restoreFileDialog",
        {QStringLiteral("数据库备份 (*.mdb)"), QStringLiteral("所有文件 (*)")},
        Backups::folderOf(m_database));
    if (path.isEmpty())
        return;
    // Checked before the question, so a path that cannot be used is reported with its reason and
    // no confirmation is asked for it.
    if (const Outcome usable = usablePath(path); !usable) {
        msgBox(usable.text);
        return;
    }
    restoreFrom(path, QDir::toNativeSeparators(path));
}

void FrmRestore::restoreFrom(const QString &backup, const QString &shown)
{
    if (!confirmed(QStringLiteral("你确定要用[%1]的备份恢复数据库吗?\r\n现在的数据库会先另存为一个"
                                  "备份,然后被这个备份替换!")
                       .arg(shown),
                   QStringLiteral("警告 - 恢复备份")))
        return;
    // Declared outside the block so that the result outlives the busy cursor, which ends before a
    // message box appears.
    Fallible<Backups::Restored> restored;
    {
        const BusyCursor busy;
        restored = Restore::fromBackup(backup, m_database);
    }
    if (!restored) {
        msgBox(QStringLiteral("恢复备份失败,数据库没有改动!"), MsgButtons::Ok, MsgIcon::None,
               QString(), restored.outcome.text);
        fillList();
        return;
    }
    QString text = QStringLiteral("数据库已恢复为[%1]的备份。").arg(shown);
    // The copy kept of the replaced database is known by its path only; a fresh listing gives the
    // moment it was made. If no entry has that path, the sentence is left out.
    for (const Backups::Backup &kept : Backups::list(m_database)) {
        if (kept.path == restored->kept)
            text +=
                QStringLiteral("\r\n原来的数据库已另存为[%1]的备份。").arg(momentText(kept.made));
    }
    msgBox(text);
    accept();
}
