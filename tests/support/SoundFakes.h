// Stand-ins for the information sound.
#pragma once

#include "InfoSound.h"

#include <atomic>

class TSilentSound final : public IInfoSound {
public:
    void Play() override {}
};

// Counts the beeps; the count must outlive the sound.
class TCountingSound final : public IInfoSound {
public:
    explicit TCountingSound(std::atomic<int>& count) : FCount(count) {}
    void Play() override { ++FCount; }

private:
    std::atomic<int>& FCount;
};
