// How the window's form is drawn beyond what uic sets: the design fonts on
// this desktop, pixel sizes, labels sized to their texts, the status panels.
#pragma once

class QLabel;
class QMainWindow;
class QStatusBar;

namespace Ui {
class TfrmMain;
}

// The design families with installed stand-ins, and the design pixel sizes.
void ApplyDesignFonts(QMainWindow& window, Ui::TfrmMain& ui);

// Labels the design sizes to their texts, and the hint line's text where
// its group box shows it; after every change of text.
void FitAutoSizeLabels(Ui::TfrmMain& ui);

// A frame around the control that has the keyboard (TFocusFrame), and the
// port box's whole text as its tooltip: its field shows a long typed path by
// its end only.
void ShowFocusAndPortName(QMainWindow& window, Ui::TfrmMain& ui);

// The status bar's two panels (TStatusPanel: their texts keep clear of the
// controls the hosts put in them), 50 px each until fitted.
class TStatusPanels {
public:
    explicit TStatusPanels(QStatusBar* bar);
    // The first panel takes the window's frame width less 150.
    void Fit(int frameWidth);
    QLabel* Panel0() const { return FPanel0; }
    QLabel* Panel1() const { return FPanel1; }

private:
    QLabel* FPanel0;
    QLabel* FPanel1;
};
