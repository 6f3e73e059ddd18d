/*
 * Shows the message boxes about backups through msgBox; the failure box for a database first works
 * out its backup folder and then passes on to the one for a folder, so both share one wording.
 */
#include "BackupBoxes.h"

#include "MessageBox.h"
#include "data/files/Backups.h"

void showBackupFailed(const QString &database, const QString &reason)
{
    showBackupFailedIn(Backups::folderOf(database), reason);
}

void showBackupFailedIn(const QString &folder, const QString &reason)
{
    msgBox(QStringLiteral("备份数据库失败,请检查备份文件夹[%1]是否可以写入、磁盘空间是否足够!")
               .arg(folder),
           MsgButtons::Ok, MsgIcon::None, QString(), reason);
}

void showServerKeepsItsBackups(const QString &location)
{
    msgBox(QStringLiteral("服务器上的数据库不由本程序备份和恢复,请用 PostgreSQL 的 pg_dump 和 "
                          "pg_restore。"),
           MsgButtons::Ok, MsgIcon::None, QString(), Backups::serverAdvice(location));
}
