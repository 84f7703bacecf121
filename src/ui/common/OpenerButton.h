// How a window is opened from the main window's status bar, alike for every
// part that adds one: an action with a shortcut that works from every window
// of the program, and a flat text button inside the panel bound to it.
#pragma once

class QAction;
class QKeySequence;
class QString;
class QToolButton;
class QWidget;

// Names the action "act<Name>" and the button "btn<Name>", the names the
// scripts and tests find them by; where the button goes in the panel is the
// caller's.
void SetUpOpenerButton(QWidget* window, QAction* action, QToolButton* button, const QString& name,
                       const QKeySequence& keys);
