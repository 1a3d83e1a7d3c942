/*
 * Holds a .docx package in memory as a list of named parts and moves it between bytes, files and
 * that list with libzip. Loading checks the sizes and names of the zip entries, copies their
 * contents and then finds the main part through the package relationships; saving writes the parts
 * back in list order. The custom property methods parse a part into an XML tree, change or read it
 * there, and store the serialized text again, so no tree outlives a call. Failures surface as
 * exceptions, those about a malformed package through NotADocument.
 */
#include "WordDocument.h"

#include "OfficeXml.h"
#include "SysUtils.h"
#include "UnicodeText.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

// Far beyond any letter or label sheet; a package claiming more is refused
// before its parts are inflated.
constexpr zip_uint64_t MaxPackageBytes = 512ull * 1024 * 1024;
constexpr zip_int64_t MaxPackageParts = 10000;

// Part names are kept as the zip stores them, without a leading slash.
constexpr const char* ContentTypesPart = "[Content_Types].xml";
constexpr const char* PackageRelsPart = "_rels/.rels";
constexpr const char* CustomPropertiesPart = "docProps/custom.xml";

constexpr const char* CustomPropertiesNs = "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties";
constexpr const char* VariantTypesNs = "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";
constexpr const char* OfficeDocumentRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
constexpr const char* CustomPropertiesRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties";
constexpr const char* CustomPropertiesType = "application/vnd.openxmlformats-officedocument.custom-properties+xml";
// The format identifier every user-defined property carries.
constexpr const char* UserPropertyFormat = "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";

class ENotADocument : public Exception {
public:
    using Exception::Exception;
};

// The closing full stop is added here, so Why is passed without one.
[[noreturn]] void NotADocument(const WideString& What, const WideString& Why)
{
    throw ENotADocument(What + u" is not a word-processor document (.docx): " + Why + u".");
}

// Discarding drops pending changes instead of writing them, so an exception during a save does not
// commit a partial archive.
struct TZipDiscard {
    void operator()(zip_t* Zip) const { zip_discard(Zip); }
};

std::string ReadEntry(zip_t* Zip, zip_uint64_t Index, zip_uint64_t Size, const WideString& What)
{
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> File(zip_fopen_index(Zip, Index, 0), zip_fclose);
    if (!File)
        NotADocument(What, Utf8ToUtf16(zip_strerror(Zip)));
    // Size is what the archive claims; the caller has checked it against the package limit before
    // this allocation.
    std::string Bytes(Size, '\0');
    zip_uint64_t Done = 0;
    // zip_fread may return less than asked for, so it is repeated until Size bytes are in. An end
    // or error before that means the entry is shorter than claimed or damaged. An entry of size 0
    // skips the loop.
    while (Done < Size) {
        const zip_int64_t Read = zip_fread(File.get(), Bytes.data() + Done, Size - Done);
        if (Read <= 0)
            NotADocument(What, u"a part cannot be read");
        Done += static_cast<zip_uint64_t>(Read);
    }
    return Bytes;
}

// The main part named by the package's officeDocument relationship.
std::string FindMainPart(const TDocxPackage& Package)
{
    const std::string* Rels = Package.Part(PackageRelsPart);
    // Without relationships the conventional name is assumed; Load checks afterwards that such a
    // part exists.
    if (!Rels)
        return "word/document.xml";
    TXmlDocPtr Doc = ParseXmlPart(*Rels, PackageRelsPart);
    // The first internal relationship of the right type wins. External targets lie outside the
    // package and cannot be its main part.
    for (xmlNode* Rel = xmlDocGetRootElement(Doc.get())->children; Rel; Rel = Rel->next)
        if (IsXmlElement(Rel, RelationshipsNs, "Relationship") &&
            XmlAttribute(Rel, nullptr, "Type") == OfficeDocumentRel &&
            XmlAttribute(Rel, nullptr, "TargetMode") != "External") {
            std::string Target = XmlAttribute(Rel, nullptr, "Target");
            // Targets may be absolute: "/word/document.xml" becomes "word/document.xml", the form
            // in which parts are stored. A target that is empty or just slashes ends up empty,
            // matches no part and is refused by Load.
            Target.erase(0, Target.find_first_not_of('/'));
            return Target;
        }
    return "word/document.xml";
}

bool SameTextIgnoringCase(const std::string& Utf8, const WideString& Name)
{
    return SameNameIgnoringCase(Utf8ToUtf16(Utf8), Name);
}

} // namespace

