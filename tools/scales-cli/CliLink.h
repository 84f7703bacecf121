// The link object as the command line drives it: one port, frames sent and
// acknowledged by the window's rule, traffic on standard error with -v.
#pragma once

#include "CommandFrame.h"
#include "uCommThread.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

enum class TAnswer { OK, ER, None, Lost };

class TCliLink : public ICommView {
public:
    static constexpr int AckTimeoutMs = 5000;

    explicit TCliLink(bool bVerbose);
    ~TCliLink() override;

    // Throws ECliFailure(OpenFailed) with the open error's message, its
    // third line saying why.
    void Open(const QString& portName, std::int32_t baudRate);
    // Sends and waits up to AckTimeoutMs: "OK" succeeds; "ER", silence or
    // the port going away fail.
    TAnswer SendAndWait(const scales::CommandFrame& frame);
    // Sends without waiting (read weight).
    void Send(const std::uint8_t* data, std::uint16_t size);
    bool IsLost() const { return FLost; }
    // The first reading within ms, asked for with read weight in case the
    // module sends only on request; nothing when none comes.
    std::optional<scales::TReading> FreshReading(int ms);
    TCommThread& Link() { return *FLink; }
    // Called once when the port goes away.
    std::function<void()> OnLost;

    bool DebugChecked() const override { return FVerbose; }
    bool RecHexChecked() const override { return true; }
    void ShowBuffer(const std::uint8_t* buffer, std::uint16_t len, bool bHex) override;
    void ShowWeight(char16_t, std::int32_t) override {}
    void LineChanged(const TLineEvent& event) override;

private:
    bool FVerbose;
    bool FLost = false;
    std::unique_ptr<TCommThread> FLink;
};

// How an answer reads in messages and JSON.
QString AnswerText(TAnswer answer);       // "OK", "ER", "none", "lost"
QString AnswerFailure(TAnswer answer);    // the failure message, translated
int AnswerExitStatus(TAnswer answer);
