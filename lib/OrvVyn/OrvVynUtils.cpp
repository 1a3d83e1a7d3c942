/*
 * Builds the table of translation languages and answers questions about files with it: which
 * module belongs to a program and language, which modules lie beside a program, and which build
 * identifier a file carries. The constructor turns locale records into sorted "EXT|Name" strings
 * whose object slot holds the LANGID, and the lookups read those strings back. The free functions
 * share one such table through VynLangs(). Identifiers are first sought in a file's sections; a
 * file without an ORV_VYN_GUID section is opened as a data module and its resources are read
 * instead.
 */
#include "OrvVynUtils.h"

#include "ElfSections.h"
#include "IntegerText.h"
#include "Locales.h"
#include "OrvJCLUtils.h"
#include "OrvQVUtils.h"
#include "OrvQVVerUtils.h"
#include "OrvSysUtils.h"
#include "OrvVynResourceUtils.h"
#include "OrvWideFormat.h"
#include "UnicodeText.h"

#include <algorithm>
#include <map>

namespace {

// The number itself is stored in the pointer, so the result must not be dereferenced or freed;
// GetLangID casts it back.
TObject* LangIDObject(Word LangID)
{
    return reinterpret_cast<TObject*>(static_cast<std::uintptr_t>(LangID));
}

} // namespace

TOrvVynLangs::TOrvVynLangs(std::span<const TLocaleData> Locales) : FList(std::make_unique<TOrvStringList>())
{
    FList->SetDuplicates(dupError);
    const auto locales = Locales;
    std::map<Word, WideString> exts;   // by LANGID
    std::map<Word, WideString> waiting; // neutral two-letter entries by primary language
    std::map<Word, WideString> neutralNames;
    const auto extTaken = [&](const WideString& ext) {
        for (const auto& [id, taken] : exts)
            if (WideSameText(taken, ext))
                return true;
        return false;
    };
    // Table order decides who keeps the plain abbreviation: the first locale gets it and a later
    // one gets the prefix. With ESN taken, 0x2C0A has sublanguage 0x2C0A >> 10 = 11 and becomes
    // "0B.ESN". A default sublanguage (1) gets no prefix, so a clash there raises an error.
    for (const TLocaleData& locale : locales) {
        const Word langID = static_cast<Word>(locale.Id & 0xFFFF);
        const Word sub = SubLangID(langID);
        WideString ext = locale.AbbrevLanguageName;
        if (extTaken(ext)) {
            if (sub == 1)
                throw EOrvInternalError(u"Internal Error: The language extension " + ext + u" is used twice.");
            ext = IntToHex(sub, 2) + u"." + ext;
        }
        exts[langID] = ext;
        if (sub == 1) {
            waiting.emplace(PrimaryLangID(langID), WideString(locale.AbbrevLanguageName).substr(0, 2));
            neutralNames.emplace(PrimaryLangID(langID), locale.EnglishLanguageName);
        }
    }
    // This needs a second pass, because a language's default locale may stand after its other
    // locales in the table. The first other locale found moves the two letters from waiting to
    // exts under sublanguage 0; erasing the entry makes further locales of that language pass by.
    // A language without a default locale gets no neutral entry.
    for (const TLocaleData& locale : locales) {
        const Word langID = static_cast<Word>(locale.Id & 0xFFFF);
        if (SubLangID(langID) == 1)
            continue;
        const auto found = waiting.find(PrimaryLangID(langID));
        if (found == waiting.end())
            continue;
        exts[MakeLangID(found->first, 0)] = found->second;
        waiting.erase(found);
    }
    for (const auto& [langID, ext] : exts) {
        WideString name;
        if (SubLangID(langID) == 0) {
            name = neutralNames[PrimaryLangID(langID)];
        } else {
            const Word wanted = langID;
            // The search succeeds because an id with a nonzero sublanguage entered exts from this
            // same table, so the result is dereferenced without a check.
            const auto locale = std::find_if(locales.begin(), locales.end(),
                                             [wanted](const TLocaleData& L) { return (L.Id & 0xFFFF) == wanted; });
            name = WideString(locale->EnglishLanguageName) + u" (" + locale->EnglishCountryName + u")";
        }
        FList->AddObject(ext + u"|" + name, LangIDObject(langID));
    }
    // IndexOfExt searches with Find, which relies on the sorted order.
    FList->SetSorted(true);
}

TOrvVynLangs::~TOrvVynLangs() = default;

int TOrvVynLangs::GetCount()
{
    return FList->Count();
}

WideString TOrvVynLangs::GetExt(int Index)
{
    // The first "|" ends the extension, so an extension must not contain that character.
    const WideString entry = FList->Strings(Index);
    return entry.substr(0, entry.find(u'|'));
}

WideString TOrvVynLangs::GetName(int Index)
{
    const WideString entry = FList->Strings(Index);
    return entry.substr(entry.find(u'|') + 1);
}

Word TOrvVynLangs::GetLangID(int Index)
{
    return static_cast<Word>(reinterpret_cast<std::uintptr_t>(FList->Objects(Index)));
}

int TOrvVynLangs::IndexOfLangID(Word LangID)
{
    return FList->IndexOfObject(LangIDObject(LangID));
}

