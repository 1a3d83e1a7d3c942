/*
 * Checks the container format, the update functions and loading as data against real files in a
 * temporary folder. SampleEntries supplies the resources, WriteBytes puts images on disk, and
 * ResourceText reads a loaded module back as text for comparison. Damaged images are made by
 * cutting, lengthening or overwriting well-formed ones. The test program also serves as its own
 * sample: its running file must give HInstance, and a copy of it must load as another program's
 * module.
 */
#include "ResourceFiles.h"

#include "ElfSections.h"
#include "Libraries.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace {

// The string is built from the resource's size, so zero bytes inside the data are kept and
// compared too. A resource that is not found gives a text of its own instead of an empty string,
// which an empty resource would give.
std::string ResourceText(HMODULE module, TResourceId name, TResourceId type)
{
    const HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return "<missing>";
    const auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
    return std::string(data, SizeofResource(module, found));
}

// Between them the entries cover integer and text identifiers in both places, empty data and a
// language other than 0.
std::vector<TResourceEntry> SampleEntries()
{
    return {{TResourceId(RT_RCDATA), TResourceId(u"TMAINFORM"), 0, {'T', 'P', 'F', '0'}},
            {TResourceId(RT_STRING), TResourceId(Word(4030)), 0, {}},
            {TResourceId(u"Custom"), TResourceId(Word(7)), 1031, {1, 2, 3}}};
}

// The stream is a temporary, so the file is flushed and closed by the end of the statement and can
// be read at once.
void WriteBytes(const std::string& path, const std::vector<Byte>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

TEST(ResourceFiles, AContainerImageReadsBackAsWrittenAndEveryCutOrAdditionIsRefused)
{
    const auto image = BuildResourceModuleImage(SampleEntries());
    const auto entries = ParseResourceModuleImage(image);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 3u);
    // Identifiers compare in upper case, so the mixed spelling matches the stored TMAINFORM.
    EXPECT_EQ((*entries)[0].Name, TResourceId(u"TMainForm"));
    EXPECT_EQ((*entries)[1].Name, TResourceId(Word(4030)));
    EXPECT_EQ((*entries)[2].Language, 1031);
    EXPECT_EQ((*entries)[2].Data, (std::vector<Byte>{1, 2, 3}));

    // Even a cut exactly between two resources is refused, because the count in the header still
    // says 3.
    for (size_t keep = 0; keep < image.size(); ++keep)
        EXPECT_FALSE(ParseResourceModuleImage(std::span(image.data(), keep))) << keep;
    auto longer = image;
    longer.push_back(0);
    EXPECT_FALSE(ParseResourceModuleImage(longer));
    // A count far beyond what the bytes hold is refused before anything is reserved.
    auto forged = EmptyResourceModuleImage();
    // Bytes 8 to 11 hold the count, right after the 8-byte mark. It becomes 0xFFFFFFFF while no
    // bytes remain, so the limit is 0.
    forged[8] = forged[9] = forged[10] = forged[11] = 0xFF;
    EXPECT_FALSE(ParseResourceModuleImage(forged));
}

TEST(ResourceFiles, AnUpdateIsWrittenOnlyWhenEndedWithoutDiscarding)
{
    TTempFolder folder;
    const std::string path = folder.File("OrvZel.DEU");
    WriteBytes(path, BuildResourceModuleImage(SampleEntries()));
    const WideString name = Utf8ToUtf16(path);

    HUPDATE update = BeginUpdateResourceW(name.c_str(), false);
    ASSERT_NE(update, nullptr);
    const char form[] = "TPF0 changed";
    // The size leaves out the terminating zero, so 12 bytes are stored.
    ASSERT_TRUE(UpdateResourceW(update, RT_RCDATA, u"TMainForm", 0, form, sizeof form - 1));
    ASSERT_TRUE(UpdateResourceW(update, u"Custom", Word(7), 0, nullptr, 0));
    // Discarding is a successful end, yet the file loaded next must still show the old form and
    // the resource deleted above.
    ASSERT_TRUE(EndUpdateResourceW(update, true));
    HMODULE module = LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(ResourceText(module, u"TMAINFORM", RT_RCDATA), "TPF0");
    EXPECT_EQ(ResourceText(module, Word(7), u"CUSTOM"), "\1\2\3");
    EXPECT_TRUE(FreeLibrary(module));

    // The same two changes again, this time written, so the difference in the outcome comes from
    // the Discard argument alone.
    update = BeginUpdateResourceW(name.c_str(), false);
    ASSERT_NE(update, nullptr);
    ASSERT_TRUE(UpdateResourceW(update, RT_RCDATA, u"TMainForm", 0, form, sizeof form - 1));
    ASSERT_TRUE(UpdateResourceW(update, u"Custom", Word(7), 0, nullptr, 0));
    ASSERT_TRUE(EndUpdateResourceW(update, false));
    module = LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(ResourceText(module, u"TMAINFORM", RT_RCDATA), "TPF0 changed");
    EXPECT_EQ(ResourceText(module, Word(7), u"CUSTOM"), "<missing>");
    EXPECT_TRUE(FreeLibrary(module));

    // Dropping the old resources and adding none leaves a valid container with a count of 0, not
    // an empty file.
    update = BeginUpdateResourceW(name.c_str(), true);
    ASSERT_TRUE(EndUpdateResourceW(update, false));
    EXPECT_EQ(ParseResourceModuleImage(*ReadWholeFile(path))->size(), 0u);
}

