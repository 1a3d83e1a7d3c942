/*
 * Creates the folder under TMPDIR, or under /tmp when that is unset or empty.
 */
#include "TempFolder.h"

#include "UnicodeText.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

TTempFolder::TTempFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/orv-test-XXXXXX";
    // mkdtemp writes the unique name over the X's in place, so it needs a writable,
    // null-terminated buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data()))
        throw std::runtime_error("cannot create a temporary folder from " + pattern);
    FPath = buffer.data();
}

TTempFolder::~TTempFolder()
{
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
}

WideString TTempFolder::WidePath() const
{
    return Utf8ToUtf16(FPath);
}

WideString TTempFolder::WideFile(const std::string& name) const
{
    return Utf8ToUtf16(File(name));
}