// Builds the package from zip bytes, with What naming the document in errors. The order matters:
// the counts and sizes are checked before an entry is inflated, and the main part is looked up
// once the parts are in the list.
TDocxPackage TDocxPackage::Load(std::string_view Bytes, const WideString& What)
{
    zip_error_t Error;
    zip_error_init(&Error);
    // The 0 leaves ownership of the buffer with the caller: the archive reads straight from Bytes,
    // which must stay alive until Zip is gone. The package returned holds its own copies.
    zip_source_t* Source = zip_source_buffer_create(Bytes.data(), Bytes.size(), 0, &Error);
    if (!Source)
        NotADocument(What, Utf8ToUtf16(zip_error_strerror(&Error)));
    std::unique_ptr<zip_t, TZipDiscard> Zip(zip_open_from_source(Source, ZIP_RDONLY | ZIP_CHECKCONS, &Error));
    if (!Zip) {
        // A successful open takes over the source; after a failed one it still has to be freed
        // here.
        zip_source_free(Source);
        // The message is copied before zip_error_fini, which may free its storage.
        const WideString Why = Utf8ToUtf16(zip_error_strerror(&Error));
        zip_error_fini(&Error);
        NotADocument(What, Why);
    }
    const zip_int64_t Count = zip_get_num_entries(Zip.get(), 0);
    if (Count > MaxPackageParts)
        NotADocument(What, u"it has too many parts");
    TDocxPackage Package;
    zip_uint64_t Total = 0;
    for (zip_int64_t I = 0; I < Count; ++I) {
        const auto Index = static_cast<zip_uint64_t>(I);
        zip_stat_t Stat;
        // Name and size are used below, so an entry for which libzip cannot tell both is refused.
        if (zip_stat_index(Zip.get(), Index, 0, &Stat) != 0 || !(Stat.valid & ZIP_STAT_NAME) ||
            !(Stat.valid & ZIP_STAT_SIZE))
            NotADocument(What, u"a part cannot be read");
        std::string Name = Stat.name;
        // Names ending in a slash are folder entries and carry no content.
        if (Name.empty() || Name.back() == '/')
            continue;
        // Total does not exceed the limit, so the subtraction cannot wrap, while adding a huge
        // claimed size to Total could. With 500 MiB counted, a part of 13 MiB is refused and one
        // of 12 MiB still fits.
        if (Stat.size > MaxPackageBytes - Total)
            NotADocument(What, u"it is larger than a document can be");
        Total += Stat.size;
        // Part returns the first match, so a second entry of the same name would be unreachable
        // for reading yet written out on save.
        if (Package.Part(Name))
            NotADocument(What, u"a part is stored twice");
        Package.FParts.emplace_back(std::move(Name), ReadEntry(Zip.get(), Index, Stat.size, What));
    }
    if (!Package.Part(ContentTypesPart))
        NotADocument(What, u"it has no content types");
    // An XML error in the relationships names just the part; raising it again through NotADocument
    // adds which document it was.
    try {
        Package.FMainPart = FindMainPart(Package);
    } catch (const Exception& E) {
        NotADocument(What, E.Message());
    }
    if (!Package.Part(Package.FMainPart))
        NotADocument(What, u"it has no main document");
    return Package;
}

TDocxPackage TDocxPackage::LoadFromBytes(std::string_view Bytes) { return Load(Bytes, u"The document"); }