TEST(ResourceFiles, LoadingAsDataRefusesWhatIsNoContainerAndGivesTheProgramItsOwn)
{
    TTempFolder folder;
    const std::string path = folder.File("OrvZel.FRA");
    auto image = BuildResourceModuleImage(SampleEntries());
    // The last resource still declares 3 bytes of data but only 2 are left.
    image.pop_back();
    WriteBytes(path, image);
    EXPECT_EQ(LoadLibraryExW(Utf8ToUtf16(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_BAD_FORMAT);
    EXPECT_EQ(BeginUpdateResourceW(Utf8ToUtf16(path).c_str(), false), nullptr);
    EXPECT_EQ(LoadLibraryExW(Utf8ToUtf16(folder.File("missing")).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    char exe[4096] = {};
    // readlink adds no terminating zero. The zeroed array and the size reduced by one make sure
    // there is one.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    const HMODULE own = LoadLibraryExW(Utf8ToUtf16(exe).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_EQ(own, HInstance);
    // Freeing the program's own container reports success but has to leave its resources
    // registered, as the next check shows.
    EXPECT_TRUE(FreeLibrary(own));
    EXPECT_TRUE(IsResourceModule(HInstance));
}

TEST(ResourceFiles, ProgramRecordsReadBackAcrossPaddingAndACutOrForgedRecordIsRefused)
{
    std::vector<Byte> section;
    for (const TResourceEntry& entry : SampleEntries()) {
        const auto record = BuildProgramResourceRecord(entry);
        section.insert(section.end(), record.begin(), record.end());
        // The padding after the last record matters as well: the parser has to reach the end
        // through it without expecting another mark.
        section.insert(section.end(), 3, 0); // the linker aligning the next record
    }
    const auto entries = ParseProgramResourceSection(section);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[0].Name, TResourceId(u"TMAINFORM"));
    EXPECT_EQ((*entries)[2].Data, (std::vector<Byte>{1, 2, 3}));
    EXPECT_EQ(ParseProgramResourceSection({})->size(), 0u);

    const auto record = BuildProgramResourceRecord(SampleEntries()[0]);
    // The loop starts at 1 because zero bytes are a valid section without records, as checked
    // above.
    for (size_t keep = 1; keep < record.size(); ++keep)
        EXPECT_FALSE(ParseProgramResourceSection(std::span(record.data(), keep))) << keep;
    auto forged = record;
    forged[0] = 'X';
    EXPECT_FALSE(ParseProgramResourceSection(forged));
}

// Another program's file (a copy of this test program, which is not running)
// holds every resource the program registered from its records, byte for byte.
TEST(ResourceFiles, AnotherProgramsResourcesAreReadFromItsFileWithoutRunningIt)
{
    TTempFolder folder;
    const std::string copy = folder.File("OtherProgram");
    // The copy has the same bytes but is a different file, so it is not recognised as the running
    // program and gets a module of its own.
    WriteBytes(copy, *ReadWholeFile("/proc/self/exe"));
    const HMODULE other = LoadLibraryExW(Utf8ToUtf16(copy).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, HInstance);
    EXPECT_EQ(ResourceText(other, u"OrvEmbeddedText", RT_RCDATA), ResourceText(HInstance, u"OrvEmbeddedText", RT_RCDATA));
    EXPECT_EQ(ResourceText(other, Word(7), u"OrvBytes"), ResourceText(HInstance, Word(7), u"OrvBytes"));
    // Comparing the two modules alone would also pass if both answered "<missing>"; the size of
    // 256 rules that out.
    EXPECT_EQ(ResourceText(other, Word(7), u"OrvBytes").size(), 256u);
    // An empty list would let the loop below pass without comparing anything.
    EXPECT_FALSE(ListResources(other).empty());
    for (const auto& [type, name] : ListResources(other))
        EXPECT_EQ(ResourceText(other, name, type), ResourceText(HInstance, name, type));
    WideChar fileName[4096];
    // The module's name is the path it was loaded from, and the returned length sets where the
    // text ends.
    EXPECT_EQ(WideString(fileName, GetModuleFileNameW(other, fileName, 4096)), Utf8ToUtf16(copy));
    EXPECT_TRUE(FreeLibrary(other));

    // A program's file is read, never rewritten as a container.
    EXPECT_EQ(BeginUpdateResourceW(Utf8ToUtf16(copy).c_str(), false), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_BAD_FORMAT);
}

} // namespace
