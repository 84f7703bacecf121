// The main window's side of the calibration wizard: the small button beside
// "曲线" in the status bar and Ctrl+K that open it, the reading listener that
// feeds it while it exists, and the line's state.
#pragma once

#include "CalibrationStation.h"
#include "Dialogs.h"
#include "uCommThread.h"

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QToolButton;
class QWidget;
class TfrmWizard;

class TWizardHost : public QObject {
    Q_OBJECT
public:
    // The button goes into panel's layout (the trend button's); the
    // shortcut lives on window, which also parents the wizard. station
    // outlives the host; defaults gives the window's division value,
    // capacity and test weight boxes' texts for a new wizard.
    TWizardHost(QWidget* window, QLabel* panel, ICalibrationStation& station, std::shared_ptr<IDialogs> dialogs,
                std::function<QStringList()> defaults);
    ~TWizardHost() override;

    void Open();
    void LineChanged(TLineState state);
    void Retranslate();

    TfrmWizard* Window() const { return FWindow.get(); }  // nullptr until first opened
    // Locations' ProfilesFolder().
    static std::filesystem::path ProfilesFolder();

protected:
    // The main window closing closes the wizard first, which keeps what its
    // result still holds (a note typed after the verdict).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* FMainWindow;
    QAction* FAction;
    QToolButton* FButton;
    ICalibrationStation& FStation;
    std::shared_ptr<IDialogs> FDialogs;
    std::function<QStringList()> FDefaults;
    std::unique_ptr<TfrmWizard> FWindow;
    std::uint64_t FListener = 0;
    TLineState FLine = TLineState::Closed;
};
