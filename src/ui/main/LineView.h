// How the window shows the line's life: the status bar's first panel for a
// lost port, its waiting and its return, and the weight label's grey look
// whenever the reading on it is no longer fresh.
#pragma once

#include "uCommThread.h"

#include <QObject>
#include <QPalette>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

class QLabel;

class TLineView : public QObject {
    Q_OBJECT
public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;
    // A reading older than this looks like the closed port's weight.
    static constexpr std::chrono::milliseconds StaleAfter{1000};
    // How long the return of a lost port stays in the status bar.
    static constexpr int ReturnShownMs = 4000;

    // Without a clock, steady_clock.
    TLineView(QLabel* statusPanel, QLabel* weightLabel, TClock clock = {});

    // What the link reported; emits StateChanged when the state moved.
    void Show(const TLineEvent& event);
    TLineState State() const { return FEvent.State; }
    // The last event in full: the port waited for and why.
    const TLineEvent& Event() const { return FEvent; }
    // The texts again, in the language now installed.
    void Retranslate();
    // What the first panel says of the line: lost and waiting, returned, or
    // open on the port's full name; nothing for a closed port.
    QString StatusText() const;

    // A record was decoded: the label is live again.
    void ReadingArrived();
    // Greys the label once its reading has grown old; the timer calls it.
    void CheckFresh();
    bool IsStale() const { return FStale; }
    // The last record came less than StaleAfter ago, by the clock now.
    bool ReadingFresh() const { return FAnyReading && FClock() - FLastReading < StaleAfter; }
    // The label shows the grey look while the port is open (stale reading).
    bool LooksGrey() const { return FGrey; }

signals:
    // Closed (by the operator), Lost (waiting for the device) or Open; for
    // whatever must stop or resume with the line.
    void StateChanged(TLineState state);

private:
    void SetStale(bool bStale);
    void ApplyLook();

    QLabel* FPanel;
    QLabel* FWeight;
    TClock FClock;
    TLineEvent FEvent;
    bool FReturnShown = false;
    QTimer FReturnTimer;
    QTimer FFreshTimer;
    bool FStale = true;  // no reading yet
    bool FLookSet = false;
    bool FGrey = false;
    bool FAnyReading = false;
    std::chrono::steady_clock::time_point FLastReading{};
    QPalette FDesignPalette;
};
