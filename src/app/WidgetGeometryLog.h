// A hook for scripts that drive the window (scripts/screenshot): with the
// logging rule "scales.widgets.info=true", every named widget of each shown
// top-level window is logged with its place on the screen,
//     scales.widgets: <window> <widget> <x> <y> <width> <height>
// after a window is shown, moved or resized, so that a script finds a
// control by its object name. Without the rule nothing is installed.
#pragma once

class QApplication;

void InstallWidgetGeometryLog(QApplication& app);
