// The automation calls between a client and the server process it started,
// on their private socket: frames of a 32-bit little-endian length and that
// many bytes. A call is the method's dispatch identifier and its arguments; an
// answer is the result code, the error's description and the result.
//
// Values travel as a tag and their data: empty; a Boolean (16 bits, -1 true);
// a 32-bit integer; a text (its count of UTF-16 units and the units). Other
// variant types are refused when a call is made, never sent.
//
// Invariants: a frame longer than AutomationFrameLimit is refused unread;
// a frame is decoded only within its own bytes, and one that holds more or
// less than a whole call or answer is refused.
#pragma once

#include "HResult.h"
#include "Variants.h"

#include <optional>
#include <vector>

using DISPID = std::int32_t;

inline constexpr std::uint32_t AutomationFrameLimit = 64u * 1024u * 1024u;

struct TAutomationCall {
    DISPID DispId = 0;
    std::vector<Variant> Arguments;
};

struct TAutomationAnswer {
    HRESULT Result = S_OK;
    WideString Description;
    Variant Value;
};

std::vector<Byte> EncodeAutomationCall(const TAutomationCall& Call);
std::vector<Byte> EncodeAutomationAnswer(const TAutomationAnswer& Answer);
// Empty when the bytes are not exactly one call or answer.
std::optional<TAutomationCall> DecodeAutomationCall(const std::vector<Byte>& Frame);
std::optional<TAutomationAnswer> DecodeAutomationAnswer(const std::vector<Byte>& Frame);

// Blocking frame transfer on a socket; false when the peer is gone or the
// frame is refused.
bool WriteAutomationFrame(int Socket, const std::vector<Byte>& Payload);
bool ReadAutomationFrame(int Socket, std::vector<Byte>& Payload);
