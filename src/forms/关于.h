/*
 * Declares a window whose constructor builds its labels and line and whose showEvent places it.
 */
#pragma once

#include "common/Forms.h"

#include <QWidget>

class QFrame;
class QLabel;

// The About window: labels only.
class 关于 : public Form<QWidget>
{
public:
    关于();

    QLabel *Label1, *Label2, *Label3, *Label4, *Label7;
    QFrame *Line1;

protected:
    void showEvent(QShowEvent *event) override;
};
