#pragma once

#include "common/Forms.h"
#include "data/files/Backups.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

// 恢复备份…: the database's backups, newest first, with the date, the time and how many
// students each holds; the chosen one, or a backup file chosen elsewhere, replaces the
// database after a confirmation. Closes accepted once a backup has been restored.
class FrmRestore : public Form<QDialog>
{
public:
    FrmRestore();

    void formLoad() override;

    QLabel *LblBackups;
    QTreeWidget *LstBackup;
    QPushButton *BtnRestore, *BtnFromFile, *BtnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillList();
    void restoreSelected();
    void restoreFromFile();
    // Replaces the database with the backup after the confirmation; `shown` names it there.
    void restoreFrom(const QString &backup, const QString &shown);

    QString m_database;
    QList<Backups::Backup> m_backups;
};