TDocxPackage TDocxPackage::LoadFromFile(const WideString& FileName)
{
    std::ifstream Stream(Utf16ToUtf8(FileName), std::ios::binary);
    if (!Stream)
        throw Exception(u"The document \"" + FileName + u"\" cannot be opened.");
    // The extra parentheses keep this from being read as a function declaration.
    const std::string Bytes((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
    return Load(Bytes, u"\"" + FileName + u"\"");
}

// Builds the smallest package that meets the checks in Load: content types, a relationship to the
// main document, and that document with one empty paragraph.
TDocxPackage TDocxPackage::NewBlank()
{
    TDocxPackage Package;
    Package.FMainPart = "word/document.xml";
    Package.SetPart(ContentTypesPart,
                    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                    "\n"
                    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                    R"(<Default Extension="xml" ContentType="application/xml"/>)"
                    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
                    R"(</Types>)");
    Package.SetPart(PackageRelsPart,
                    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                    "\n"
                    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
                    R"(</Relationships>)");
    // Page sizes are in twentieths of a point, 1440 to the inch: 12240 by 15840 is 8.5 by 11
    // inches, with margins of one inch.
    Package.SetPart("word/document.xml",
                    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                    "\n"
                    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
                    R"(<w:body><w:p/><w:sectPr><w:pgSz w:w="12240" w:h="15840"/>)"
                    R"(<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="720" w:footer="720" w:gutter="0"/>)"
                    R"(</w:sectPr></w:body></w:document>)");
    return Package;
}

// Adds the parts to a new archive and lets zip_close do the real writing. Up to that call an
// exception discards the archive through Zip.
void TDocxPackage::SaveToFile(const WideString& FileName) const
{
    const std::string Path = Utf16ToUtf8(FileName);
    // Throws on every call, so the code after a Fail runs only when the step before it succeeded.
    auto Fail = [&FileName](const char* Why) {
        throw Exception(u"The document \"" + FileName + u"\" could not be written: " + Utf8ToUtf16(Why) + u".");
    };
    int Error = 0;
    std::unique_ptr<zip_t, TZipDiscard> Zip(zip_open(Path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &Error));
    if (!Zip) {
        zip_error_t ZipError;
        zip_error_init_with_code(&ZipError, Error);
        const std::string Why = zip_error_strerror(&ZipError);
        zip_error_fini(&ZipError);
        Fail(Why.c_str());
    }
    for (const auto& [Name, Bytes] : FParts) {
        // The buffer is not copied: libzip reads it during zip_close, so FParts must stay
        // unchanged until then.
        zip_source_t* Source = zip_source_buffer(Zip.get(), Bytes.data(), Bytes.size(), 0);
        if (!Source)
            Fail(zip_strerror(Zip.get()));
        const zip_int64_t Index = zip_file_add(Zip.get(), Name.c_str(), Source, ZIP_FL_ENC_UTF_8);
        if (Index < 0) {
            // zip_file_add takes over the source only when it succeeds.
            zip_source_free(Source);
            Fail(zip_strerror(Zip.get()));
        }
        // The fastest deflate: merged documents repeat one page many times,
        // which any level packs well.
        zip_set_file_compression(Zip.get(), static_cast<zip_uint64_t>(Index), ZIP_CM_DEFLATE, 1);
    }
    // zip_close frees the handle on success, so the smart pointer has to let go first. On failure
    // the handle is still ours, and its message is copied before zip_discard frees it.
    zip_t* Open = Zip.release();
    if (zip_close(Open) != 0) {
        const std::string Why = zip_strerror(Open);
        zip_discard(Open);
        Fail(Why.c_str());
    }
    ::chmod(Path.c_str(), S_IRUSR | S_IWUSR);
}

// A linear search for the exact, case-sensitive name. The pointer leads into FParts, so fetch it
// again after parts have been added or removed.
const std::string* TDocxPackage::Part(std::string_view Name) const
{
    for (const auto& [PartName, Bytes] : FParts)
        if (PartName == Name)
            return &Bytes;
    return nullptr;
}

// A missing part is added empty at the end of the list; its content type and relationships are
// left to the caller.
std::string& TDocxPackage::MutablePart(std::string_view Name)
{
    for (auto& [PartName, Bytes] : FParts)
        if (PartName == Name)
            return Bytes;
    return FParts.emplace_back(std::string(Name), std::string()).second;
}

void TDocxPackage::SetPart(std::string_view Name, std::string Bytes) { MutablePart(Name) = std::move(Bytes); }

// Removes the bytes alone: content types and relationships that mention the part stay as they are.
// An unknown name changes nothing.
void TDocxPackage::RemovePart(std::string_view Name)
{
    std::erase_if(FParts, [Name](const auto& Part) { return Part.first == Name; });
}

// Gives no value when the part, the property or a boolean inside the property is missing, so
// callers can tell "not set" from false.
std::optional<bool> TDocxPackage::CustomBoolProperty(const WideString& Name) const
{
    const std::string* Custom = Part(CustomPropertiesPart);
    if (!Custom)
        return std::nullopt;
    TXmlDocPtr Doc = ParseXmlPart(*Custom, CustomPropertiesPart);
    for (xmlNode* Property = xmlDocGetRootElement(Doc.get())->children; Property; Property = Property->next) {
        if (!IsXmlElement(Property, CustomPropertiesNs, "property") ||
            !SameTextIgnoringCase(XmlAttribute(Property, nullptr, "name"), Name))
            continue;
        // The first property whose name matches decides; if it holds another type, the search does
        // not go on.
        xmlNode* Value = FirstXmlChild(Property, VariantTypesNs, "bool");
        if (!Value)
            return std::nullopt;
        const std::string Text = XmlText(Value);
        // "true" and "1" are the two XML Schema spellings of true; other text counts as false.
        return Text == "true" || Text == "1";
    }
    return std::nullopt;
}

// Edits the property in place when the name exists, ignoring case, and appends one otherwise. If
// the custom properties part itself is new, it is also registered in the content types and the
// package relationships.
void TDocxPackage::SetCustomBoolProperty(const WideString& Name, bool Value)
{
    const std::string* Existing = Part(CustomPropertiesPart);
    // Without the part, editing starts from an empty Properties element that already declares both
    // namespaces.
    TXmlDocPtr Doc = ParseXmlPart(Existing ? *Existing
                                           : std::string("<Properties xmlns=\"") + CustomPropertiesNs +
                                                 "\" xmlns:vt=\"" + VariantTypesNs + "\"/>",
                                  CustomPropertiesPart);
    xmlNode* Root = xmlDocGetRootElement(Doc.get());
    // Reuses whatever prefix the document binds to the variant types, and declares vt when there
    // is none.
    xmlNs* Vt = xmlSearchNsByHref(Doc.get(), Root, XmlChars(VariantTypesNs));
    if (!Vt)
        Vt = xmlNewNs(Root, XmlChars(VariantTypesNs), XmlChars("vt"));
    xmlNode* Target = nullptr;
    // Starting at 1 makes the first new pid 2, the lowest that user-defined properties use. With
    // pids 2 and 5 present the new one is 6; a missing or unreadable pid parses as 0 and does not
    // count.
    long HighestId = 1;
    for (xmlNode* Property = Root->children; Property; Property = Property->next) {
        if (!IsXmlElement(Property, CustomPropertiesNs, "property"))
            continue;
        HighestId = std::max(HighestId, std::strtol(XmlAttribute(Property, nullptr, "pid").c_str(), nullptr, 10));
        // The loop goes on after a match, which keeps the first one as Target.
        if (!Target && SameTextIgnoringCase(XmlAttribute(Property, nullptr, "name"), Name))
            Target = Property;
    }
    if (Target) {
        // A property holds one value: the old one goes, whatever its type.
        while (Target->children) {
            // Unlinking moves Target->children on to the next child, so the loop ends when none is
            // left.
            xmlNode* Child = Target->children;
            xmlUnlinkNode(Child);
            xmlFreeNode(Child);
        }
    } else {
        Target = xmlNewChild(Root, Root->ns, XmlChars("property"), nullptr);
        xmlNewProp(Target, XmlChars("fmtid"), XmlChars(UserPropertyFormat));
        xmlNewProp(Target, XmlChars("pid"), XmlChars(std::to_string(HighestId + 1).c_str()));
        xmlNewProp(Target, XmlChars("name"), XmlChars(Utf16ToUtf8(Name).c_str()));
    }
    xmlNewChild(Target, Vt, XmlChars("bool"), XmlChars(Value ? "true" : "false"));
    SetPart(CustomPropertiesPart, SerializeXml(Doc.get()));
    // Existing serves here as a record of whether the part was there before SetPart; its contents
    // are not read again.
    if (Existing)
        return;

    // A new part needs its content type and the package's relationship to it.
    TXmlDocPtr Types = ParseXmlPart(*Part(ContentTypesPart), ContentTypesPart);
    xmlNode* TypesRoot = xmlDocGetRootElement(Types.get());
    // Overrides name parts with a leading slash, unlike the names in FParts.
    xmlNode* Override = xmlNewChild(TypesRoot, TypesRoot->ns, XmlChars("Override"), nullptr);
    xmlNewProp(Override, XmlChars("PartName"), XmlChars("/docProps/custom.xml"));
    xmlNewProp(Override, XmlChars("ContentType"), XmlChars(CustomPropertiesType));
    SetPart(ContentTypesPart, SerializeXml(Types.get()));

    // Load accepts a package without relationships, so an empty set may have to be started. It
    // needs no entry for the main part, because FindMainPart falls back to the conventional name
    // when it finds none.
    const std::string* RelsBytes = Part(PackageRelsPart);
    TXmlDocPtr Rels = ParseXmlPart(RelsBytes ? *RelsBytes : std::string("<Relationships xmlns=\"") + RelationshipsNs + "\"/>",
                                   PackageRelsPart);
    xmlNode* RelsRoot = xmlDocGetRootElement(Rels.get());
    // Ids must be unique within the relationships, so an x is appended until the id is free: if
    // "rIdOrvCustom" is taken, "rIdOrvCustomx" is tried next.
    std::string Id = "rIdOrvCustom";
    while (true) {
        bool Taken = false;
        for (xmlNode* Rel = RelsRoot->children; Rel; Rel = Rel->next)
            Taken = Taken || (Rel->type == XML_ELEMENT_NODE && XmlAttribute(Rel, nullptr, "Id") == Id);
        if (!Taken)
            break;
        Id += "x";
    }
    xmlNode* Rel = xmlNewChild(RelsRoot, RelsRoot->ns, XmlChars("Relationship"), nullptr);
    xmlNewProp(Rel, XmlChars("Id"), XmlChars(Id.c_str()));
    xmlNewProp(Rel, XmlChars("Type"), XmlChars(CustomPropertiesRel));
    // This target is relative to the package root, so the stored part name fits as it is.
    xmlNewProp(Rel, XmlChars("Target"), XmlChars(CustomPropertiesPart));
    SetPart(PackageRelsPart, SerializeXml(Rels.get()));
}
