// The system's information sound, played when the reading turns stable.
#pragma once

#include <functional>
#include <memory>

// The tests replace it to count beeps.
class IInfoSound {
public:
    virtual ~IInfoSound() = default;
    virtual void Play() = 0;  // called on the monitor thread
};

// The desktop's "dialog-information" event sound. When the desktop cannot
// play it (no sound server, no theme, no device), fallback runs instead, on
// the caller's (monitor) thread: the window passes one that queues
// QApplication::beep() to the GUI thread. Without a fallback the terminal's
// bell is rung when standard error is a terminal.
std::unique_ptr<IInfoSound> CreateInfoSound(std::function<void()> fallback = {});
