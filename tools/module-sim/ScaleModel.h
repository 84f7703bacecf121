// The load-cell board: the load on the platform, the converter's filter, zero
// and tare, calibration and the settings the command frames change.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>

namespace modulesim {

using Clock = std::chrono::steady_clock;

// What a load cell gets wrong. Zero and span calibration correct the zero
// error, the span error and drift so far; the rest stays, as on a real board.
struct TScaleErrors {
    double ZeroError = 0;     // grams on an empty platform
    double SpanError = 0;     // percent of the load
    // The largest deviation of a parabola through 0 and the capacity (at
    // half of it), in percent of the capacity.
    double Nonlinearity = 0;
    double Noise = 0;         // standard deviation of the reading, grams
    std::uint32_t Seed = 1;   // of the noise, so that a run repeats
    double DriftRate = 0;     // grams a minute, from the start
    // After a load change the reading is short of the new load by this
    // percent of the change and creeps to it with the time constant.
    double Creep = 0;
    double CreepTime = 60;    // seconds
    std::array<double, 4> CornerError{};  // percent of the load at corners 1 to 4
};

struct TReading {
    char Status = 'S';
    long Weight = 0;  // grams, rounded to the division value
};

class TScale {
public:
    TScale(double load, Clock::time_point now, const TScaleErrors& errors = {});

    // One 10 ms sample of the converter.
    void Sample(Clock::time_point now);
    static constexpr std::chrono::milliseconds SamplePeriod{10};

    // Status "U" until then, as a platform that rocks.
    void Shake(Clock::time_point until);

    // The status and weight as of the last sample.
    TReading Reading() const;
    // "W", status, sign, six digits, CR LF.
    std::string Record() const;

    // One frame's effect; false for a code the board does not know or a
    // parameter it refuses.
    bool Apply(std::uint8_t code, std::int32_t param, Clock::time_point now);

    double Load() const { return FLoad; }
    void SetLoad(double grams) { FLoad = grams; }
    // 0 the centre, 1 to 4 a corner of the platform.
    int Corner() const { return FCorner; }
    void SetCorner(int corner) { FCorner = corner; }
    // The load cell's own faults, which calibration corrects.
    void SetDrift(double grams) { FDrift = grams; }
    void SetSensitivity(double factor) { FSensitivity = factor; }
    // A status letter shown instead of the model's own; 0 for none.
    void Force(char status) { FForced = status; }

    // Output protocols 0 to MaxProtocol; the last sends a record only when
    // asked with read weight.
    static constexpr int MaxProtocol = 16;
    void SetProtocol(int protocol) { FProtocol = protocol; }
    bool SendsOnRequestOnly() const { return FProtocol == MaxProtocol; }

private:
    double EffectiveLoad() const;
    double Raw() const;
    double Gross() const { return (FFiltered + FNoiseNow - FCalZero) / FGain; }
    int DivisionFor(double gross) const;
    void Busy(char status, Clock::time_point until);

    // Settings
    int FDivision = 1;
    long FCapacity = 30000;
    int FFilter = 3;
    int FProtocol = 0;
    // A preset has two intervals: a finer division up to FSplitAt grams.
    long FSplitAt = 0;
    int FDivisionLow = 0;

    // The load cell
    const TScaleErrors FErrors;
    double FLoad = 0;
    int FCorner = 0;
    double FDrift = 0;
    double FSensitivity = 1;
    Clock::time_point FStart;
    double FCreepLag = 0;  // grams the creep still has to go, as a lagging copy of its target
    double FNoiseNow = 0;  // the present sample's noise
    std::mt19937 FNoiseRandom;
    std::normal_distribution<double> FNoiseShape{0.0, 1.0};

    bool FDebug = false;
    char FForced = 0;

    double FFiltered = 0;
    double FCalZero = 0;
    double FGain = 1;
    double FZero = 0;
    double FTare = 0;
    Clock::time_point FNow;
    Clock::time_point FShakeUntil{};
    Clock::time_point FBusyUntil{};
    char FBusyStatus = 'I';
    std::mt19937 FRandom{1};
    std::uniform_real_distribution<double> FNoise{-1.0, 1.0};
};

}  // namespace modulesim
