// Named sections of a program file, read without running the program.
//
// A program keeps what other programs must read from its file (the
// translation framework's resource-string name table, the build identifier)
// in named sections of its ELF image. This reader walks the section headers
// of a 64-bit or 32-bit little-endian ELF image held in memory.
//
// Invariant: nothing is read outside the image; a header, name or section
// that would reach past its end makes the image count as having no such
// section (the image is malformed, not the caller's section missing, but
// callers treat both alike).
//
// Uses nothing but the standard library, so the build's host tools compile
// it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct TElfSection {
    std::uint64_t FileOffset = 0;
    std::uint64_t Size = 0; // bytes present in the file (0 for a section without file data)
};

// True when Image starts like an ELF file.
bool IsElfImage(std::span<const std::uint8_t> Image);
// The section named Name, or nothing when Image is not a readable ELF image
// or has no such section.
std::optional<TElfSection> FindElfSection(std::span<const std::uint8_t> Image, std::string_view Name);

// The whole file, or nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& Path);
// The bytes of the section Name of the file at Path; nothing when the file
// cannot be read, is not an ELF image or has no such section.
std::optional<std::vector<std::uint8_t>> ReadElfSectionOfFile(const std::string& Path, std::string_view Name);
