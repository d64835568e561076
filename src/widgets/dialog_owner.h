// The window a dialog or message box belongs to, so that it comes up over that window (and
// over the windows that stay on top) instead of somewhere underneath them.
#pragma once

class QWidget;

namespace zelvoran {

// The window the user is working in: the open modal dialog, else the active window, else
// the window that last asked for a dialog while it is still shown (a box that follows a file
// dialog comes up before the window manager has handed the activation back), else
// `fallback` (the main window, which asks before any window is active).
QWidget* DialogOwner(QWidget* fallback);

// Makes a dialog a child window of `owner` that stays on top, as the windows it may be
// asked from do.
void OwnDialog(QWidget* dialog, QWidget* owner);

// Moves a window so that it stands in the middle of its screen's free area.
void CentreOnScreen(QWidget* window);

}  // namespace zelvoran
