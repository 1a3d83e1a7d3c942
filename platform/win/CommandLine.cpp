/*
 * Joins arguments into one quoted UTF-16 line and keeps it in a single variable guarded by a
 * mutex. Both setters end in replacing that variable. The getter fills it from /proc/self/cmdline
 * only if nothing was set before, and later calls return the stored text.
 */
#include "CommandLine.h"

#include "UnicodeText.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

std::mutex lineLock;
// No value means never set; a line set to empty text counts as set and is returned as such.
std::optional<WideString> commandLine;

bool NeedsQuotes(std::string_view argument)
{
    if (argument.empty())
        return true;
    for (const char c : argument) {
        // Without the cast, UTF-8 bytes above 127 would be negative where char is signed and force
        // quotes.
        if (static_cast<unsigned char>(c) <= 32 || c == '"')
            return true;
    }
    return false;
}

// Backslashes stand for themselves except in front of a double quote, where
// each one is doubled and the quote itself escaped.
std::string Quote(std::string_view argument)
{
    if (!NeedsQuotes(argument))
        return std::string(argument);
    std::string quoted = "\"";
    // A run of backslashes is held back until the character after it decides how many to write.
    size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // One backslash before a quote gives 1 * 2 + 1 = 3, the last of them escaping the
            // quote.
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    // The closing quote follows, so a trailing run is doubled too; otherwise its last backslash
    // would escape that quote.
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

WideString JoinArguments(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const auto& argument : arguments) {
        if (!line.empty())
            line += ' ';
        line += Quote(argument);
    }
    return Utf8ToUtf16(line);
}

std::vector<std::string> ProcessArguments()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    size_t start = 0;
    while (start < all.size()) {
        const size_t end = all.find('\0', start);
        // Two nulls in a row yield an empty argument, which is kept.
        arguments.emplace_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return arguments;
}

} // namespace

void SetProgramArguments(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc && argv[i]; ++i)
        arguments.emplace_back(argv[i]);
    SetProgramCommandLine(JoinArguments(arguments));
}

void SetProgramCommandLine(WideStringView line)
{
    std::lock_guard lock(lineLock);
    commandLine = WideString(line);
}

const WideChar* GetCommandLineW()
{
    std::lock_guard lock(lineLock);
    if (!commandLine)
        commandLine = JoinArguments(ProcessArguments());
    return commandLine->c_str();
}
