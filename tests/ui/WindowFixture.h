// One window for the window tests, with the fakes around it.
#pragma once

#include "Child.h"
#include "EventLoop.h"
#include "Exceptions.h"
#include "Fakes.h"
#include "UniMain.h"
#include "uCommThread.h"

#include <QAbstractButton>
#include <QComboBox>

#include <atomic>
#include <memory>
#include <vector>

// One window with recording boxes, a counting sound and a port list the
// test sets. The link object it creates is freed with it (the program never
// does), after its port is closed, so no chunk reaches a window that is gone.
class TWindowFixture {
public:
    std::vector<TPortEntry> Ports;
    TLineView::TClock Clock;  // empty: steady_clock
    std::shared_ptr<std::atomic<int>> Beeps = std::make_shared<std::atomic<int>>(0);
    TRecordingShell Shell;  // outlives the window, whose destruction writes to it
    TRecordingDialogs* Dialogs = nullptr;
    TRecordingDialogs* TrendDialogs = nullptr;  // the trend window's, recording too
    TStationRecords* Records = nullptr;         // the station's records, set before Create; none by default
    std::unique_ptr<TfrmMain> Window;

    TfrmMain* Create(IShell* shell = nullptr, bool realDialogs = false);

    // FormDestroy runs here; the link object outlives it as in the program
    // until FreeLink.
    void DestroyWindow() { Window.reset(); }
    static void FreeLink();

    ~TWindowFixture()
    {
        DestroyWindow();
        FreeLink();
    }

    // The two kinds of control the tests press and fill most; any other
    // through Child().
    QAbstractButton* Button(const char* name) const { return Child<QAbstractButton>(*Window, name); }
    QComboBox* Combo(const char* name) const { return Child<QComboBox>(*Window, name); }
};

// A port list entry for each name: device /dev/tty<name>, "adapter <name>".
std::vector<TPortEntry> NamedPorts(const QStringList& names);
