// The vocabulary of translation modules: the languages with their file
// extensions and language identifiers, the module file beside a program,
// the build identifier that ties a module to one build of its program, and
// the test that a file carries translation data at all.
//
// A language extension is the locale's three-letter abbreviation (DEU, ENU);
// a second locale with the same abbreviation gets its sublanguage in two
// hexadecimal digits and a dot in front (0A.ESP); a language with more than
// one locale also gets a neutral entry of two letters (DE) with sublanguage 0.
#pragma once

#include "Locales.h"
#include "OrvClasses.h"
#include "SysTypes.h"

#include <memory>
#include <span>

inline constexpr WideStringView OrvVynGuidResName = u"ORV_VYN_GUID";
inline constexpr WideStringView OrvVynOldGuidResName = u"ORV.GUID";
inline constexpr WideStringView OrvVynDrcName = u"ORV.DRC";
inline constexpr WideStringView OrvVynNoGuid = u"{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";

inline constexpr Word MakeLangID(Word Primary, Word SubLanguage) { return static_cast<Word>((SubLanguage << 10) | Primary); }
inline constexpr Word PrimaryLangID(Word LangID) { return LangID & 0x3FF; }
inline constexpr Word SubLangID(Word LangID) { return LangID >> 10; }

// The languages: entries "EXT|Name" sorted, each with its LANGID.
class TOrvVynLangs : public TObject {
public:
    // From the locales the system supports, in their order.
    explicit TOrvVynLangs(std::span<const TLocaleData> Locales = LocaleTable());
    ~TOrvVynLangs() override;

    int GetCount();
    WideString GetExt(int Index);
    Word GetLangID(int Index);
    WideString GetName(int Index);
    // -1 when absent.
    int IndexOfLangID(Word LangID);
    // A leading "." is ignored; the extension compares without regard to case.
    int IndexOfExt(WideString Ext);
    // "???" when the language is not listed.
    WideString ExtForLangID(Word LangID);
    // 0 when not listed.
    Word LangIDForExt(const WideString& Ext);
    // The name of the entry with LangID; "(Language Neutral)" for 0, "???"
    // for another id that is not listed.
    WideString NameForLangID(Word LangID);

private:
    std::unique_ptr<TOrvStringList> FList;
};

// The one list, made on first use.
TOrvVynLangs& VynLangs();

// ExeName itself when LangID is the language of its version resource,
// otherwise ExeName with its extension changed to "." + the language's.
WideString GetModuleFileNameForLangID(const WideString& ExeName, Word LangID);
// The version-resource language of ExeName when both name the same file,
// else the language of ModuleName's extension.
Word GetLangIDForModuleFileName(const WideString& ExeName, const WideString& ModuleName);
// Clears List and adds, in folder order, every file beside ModuleFile named
// like it (without regard to case) that has a language of its own, and
// ModuleFile itself when IncludeSelf.
void GetOptionalTranslations(const WideString& ModuleFile, TOrvStrings* List, bool IncludeSelf);

// The build identifier of a program or module: ORV_VYN_GUID, or the older
// ORV.GUID when that is missing, empty or the placeholder; empty when the
// file has neither. A file that cannot be loaded raises the system's error.
WideString ExtractOrvGuid(const WideString& FileName);
bool VynGuidVersionsAreEqual(const WideString& FileA, const WideString& FileB);
// The file has a resource-string name table (section or data resource
// ORV.DRC) and a build identifier; a file that cannot be loaded has not.
bool ExeHasOrvVynMetadata(const WideString& FileName);
// Otherwise raises EOrvInternalError "Internal Error: ORV.DRC or ORV_VYN_GUID
// resource not created.  (<file>)".
void VerifyExeHasOrvVynMetadata(const WideString& FileName);
// Only a system whose programs use byte-string windows could fail to show a
// language; every window here is a Unicode window, so this shows nothing.
void WarnForIncompatibleCodePage(Word LangID);

