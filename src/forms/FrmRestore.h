#pragma once

#include "common/Forms.h"
#include "data/Backups.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

// 恢复备份…: the database's backups, newest first, with the date, the time and how many
// students each holds; the chosen one replaces the database after a confirmation. Closes
// accepted once a backup has been restored.
class FrmRestore : public Form<QDialog>
{
public:
    FrmRestore();

    void formLoad() override;

    QLabel *LblBackups;
    QTreeWidget *LstBackup;
    QPushButton *BtnRestore, *BtnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillList();
    void restoreSelected();

    QString m_database;
    QList<Backups::Backup> m_backups;
};
