// translator_bench: what opening a program's full set of strings and form
// texts for a language costs in OrvTranslator.
//
// Makes the German module of a copy of OrvZel (the largest program of the
// suite) in a temporary folder, then times, each the fastest of five runs:
//   read module   reading the module file's bytes (the reference);
//   open          filling the translation table from the program and the
//                 module, as the window does when a language is chosen.
// Open is printed with its ratio to the reference.
#include "OrvVynResourceUtils.h"
#include "OrvVynTable.h"
#include "TempFolder.h"
#include "TempRegistry.h"
#include "UnicodeText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace {

double Fastest(const std::function<void()>& Action)
{
    double Best = 1e9;
    for (int Run = 0; Run < 5; ++Run) {
        const auto Start = std::chrono::steady_clock::now();
        Action();
        Best = std::min(Best, std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
    }
    return Best;
}

} // namespace

int main()
{
    // The translator's tables need the toolkit, not a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TTempRegistry Registry;
    TTempFolder Folder;
    const std::string Program = Folder.File("OrvZel");
    std::filesystem::copy_file(ORV_ZEL_PROGRAM, Program);
    WideString Module;
    CreateResourceDll(Utf8ToUtf16(Program), 0x0407, Module);
    const std::string ModuleFile = Utf16ToUtf8(Module);

    size_t Bytes = 0;
    const double Read = Fastest([&] {
        std::ifstream File(ModuleFile, std::ios::binary);
        const std::vector<char> Data{std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
        Bytes = Data.size();
    });
    int Rows = 0;
    const double Open = Fastest([&] {
        TOrvTransTable Table(nullptr);
        Table.Init(Utf8ToUtf16(Program), Module);
        Rows = Table.RecordCount();
    });
    std::printf("module: %zu bytes, %d rows\n", Bytes, Rows);
    std::printf("read module  %8.4f s\n", Read);
    std::printf("open         %8.4f s  (%.1fx read module)\n", Open, Open / Read);
    return 0;
}
