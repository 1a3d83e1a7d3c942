// Building and editing translation modules, and the program's resource source.
//
// A translation module is a resource container file (platform/win
// ResourceFiles.h) beside its program, named like it with a language
// extension. It starts as a copy of every resource of the program plus the
// program's resource-string name table (the data resource ORV.DRC) and is then
// edited: translated forms and string tables replace the copies, and the
// translators' comments (ORV_VYN_XRC) and translated flags (ORV.XRS) are kept
// beside them as text data resources.
//
// Invariant: a module is only ever replaced whole. A rebuild for a newer
// build of its program writes the new module beside the old one and renames
// it over the old one only when it is complete, so a failure keeps the
// user's translations.
#pragma once

#include "OrvClasses.h"
#include "ResourceFiles.h"

#include <memory>
#include <vector>

inline constexpr WideStringView OrvVynCommentsResName = u"ORV_VYN_XRC";
inline constexpr WideStringView OrvVynTranslatedResName = u"ORV.XRS";

// A file loaded as a data module for as long as this lives. A file that
// cannot be loaded raises the system's error.
class TDataModuleFile {
public:
    explicit TDataModuleFile(const WideString& FileName);
    ~TDataModuleFile();
    TDataModuleFile(const TDataModuleFile&) = delete;
    TDataModuleFile& operator=(const TDataModuleFile&) = delete;
    HMODULE Handle() const { return FHandle; }

private:
    HMODULE FHandle;
};

// One resource of a module.
struct TResData {
    TResourceId Type;
    TResourceId Name;
    Word Language = 0;
    std::span<const Byte> Data;
};

// Every resource of a loaded module.
std::vector<TResData> GetResList(HMODULE Module);
// The names of the data resources that hold binary form streams.
void GetResourceDfms(HMODULE Module, TOrvStrings* Names);

bool HasRcResource(HMODULE Module, const WideString& Name);
// The data resource as UTF-16 text; empty when missing.
WideString GetRcText(HMODULE Module, const WideString& Name);
// Writes Text as a data resource; a name that is not upper case raises
// "Internal Error: SaveRcText.ResName must be upper case.".
void SaveRcText(HUPDATE Update, const WideString& Name, const WideString& Text);

// String tables: one list per block, each item's object its string ID.
using TOrvStringTables = std::vector<std::unique_ptr<TOrvStringList>>;
inline Word StringResNameFromStringID(Word ID) { return static_cast<Word>(ID / 16 + 1); }
inline Word StringIDOf(TOrvStrings* Table, int Index)
{
    return static_cast<Word>(reinterpret_cast<std::uintptr_t>(Table->Objects(Index)));
}
void GetResourceStrings(HMODULE Module, TOrvStringTables& Tables);
// Replaces the text of string ID; nothing happens when no table holds it.
void UpdateStringTable(TOrvStringTables& Tables, Word ID, const WideString& Text);
// Writes every non-empty table as one block, each string at its slot.
void UpdateResourceFromStringTable(HUPDATE Update, TOrvStringTables& Tables);

// An update that is discarded unless committed; a failed write raises the
// system's error.
class TResourceUpdateScope {
public:
    TResourceUpdateScope(const WideString& FileName, bool DeleteExisting);
    ~TResourceUpdateScope();
    TResourceUpdateScope(const TResourceUpdateScope&) = delete;
    TResourceUpdateScope& operator=(const TResourceUpdateScope&) = delete;
    HUPDATE Handle() const { return FUpdate; }
    void Update(TResourceId Type, TResourceId Name, std::span<const Byte> Data);
    void Commit();

private:
    HUPDATE FUpdate;
};

// The file exists and loads as a data module.
bool FileIsResourceModule(const WideString& FileName);
// Replaces every resource of TargetFile by a copy of SourceFile's and adds
// SourceFile's resource-string name table as the data resource ORV.DRC;
// committed only when every copy succeeded.
void UpdateResourceDll(const WideString& SourceFile, const WideString& TargetFile);
// Makes the module of ExeName for LangID and answers its name. An existing
// module raises "Internal Error: This translation already exists (%s).".
void CreateResourceDll(const WideString& ExeName, Word LangID, WideString& ModuleName);
// Rebuilds ModuleName for the current build of ExeName, keeping its
// translations and comments (see the invariant above).
void UpdateResourceDLL_PreserveTranslation(const WideString& ExeName, const WideString& ModuleName);

// ---- the resource source --------------------------------------------------

// The module the program loads its forms and resource strings from: the
// program's own container or a translation module.
HMODULE GetResourceModule();
// Makes Module the resource source and frees the previous one unless it was
// the program itself; answers Module. The last one set is freed at exit.
HMODULE SetResourceModule(HMODULE Module);
// ExeName with the extension Ext when that file loads as a data module, else empty.
WideString TestForResModule(const WideString& ExeName, const WideString& Ext);
