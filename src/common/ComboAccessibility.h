#pragma once

// What a screen reader hears for a drop-down list: its label ("类型"), then its entry
// ("四人间"). Qt on Linux gives a QComboBox its current entry as its name, so that the label
// is never said; this installs the interface that says both, and gives the list's entries as a
// combo box does: its one child is the list, whose rows are the entries, the current one
// selected.
void announceComboBoxesByTheirLabel();
