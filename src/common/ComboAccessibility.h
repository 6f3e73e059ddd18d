#pragma once

// What a screen reader hears for a drop-down list: its label ("类型"), then its entry
// ("四人间"). Qt on Linux gives a QComboBox its current entry as its name, so that the label
// is never said; this installs the interface that says both.
void announceComboBoxesByTheirLabel();
