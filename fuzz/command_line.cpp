// Command lines from outside (the desktop's launcher, another program handing
// over a file). The bytes are split at NUL bytes into the arguments a program
// receives: recorded as its command line, every one must come back exactly as
// given, empty ones and those holding quotes, backslashes and white space
// included. The same bytes read as a ready line must split without fault, no
// parameter after the count's end.
#include "CommandLine.h"
#include "OrvSystem.h"
#include "UnicodeText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(Data), Size);

    // Arguments are taken as UTF-8 texts, as the launcher passes file names.
    std::vector<std::string> arguments{"OrvZel"};
    for (std::size_t start = 0; start <= bytes.size();) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        arguments.push_back(Utf16ToUtf8(Utf8ToUtf16(bytes.substr(start, end - start))));
        start = end + 1;
    }
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    SetProgramArguments(static_cast<int>(argv.size()), argv.data());
    if (WideParamCount() != static_cast<Integer>(argv.size()) - 1)
        std::abort();
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const WideString given = Utf8ToUtf16(arguments[i]);
        if (WideParamStr(static_cast<Integer>(i)) != given.substr(0, 4096))
            std::abort();
    }

    SetProgramCommandLine(Utf8ToUtf16(bytes));
    const Integer Count = WideParamCount();
    if (Count < 0 || !WideParamStr(Count + 1).empty())
        std::abort();
    return 0;
}