int TOrvVynLangs::IndexOfExt(WideString Ext)
{
    if (!Ext.empty() && Ext[0] == u'.')
        Ext.erase(0, 1);
    int index = -1;
    // The key "DEU|" is shorter than a full entry, so Find's own answer is ignored and the
    // position it leaves is used: that is where "DEU|German (Germany)" stands if listed. The
    // position may also be a neighbour's or past the end, hence the range check and the comparison
    // of the extension.
    FList->Find(Ext + u"|", index);
    if (index >= 0 && index < GetCount() && WideSameText(GetExt(index), Ext))
        return index;
    return -1;
}

WideString TOrvVynLangs::ExtForLangID(Word LangID)
{
    const int index = IndexOfLangID(LangID);
    return index < 0 ? WideString(u"???") : GetExt(index);
}

Word TOrvVynLangs::LangIDForExt(const WideString& Ext)
{
    const int index = IndexOfExt(Ext);
    return index < 0 ? 0 : GetLangID(index);
}

WideString TOrvVynLangs::NameForLangID(Word LangID)
{
    const int index = IndexOfLangID(LangID);
    if (index >= 0)
        return GetName(index);
    return LangID == 0 ? WideString(u"(Language Neutral)") : WideString(u"???");
}

TOrvVynLangs& VynLangs()
{
    // Built on the first call and then shared; if the constructor raises, the next call tries
    // again.
    static TOrvVynLangs langs;
    return langs;
}

WideString GetModuleFileNameForLangID(const WideString& ExeName, Word LangID)
{
    if (static_cast<Word>(GetVersionLanguageID(ExeName)) == LangID)
        return ExeName;
    return WideChangeFileExt(ExeName, u"." + VynLangs().ExtForLangID(LangID));
}

Word GetLangIDForModuleFileName(const WideString& ExeName, const WideString& ModuleName)
{
    if (WideSameText(ExeName, ModuleName))
        return static_cast<Word>(GetVersionLanguageID(ExeName));
    return VynLangs().LangIDForExt(WideExtractFileExt(ModuleName));
}

void GetOptionalTranslations(const WideString& ModuleFile, TOrvStrings* List, bool IncludeSelf)
{
    TOrvStringList Files;
    GetFilesInPath(WideExtractFilePath(ModuleFile), &Files, u"*.*", false);
    // For OrvZel, the file orvzel.fra passes the root test and has a language, while OrvZel.txt
    // passes the root test and is dropped because TXT is no language extension.
    const WideString Root = ExtractFileRoot(ModuleFile);
    List->BeginUpdate();
    List->Clear();
    for (int Index = 0; Index < Files.Count(); ++Index) {
        const WideString File = Files.Get(Index);
        if (!WideSameText(ExtractFileRoot(File), Root))
            continue;
        // ModuleFile is decided by IncludeSelf alone, so its version resource is not consulted.
        const bool Self = WideSameText(File, ModuleFile);
        if (Self ? IncludeSelf : GetLangIDForModuleFileName(ModuleFile, File) != 0)
            List->Add(File);
    }
    List->EndUpdate();
}

namespace {

bool IsGuidMissing(const WideString& Guid)
{
    return Guid.empty() || Guid == OrvVynNoGuid;
}

} // namespace

WideString ExtractOrvGuid(const WideString& FileName)
{
    // A program keeps its identifier in a section, readable without loading
    // it; a placeholder there leaves the older one to count.
    if (PE_SectionExists(FileName, WideString(OrvVynGuidResName))) {
        WideString guid = PE_GetSectionText(FileName, WideString(OrvVynGuidResName));
        if (IsGuidMissing(guid))
            guid = PE_GetSectionText(FileName, WideString(OrvVynOldGuidResName));
        return IsGuidMissing(guid) ? WideString() : guid;
    }
    const TDataModuleFile module(FileName);
    WideString guid = GetRcText(module.Handle(), WideString(OrvVynGuidResName));
    if (IsGuidMissing(guid))
        guid = GetRcText(module.Handle(), WideString(OrvVynOldGuidResName));
    return IsGuidMissing(guid) ? WideString() : guid;
}

bool VynGuidVersionsAreEqual(const WideString& FileA, const WideString& FileB)
{
    // The comparison is exact, including case. Two files that both lack an identifier compare
    // equal, since each yields the empty string.
    return ExtractOrvGuid(FileA) == ExtractOrvGuid(FileB);
}

bool ExeHasOrvVynMetadata(const WideString& FileName)
{
    try {
        bool hasNames = PE_SectionExists(FileName, WideString(OrvVynDrcName));
        // The file is opened as a module only when it has neither section. One with an identifier
        // section but no name table section is refused without being loaded.
        if (!hasNames && !PE_SectionExists(FileName, WideString(OrvVynGuidResName))) {
            const TDataModuleFile module(FileName);
            hasNames = HasRcResource(module.Handle(), WideString(OrvVynDrcName));
        }
        // ExtractOrvGuid stays inside the try block because it may load the file too, and a load
        // error has to end as false.
        return hasNames && !ExtractOrvGuid(FileName).empty();
    } catch (const Exception&) {
        return false;
    }
}

void VerifyExeHasOrvVynMetadata(const WideString& FileName)
{
    // The message names both resources whichever one is absent, as the test does not tell them
    // apart.
    if (!ExeHasOrvVynMetadata(FileName))
        throw EOrvInternalError(WideFormat(u"Internal Error: %s or %s resource not created.  (%s)",
                                           {WideString(OrvVynDrcName), WideString(OrvVynGuidResName), FileName}));
}

void WarnForIncompatibleCodePage(Word)
{
}
