#pragma once

#include <QHBoxLayout>
#include <QPushButton>

// The row at the foot of a dialog: its OK button (the default, Enter) and its cancel button,
// on the right, named BtnOK and BtnCancel.
inline QHBoxLayout *okCancelRow(QWidget *dialog, const QString &ok, const QString &cancel,
                                QPushButton **okButton, QPushButton **cancelButton)
{
    *okButton = new QPushButton(ok, dialog);
    (*okButton)->setObjectName(QStringLiteral("BtnOK"));
    (*okButton)->setDefault(true);
    *cancelButton = new QPushButton(cancel, dialog);
    (*cancelButton)->setObjectName(QStringLiteral("BtnCancel"));
    (*cancelButton)->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(*okButton);
    row->addWidget(*cancelButton);
    return row;
}
