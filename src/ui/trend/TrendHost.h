// The main window's side of the weight trend: the small button in the status
// bar's second panel and Ctrl+T that open the trend window, the reading
// listener that feeds it from the moment a port opens, shown or not (the
// readings before its first opening are held here), the division value
// and the port's state.
#pragma once

#include "Dialogs.h"
#include "TrendBuffer.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>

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
    // A recording runs only while the port is open; opening starts a new series.
    void SetPortOpen(bool bOpen);
    // The division value the module acknowledged on this port, which goes
    // before the box's; none: the box's.
    void SetAckedDivision(std::optional<std::int32_t> value);
    // The port was lost: a gap in the series, not a line across it.
    void BreakSeries();
    void Retranslate();

    TfrmTrend* Window() const { return FWindow.get(); }  // nullptr until first opened

private:
    void ShowDivisionValue();
    void Listen();

    QWidget* FMainWindow;
    QAction* FAction;  // on the main window, as the button is in its status bar
    QToolButton* FButton;
    const QComboBox* FDivisionBox;
    std::unique_ptr<IDialogs> FDialogs;  // handed to the trend window when it is made
    std::unique_ptr<TfrmTrend> FWindow;
    std::uint64_t FListener = 0;
    scales::TTrendBuffer FEarly;  // the readings until the window is made
    std::optional<std::int32_t> FAckedDivision;
    bool FPortOpen = false;
};
