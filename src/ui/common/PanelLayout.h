// The row of controls inside a status bar panel, which several parts share:
// the first to ask makes it, the rest add to it.
#pragma once

class QBoxLayout;
class QWidget;

QBoxLayout* PanelLayout(QWidget* panel);
