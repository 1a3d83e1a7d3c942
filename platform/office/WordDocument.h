// A word-processor document (.docx) held in memory as its package: the parts
// by name with their bytes, read with libzip and written back the same way,
// and the document's custom properties (docProps/custom.xml) read and set
// with libxml2.
//
// Invariants: a package always has "[Content_Types].xml" and its main
// document part; parts keep the order they were read in, so a package
// written back lists them as the original did. Reading never runs anything
// the package holds (macros are bytes like any other part) and never follows
// an external reference; sizes are bounded, so a hostile file fails with an
// Exception rather than exhausting memory.
#pragma once

#include "SysTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TDocxPackage {
public:
    // Raises Exception naming the file when it is not a readable .docx.
    static TDocxPackage LoadFromFile(const WideString& FileName);
    // The same for bytes held in memory.
    static TDocxPackage LoadFromBytes(std::string_view Bytes);
    // An empty document of one empty paragraph on a Letter page.
    static TDocxPackage NewBlank();

    // Writes the package to FileName (replacing it) with mode 0600.
    void SaveToFile(const WideString& FileName) const;

    // The part's bytes, or nullptr when the package has no such part.
    const std::string* Part(std::string_view Name) const;
    // Replaces the part, or adds it at the end.
    void SetPart(std::string_view Name, std::string Bytes);
    void RemovePart(std::string_view Name);
    const std::vector<std::pair<std::string, std::string>>& Parts() const { return FParts; }

    // The name of the main document part ("word/document.xml" as a rule).
    const std::string& MainPartName() const { return FMainPart; }

    // The Boolean custom property Name (compared without regard to case);
    // nothing when it is missing or of another type.
    std::optional<bool> CustomBoolProperty(const WideString& Name) const;
    // Sets the property's value, adding the property (and the custom
    // properties part) when it is missing.
    void SetCustomBoolProperty(const WideString& Name, bool Value);

private:
    static TDocxPackage Load(std::string_view Bytes, const WideString& What);
    std::string& MutablePart(std::string_view Name);

    std::vector<std::pair<std::string, std::string>> FParts;
    std::string FMainPart;
};
