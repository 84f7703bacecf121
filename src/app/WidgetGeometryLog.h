// A hook for scripts that drive the window (scripts/screenshot): with the
// logging rule "scales.widgets.info=true", every named widget of each shown
// top-level window is logged with its place on the screen,
//     scales.widgets: <window> <widget> <x> <y> <width> <height>
// after a window is shown, moved or resized, so that a script finds a
// control by its object name. With "scales.state.info=true", each named
// label's text is logged when it is drawn with a text it was not drawn with
// before,
//     scales.state: <window> <label> <text>
// so that a script sees what the window shows (the weight). Without either
// rule nothing is installed.
#pragma once

class QApplication;

void InstallWidgetGeometryLog(QApplication& app);
