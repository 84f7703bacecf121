// Fakes and helpers shared by the window tests.
#pragma once

#include "Dialogs.h"
#include "Exceptions.h"
#include "PortMap.h"
#include "Shell.h"
#include "UniMain.h"
#include "uCommThread.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Runs the real event loop, so idle-time updates (aboutToBlock) happen;
// QTest::qWait polls without ever blocking and would skip them.
inline void Idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until pred holds or timeoutMs passed.
inline bool IdleUntil(const std::function<bool()>& pred, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        Idle(10);
    }
    return true;
}

// What reached the top-level error box.
struct TErrorLog {
    QStringList Messages;
    void Install()
    {
        SetExceptionHandler([this](const std::exception& e) {
            const auto* own = dynamic_cast<const Exception*>(&e);
            Messages << (own ? own->Message() : QString::fromLocal8Bit(e.what()));
        });
    }
};

struct TFakeDialogs final : IDialogs {
    QStringList Messages;
    QStringList Captions;                     // of each password dialog
    QList<std::optional<QString>> Passwords;  // answers in turn; none left is Cancel
    std::function<void(const QString&)> OnMessage;

    void ShowMessage(const QString& text) override
    {
        Messages << text;
        if (OnMessage)
            OnMessage(text);
    }
    std::optional<QString> InputPassword(const QString& caption) override
    {
        Captions << caption;
        return Passwords.isEmpty() ? std::nullopt : Passwords.takeFirst();
    }
};

struct TCountingSound final : IInfoSound {
    explicit TCountingSound(std::shared_ptr<std::atomic<int>> count) : Count(std::move(count)) {}
    void Play() override { ++*Count; }
    std::shared_ptr<std::atomic<int>> Count;
};

struct TFakeShell final : IShell {
    TStartupSettings Settings;
    bool ThrowOnRead = false;
    bool ThrowOnWrite = false;
    bool ThrowOnLoad = false;
    bool ModuleFound = false;
    QStringList Calls;  // in order, with what the window looked like then
    std::function<QString()> Snapshot;
    struct TWrite {
        QString Path, Com, BaudRate;
    };
    std::vector<TWrite> Writes;

    QString Note() const { return Snapshot ? QStringLiteral(" ") + Snapshot() : QString(); }

    TStartupSettings ReadSettings(const QString& iniPath) override
    {
        Calls << QStringLiteral("ReadSettings ") + iniPath + Note();
        if (ThrowOnRead)
            throw Exception(QStringLiteral("read failed"));
        return Settings;
    }
    void WriteCommSettings(const QString& iniPath, const QString& com, const QString& baudRate) override
    {
        Calls << QStringLiteral("WriteCommSettings") + Note();
        Writes.push_back({iniPath, com, baudRate});
        if (ThrowOnWrite)
            throw Exception(QStringLiteral("Unable to write to ") + iniPath);
    }
    bool LoadLanguageModule(std::uint32_t localeId) override
    {
        Calls << QStringLiteral("LoadLanguageModule %1").arg(localeId) + Note();
        if (ThrowOnLoad)
            throw Exception(QStringLiteral("bad module"));
        return ModuleFound;
    }
    void ReloadAllForms() override { Calls << QStringLiteral("ReloadAllForms") + Note(); }
};

// One window with fake boxes, a counting sound and a port list the test
// sets. The link object it creates is freed after it, as the program does,
// once its port is closed, so no chunk reaches a window that is gone.
class TWindowFixture {
public:
    std::vector<TPortEntry> Ports;
    std::shared_ptr<std::atomic<int>> Beeps = std::make_shared<std::atomic<int>>(0);
    TFakeShell Shell;  // outlives the window, whose destruction writes to it
    TFakeDialogs* Dialogs = nullptr;
    std::unique_ptr<TfrmMain> Window;

    TfrmMain* Create(IShell* shell = nullptr, bool realDialogs = false)
    {
        TFormEnv env;
        env.PortSource = [this] { return Ports; };
        env.SoundFactory = [beeps = Beeps] { return std::make_unique<TCountingSound>(beeps); };
        Dialogs = nullptr;
        if (!realDialogs) {
            auto dialogs = std::make_unique<TFakeDialogs>();
            Dialogs = dialogs.get();
            env.Dialogs = std::move(dialogs);
        }
        Window = std::make_unique<TfrmMain>(shell, std::move(env));
        return Window.get();
    }

    // FormDestroy runs here; the link object outlives it as in the program
    // until FreeLink.
    void DestroyWindow() { Window.reset(); }

    static void FreeLink()
    {
        if (CommThread) {
            CommThread->StopComm();
            CommThread.reset();
        }
    }

    ~TWindowFixture()
    {
        DestroyWindow();
        FreeLink();
    }

    template <class T = QWidget>
    T* Get(const char* name) const
    {
        return Window->findChild<T*>(QLatin1String(name));
    }
    QAbstractButton* Button(const char* name) const { return Get<QAbstractButton>(name); }
    QComboBox* Combo(const char* name) const { return Get<QComboBox>(name); }
};
