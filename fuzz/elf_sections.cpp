// Program files and translation modules of the suite are read as data by
// another program (the translator, the installer, a program loading its
// translation): the named ELF sections, the resource records in them and the
// string blocks among those. Whatever the bytes, a section found lies inside
// the file, the file is read or refused whole, and every string of every
// block loads without reading past its block.
#include "ElfSections.h"
#include "Libraries.h"
#include "ResourceFiles.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    static TTempFolder Folder;
    static const std::string File = Folder.File("program");
    // A copy of exactly Size bytes, so a read past the end is caught.
    const std::vector<std::uint8_t> Image(Data, Data + Size);
    for (const char* Name : {ProgramResourceSection, BuildIdSection, "ORV.DRC", ".shstrtab"})
        if (const auto Section = FindElfSection(Image, Name))
            if (Section->FileOffset > Size || Section->Size > Size - Section->FileOffset)
                std::abort();

    std::ofstream(File, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(Data), Size);
    if (ReadElfSectionOfFile(File, ProgramResourceSection).has_value() != FindElfSection(Image, ProgramResourceSection).has_value())
        std::abort();
    const auto Entries = ReadResourceFile(Utf8ToUtf16(File));
    const HMODULE Module = LoadResourceModuleFile(Utf8ToUtf16(File));
    if (Entries.has_value() != (Module != nullptr))
        std::abort();
    if (!Module)
        return 0;
    WideChar Buffer[4097];
    for (const TResourceEntry& Entry : *Entries) {
        if (Entry.Type != TResourceId(RT_STRING) || !Entry.Name.IsInteger() || Entry.Name.Id() == 0)
            continue;
        for (Cardinal Id = (Entry.Name.Id() - 1u) * 16u; Id < Entry.Name.Id() * 16u; ++Id) {
            const int Length = LoadStringW(Module, Id, nullptr, 0);
            if (Length < 0 || LoadStringW(Module, Id, Buffer, 4097) != std::min(Length, 4096))
                std::abort();
        }
    }
    FreeLibrary(Module);
    return 0;
}
