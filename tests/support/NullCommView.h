// The window as the link object sees it, doing nothing: DEBUG and HEX
// unticked, nothing shown. A test's view overrides what it watches.
#pragma once

#include "uCommThread.h"

class TNullCommView : public ICommView {
public:
    bool DebugChecked() const override { return false; }
    bool RecHexChecked() const override { return false; }
    void ShowBuffer(const std::uint8_t*, std::uint16_t, bool) override {}
    void ShowWeight(char16_t, std::int32_t) override {}
};
