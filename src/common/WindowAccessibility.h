#pragma once

// A window that is a plain widget (the student lists, the batches) is announced as a window,
// as the main menu and the dialogs are: Qt would give it the role of a pane inside a window,
// and a screen reader then hears no window open and says no title.
void announceWindowsAsWindows();
