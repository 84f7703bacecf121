/*
 * Splits the console's bytes into requests. Bytes pile up in FPending, and Read takes whole
 * frames, two-byte legacy weight requests, or runs of junk up to the next possible lead byte. An
 * unfinished request stays for a later call, and Expired hands it back once nothing has arrived
 * for IncompleteAfter. TRequest reads a frame's code, parameter and check byte from fixed
 * positions.
 */
#include "RequestReader.h"

#include "CommandFrame.h"

#include <cstdio>

namespace modulesim {

namespace {

constexpr std::uint8_t LegacyLead = scales::LegacyWeightRequest[0];

bool StartsRequest(char c)
{
    return std::uint8_t(c) == scales::FrameLead || std::uint8_t(c) == LegacyLead;
}

}  // namespace

std::uint8_t TRequest::Code() const
{
    return std::uint8_t(Bytes[1]);
}

std::int32_t TRequest::Parameter() const
{
    std::uint32_t v = 0;
    // Bytes 2 to 5 hold the parameter, least significant first. Example: bytes 10 27 00 00 give
    // 0x2710 = 10000.
    for (int i = 5; i >= 2; --i)
        v = v << 8 | std::uint8_t(Bytes[i]);
    return std::int32_t(v);
}

bool TRequest::CheckMatches() const
{
    const auto* b = reinterpret_cast<const std::uint8_t*>(Bytes.data());
    return scales::XorSum(b, scales::FrameSize - 1) == b[scales::FrameSize - 1];
}

std::vector<TRequest> TRequestReader::Read(const char* data, std::size_t n, Clock::time_point now)
{
    FPending.append(data, n);
    FLastRead = now;
    std::vector<TRequest> out;
    auto take = [&](TRequest::TKind kind, std::size_t size) {
        out.push_back({kind, FPending.substr(0, size)});
        FPending.erase(0, size);
    };
    while (!FPending.empty()) {
        const auto lead = std::uint8_t(FPending[0]);
        if (lead == scales::FrameLead) {
            if (FPending.size() < std::size_t(scales::FrameSize))
                break;
            take(TRequest::TKind::Frame, scales::FrameSize);
            continue;
        }
        if (lead == LegacyLead) {
            if (FPending.size() < scales::LegacyWeightRequest.size())
                break;
            // A legacy lead followed by any other byte is not a request; it falls through and is
            // taken as junk.
            if (std::uint8_t(FPending[1]) == scales::LegacyWeightRequest[1]) {
                take(TRequest::TKind::Legacy, scales::LegacyWeightRequest.size());
                continue;
            }
        }
        // Starting at 1 always consumes the first byte, so the loop moves on even when that byte
        // is a legacy lead with the wrong second byte.
        std::size_t junk = 1;
        while (junk < FPending.size() && !StartsRequest(FPending[junk]))
            ++junk;
        take(TRequest::TKind::Junk, junk);
    }
    return out;
}

std::optional<TRequest> TRequestReader::Expired(Clock::time_point now)
{
    if (FPending.empty() || now - FLastRead <= IncompleteAfter)
        return std::nullopt;
    TRequest rest{TRequest::TKind::Incomplete, FPending};
    FPending.clear();
    return rest;
}

std::string Hex(const std::string& bytes)
{
    std::string out;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02X ", c);
        out += b;
    }
    return out;
}

}  // namespace modulesim
