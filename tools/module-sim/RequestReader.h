// Splits the bytes the console sends into requests: command frames, the
// legacy weight request, and junk between them.
#pragma once

#include "ScaleModel.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace modulesim {

struct TRequest {
    enum class TKind {
        Frame,       // lead byte and a whole frame's length; the check is not yet tested
        Legacy,      // the two-byte weight request
        Junk,        // bytes that start no request, up to the next lead
        Incomplete,  // a frame or legacy request whose rest did not come in time
    };
    TKind Kind;
    std::string Bytes;

    // Of a frame: its code, its little-endian parameter, whether its check
    // byte matches.
    std::uint8_t Code() const;
    std::int32_t Parameter() const;
    bool CheckMatches() const;
};

class TRequestReader {
public:
    // A frame left incomplete this long is answered as an error.
    static constexpr std::chrono::milliseconds IncompleteAfter{200};

    // The requests the bytes complete, in order; an unfinished one waits
    // for the next bytes.
    std::vector<TRequest> Read(const char* data, std::size_t n, Clock::time_point now);

    // The unfinished rest once nothing has come for longer than
    // IncompleteAfter; the reader is empty afterwards.
    std::optional<TRequest> Expired(Clock::time_point now);

    void Clear() { FPending.clear(); }

private:
    std::string FPending;
    Clock::time_point FLastRead{};
};

// Bytes as "01 22 00 ", for the log.
std::string Hex(const std::string& bytes);

}  // namespace modulesim
