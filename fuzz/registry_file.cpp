// The registry store's file, as a person might have edited it: whatever it
// holds, reading it either fails cleanly (ERROR_REGISTRY_CORRUPT) or gives a
// tree whose every key and value can be walked.
#include "WinReg.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string StoreFile()
{
    static const std::string file = [] {
        char folder[] = "/tmp/orv-fuzz-registry-XXXXXX";
        if (!::mkdtemp(folder))
            std::abort();
        ::setenv("ORV_REGISTRY_DIR", folder, 1);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(std::getenv("ORV_REGISTRY_DIR"), ignored);
        });
        return std::string(folder) + "/CurrentUser.reg";
    }();
    return file;
}

void Walk(HKEY key, int depth)
{
    WideChar name[512];
    Byte data[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = 512, size = sizeof data, type = 0;
        DWORD code = RegEnumValueW(key, i, name, &length, &type, data, &size);
        if (code == ERROR_NO_MORE_ITEMS || code == ERROR_REGISTRY_CORRUPT)
            break;
    }
    if (depth > 8)
        return;
    for (DWORD i = 0;; ++i) {
        DWORD length = 512;
        if (RegEnumKeyExW(key, i, name, &length) != ERROR_SUCCESS)
            break;
        HKEY sub = 0;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
            Walk(sub, depth + 1);
            RegCloseKey(sub);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FILE* out = std::fopen(StoreFile().c_str(), "wb");
    if (!out)
        return 0;
    // The header is given, so that the input reaches the lines behind it.
    std::fputs("Orv registry 1\n", out);
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    Walk(HKEY_CURRENT_USER, 0);
    return 0;
}
