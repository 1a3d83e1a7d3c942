/*
 * Uses the test program's own file as a real ELF image, looking up sections in it whole and then
 * cut short. Text that is no ELF image must be refused as well.
 */
#include "ElfSections.h"

#include <gtest/gtest.h>

namespace {

TEST(ElfSections, TheRunningProgramsSectionsAreFoundByNameAndNothingElse)
{
    const auto image = ReadWholeFile("/proc/self/exe");
    ASSERT_TRUE(image);
    ASSERT_TRUE(IsElfImage(*image));
    const auto text = FindElfSection(*image, ".text");
    ASSERT_TRUE(text);
    EXPECT_GT(text->Size, 0u);
    EXPECT_LE(text->FileOffset + text->Size, image->size());
    // A prefix of a name that does exist.
    EXPECT_FALSE(FindElfSection(*image, ".tex"));
    EXPECT_FALSE(FindElfSection(*image, "no.such.section"));
    EXPECT_FALSE(ReadElfSectionOfFile("/nonexistent/program", ".text"));
}

TEST(ElfSections, ACutOrForeignImageHasNoSections)
{
    const auto image = ReadWholeFile("/proc/self/exe");
    ASSERT_TRUE(image);
    // The section table lies at the end of the file: every cut loses it.
    for (size_t keep : {size_t(0), size_t(4), size_t(63), image->size() / 2, image->size() - 1}) {
        // In a 64-bit image, 63 bytes are one short of the last header field read, which ends at
        // 0x3E + 2 = 64.
        const std::span<const std::uint8_t> cut(image->data(), keep);
        EXPECT_FALSE(FindElfSection(cut, ".text")) << keep;
    }
    // Sixteen bytes, enough to pass the length check, so the signature decides.
    const std::vector<std::uint8_t> text{'n', 'o', 't', ' ', 'a', 'n', ' ', 'E', 'L', 'F', ' ', 'f', 'i', 'l', 'e', '!'};
    EXPECT_FALSE(IsElfImage(text));
    EXPECT_FALSE(FindElfSection(text, ".text"));
}

} // namespace
