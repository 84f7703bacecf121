// The main window's side of the weight trend: the small button in the status
// bar's second panel and Ctrl+T that open the trend window, the reading
// listener that feeds it and its recording from the first opening on, shown
// or not, the division value box and the port's state.
#pragma once

#include "Dialogs.h"

#include <QObject>

#include <cstdint>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QToolButton;
class QWidget;
class TfrmTrend;

class TTrendHost : public QObject {
    Q_OBJECT
public:
    // The button fills panel; the shortcut lives on window, which also
    // parents the trend window. dialogs: the trend window's boxes (nullptr:
    // its own QMessageBox and QFileDialog).
    TTrendHost(QWidget* window, QLabel* panel, const QComboBox* divisionBox, std::unique_ptr<IDialogs> dialogs);
    // Withdraws the listener before the trend window goes: the link object
    // outlives the main window.
    ~TTrendHost() override;

    // Shows the trend window, or brings it to the front; made at the first call.
    void Open();
    // A recording runs only while the port is open.
    void SetPortOpen(bool bOpen);
    void Retranslate();

    TfrmTrend* Window() const { return FWindow.get(); }  // nullptr until first opened

private:
    void ShowDivisionValue();

    QWidget* FMainWindow;
    QAction* FAction;  // on the main window, as the button is in its status bar
    QToolButton* FButton;
    const QComboBox* FDivisionBox;
    std::unique_ptr<IDialogs> FDialogs;  // handed to the trend window when it is made
    std::unique_ptr<TfrmTrend> FWindow;
    std::uint64_t FListener = 0;
    bool FPortOpen = false;
};
