// Automation frames come from the other end of the client's socket: a server
// process, or a client that started us. Whatever the bytes, decoding a call or
// an answer ends without fault, and what decodes is written back the same way
// each time it is written.
#include "AutomationWire.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const std::vector<Byte> Frame(Data, Data + Size);
    if (const std::optional<TAutomationCall> Call = DecodeAutomationCall(Frame)) {
        const std::vector<Byte> Written = EncodeAutomationCall(*Call);
        const std::optional<TAutomationCall> Again = DecodeAutomationCall(Written);
        if (!Again || EncodeAutomationCall(*Again) != Written)
            std::abort();
    }
    if (const std::optional<TAutomationAnswer> Answer = DecodeAutomationAnswer(Frame)) {
        const std::vector<Byte> Written = EncodeAutomationAnswer(*Answer);
        const std::optional<TAutomationAnswer> Again = DecodeAutomationAnswer(Written);
        if (!Again || EncodeAutomationAnswer(*Again) != Written)
            std::abort();
    }
    return 0;
}
