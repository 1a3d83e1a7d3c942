// The fuzzer's bytes as a stream positioned at its start, as the readers take
// files and resources.
#pragma once

#include "Streams.h"

#include <cstddef>
#include <cstdint>

inline void LoadFuzzInput(TMemoryStream& Stream, const std::uint8_t* Data, std::size_t Size)
{
    if (Size > 0)
        Stream.WriteBuffer(Data, static_cast<int>(Size));
    Stream.SetPosition(0);
}
