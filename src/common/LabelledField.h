#pragma once

#include <QGridLayout>
#include <QLabel>

// A label and its control side by side in a grid: the label is the control's buddy, and its
// text without the colon the control's accessible name, so that a screen reader says what
// the user sees.
inline QLabel *addLabelledField(QGridLayout *grid, const char *labelName, const QString &text,
                                QWidget *control, const char *controlName, int row, int column)
{
    auto *label = new QLabel(text, grid->parentWidget());
    label->setObjectName(QLatin1String(labelName));
    control->setObjectName(QLatin1String(controlName));
    control->setAccessibleName(text.chopped(1));
    label->setBuddy(control);
    grid->addWidget(label, row, column);
    grid->addWidget(control, row, column + 1);
    return label;
}
