/*
 * Reads resources out of data modules, writes them back through update handles, and builds
 * translation modules from these two halves. A new module starts as an empty container, receives
 * the program's resources, and then has its format strings rewritten through a TOrvTransTable. A
 * rebuild does the same under a temporary name, imports the old translations and renames the
 * result over the old file. The last part switches the process between its own resources and a
 * loaded module, and owns the handle of that module. Failures of system calls are mostly raised as
 * exceptions, on which the cleanup of half-made files relies.
 */
#include "OrvVynResourceUtils.h"

#include "Files.h"
#include "Libraries.h"
#include "OrvFormatStrUtils.h"
#include "OrvJCLUtils.h"
#include "OrvQVFlashMsg.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "OrvVynTable.h"
#include "OrvVynUtils.h"
#include "OrvWideFormat.h"
#include "OrvWindows.h"
#include "SysUtils.h"

#include <cstdlib>
#include <algorithm>
#include <cstring>

TDataModuleFile::TDataModuleFile(const WideString& FileName)
    : FHandle(LoadLibraryExW(FileName.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE))
{
    // When this raises, the destructor does not run, so FreeLibrary is not called with a null
    // handle.
    if (!FHandle)
        RaiseLastOSError(static_cast<int>(GetLastError()));
}

TDataModuleFile::~TDataModuleFile()
{
    FreeLibrary(FHandle);
}

// The returned spans point into the loaded module and are not copies: they are valid only while
// Module stays loaded. Language is left at 0 for each entry.
std::vector<TResData> GetResList(HMODULE Module)
{
    std::vector<TResData> list;
    for (const auto& [type, name] : ListResources(Module)) {
        const HRSRC info = FindResourceW(Module, name, type);
        if (!info)
            RaiseLastOSError(static_cast<int>(GetLastError()));
        const auto* data = static_cast<const Byte*>(LockResource(LoadResource(Module, info)));
        list.push_back({type, name, 0, std::span<const Byte>(data, SizeofResource(Module, info))});
    }
    return list;
}

void GetResourceDfms(HMODULE Module, TOrvStrings* Names)
{
    // Spelled as single characters so that sizeof gives 4; a string literal would add its
    // terminator to the comparison.
    static constexpr Byte kFormSignature[] = {'T', 'P', 'F', '0'};
    // Resources with integer names are passed over, and the size is tested before the comparison
    // so that a shorter resource is not read past its end.
    for (const TResData& res : GetResList(Module))
        if (res.Type == TResourceId(RT_RCDATA) && !res.Name.IsInteger() && res.Data.size() >= sizeof kFormSignature &&
            std::memcmp(res.Data.data(), kFormSignature, sizeof kFormSignature) == 0)
            Names->Add(res.Name.Name());
}

bool HasRcResource(HMODULE Module, const WideString& Name)
{
    return FindResourceW(Module, TResourceId(WideStringView(Name)), RT_RCDATA) != nullptr;
}

// An empty resource and a missing one both give empty text; HasRcResource tells them apart.
WideString GetRcText(HMODULE Module, const WideString& Name)
{
    const HRSRC info = FindResourceW(Module, TResourceId(WideStringView(Name)), RT_RCDATA);
    if (!info)
        return {};
    const auto* data = static_cast<const Byte*>(LockResource(LoadResource(Module, info)));
    // The size is in bytes and the text in 16-bit units, so an odd last byte is dropped: 7 bytes
    // give 3 units.
    WideString text(SizeofResource(Module, info) / 2, u'\0');
    std::memcpy(text.data(), data, text.size() * 2);
    return text;
}

void SaveRcText(HUPDATE Update, const WideString& Name, const WideString& Text)
{
    // The check comes before the write, so a refused name leaves the pending update as it was and
    // the handle can still be used.
    if (Name != Orv_WideUpperCase(Name))
        throw EOrvInternalError(u"Internal Error: SaveRcText.ResName must be upper case.");
    if (!UpdateResourceW(Update, RT_RCDATA, TResourceId(WideStringView(Name)), 0, Text.data(),
                         static_cast<DWORD>(Text.size() * 2)))
        RaiseLastOSError(static_cast<int>(GetLastError()));
}

// Turns each string block into a list of its non-empty strings in ascending ID order.
// UpdateStringTable and UpdateResourceFromStringTable rely on the ID kept in each item's object
// and on one list holding strings of one block only.
void GetResourceStrings(HMODULE Module, TOrvStringTables& Tables)
{
    Tables.clear();
    for (const auto& [type, name] : ListResources(Module)) {
        // Block names count from 1; a name of 0 would wrap around in the subtraction below.
        if (type != TResourceId(RT_STRING) || !name.IsInteger() || name.Id() == 0)
            continue;
        auto table = std::make_unique<TOrvStringList>();
        // Block 11 starts at (11 - 1) * 16 = 160 and runs to 175. The wider type matters for block
        // 4096, whose end, 65536, does not fit a Word.
        const Cardinal first = (static_cast<Cardinal>(name.Id()) - 1) * 16;
        for (Cardinal id = first; id < first + 16 && id <= 0xFFFF; ++id) {
            // Asks for the length alone. A missing string and an empty one both answer 0 and are
            // left out of the list; they are written back as empty slots.
            const int length = LoadStringW(Module, id, nullptr, 0);
            if (length == 0)
                continue;
            WideString text(static_cast<size_t>(length), u'\0');
            // The extra unit is for the terminator, which falls on the string's own terminating
            // position.
            LoadStringW(Module, id, text.data(), length + 1);
            table->AddObject(text, reinterpret_cast<TObject*>(static_cast<std::uintptr_t>(id)));
        }
        Tables.push_back(std::move(table));
    }
}

void UpdateStringTable(TOrvStringTables& Tables, Word ID, const WideString& Text)
{
    for (auto& table : Tables) {
        // The first item identifies the block of the whole table. An empty table has no first item
        // and must be passed over before it is asked for one.
        if (table->Count() == 0 || StringResNameFromStringID(StringIDOf(table.get(), 0)) != StringResNameFromStringID(ID))
            continue;
        for (int i = 0; i < table->Count(); ++i)
            if (StringIDOf(table.get(), i) == ID) {
                table->Put(i, Text);
                return;
            }
        // An ID belongs to exactly one block, so no later table needs searching.
        return;
    }
}

void UpdateResourceFromStringTable(HUPDATE Update, TOrvStringTables& Tables)
{
    for (auto& table : Tables) {
        if (table->Count() == 0)
            continue;
        // The position in the block is the ID modulo 16: 1002 goes to slot 10 of block 63. Slots
        // without an item stay empty but must still be written, since strings are found by
        // counting from the start of the block.
        WideString slots[16];
        for (int i = 0; i < table->Count(); ++i)
            slots[StringIDOf(table.get(), i) % 16] = table->Strings(i);
        std::vector<Byte> block;
        for (const WideString& text : slots) {
            // Each string is a 16-bit length, low byte first, followed by its units without a
            // terminator. A text of six units becomes 06 00 and 12 bytes; an empty slot is just 00
            // 00.
            const auto length = static_cast<Word>(text.size());
            block.push_back(static_cast<Byte>(length));
            block.push_back(static_cast<Byte>(length >> 8));
            const auto* bytes = reinterpret_cast<const Byte*>(text.data());
            block.insert(block.end(), bytes, bytes + length * 2);
        }
        if (!UpdateResourceW(Update, RT_STRING, StringResNameFromStringID(StringIDOf(table.get(), 0)), 0, block.data(),
                             static_cast<DWORD>(block.size())))
            RaiseLastOSError(static_cast<int>(GetLastError()));
    }
}

TResourceUpdateScope::TResourceUpdateScope(const WideString& FileName, bool DeleteExisting)
    : FUpdate(BeginUpdateResourceW(FileName.c_str(), DeleteExisting))
{
    if (!FUpdate)
        RaiseLastOSError(static_cast<int>(GetLastError()));
}

// Reached with a live handle when Commit was not called, for example while an exception passes
// through; the true discards the pending writes.
TResourceUpdateScope::~TResourceUpdateScope()
{
    if (FUpdate)
        EndUpdateResourceW(FUpdate, true);
}

void TResourceUpdateScope::Update(TResourceId Type, TResourceId Name, std::span<const Byte> Data)
{
    if (!UpdateResourceW(FUpdate, std::move(Type), std::move(Name), 0, Data.data(), static_cast<DWORD>(Data.size())))
        RaiseLastOSError(static_cast<int>(GetLastError()));
}

void TResourceUpdateScope::Commit()
{
    // The handle is cleared before the update is ended, so the destructor does not end it a second
    // time when this raises.
    const HUPDATE update = std::exchange(FUpdate, nullptr);
    if (!EndUpdateResourceW(update, false))
        RaiseLastOSError(static_cast<int>(GetLastError()));
}

bool FileIsResourceModule(const WideString& FileName)
{
    if (!WideFileExists(FileName))
        return false;
    const HMODULE module = LoadLibraryExW(FileName.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        return false;
    FreeLibrary(module);
    return true;
}

void UpdateResourceDll(const WideString& SourceFile, const WideString& TargetFile)
{
    // Declared before the update, and so released after it: the spans from GetResList point into
    // this module while they are being written.
    const TDataModuleFile source(SourceFile);
    // The target's existing resources are dropped as part of the same update, so they too survive
    // if a copy raises before Commit.
    TResourceUpdateScope update(TargetFile, true);
    for (const TResData& res : GetResList(source.Handle()))
        update.Update(res.Type, res.Name, res.Data);
    // The name table is a section of the program file, not a resource, so the loop above does not
    // carry it over.
    if (PE_SectionExists(SourceFile, WideString(OrvVynDrcName)))
        SaveRcText(update.Handle(), WideString(OrvVynDrcName), PE_GetSectionText(SourceFile, WideString(OrvVynDrcName)));
    update.Commit();
}

namespace {

void WriteEmptyModule(const WideString& FileName)
{
    if (!CreateEmptyResourceModuleFile(FileName.c_str()))
        RaiseLastOSError(static_cast<int>(GetLastError()));
}

// Makes the module file ModuleName of ExeName: the program's resources, and
// every resource string in its canonical format form with the program's own
// text as its reference.
void BuildResourceDll(const WideString& ExeName, const WideString& ModuleName)
{
    // An update needs an existing container file to work on, so an empty one is written first.
    WriteEmptyModule(ModuleName);
    UpdateResourceDll(ExeName, ModuleName);
    TOrvTransTable table(nullptr);
    table.DisableControls();
    // The table is opened after the copy, when the module's strings are still the program's own
    // texts.
    table.Init(ExeName, ModuleName);
    for (table.First(); !table.Eof(); table.Next()) {
        if (!table.IsResourceString())
            continue;
        const WideString text = table.GetQTranValue();
        // Rows whose text is already canonical are left unedited. In the others the value becomes
        // the canonical form, and the original text is kept as the reference.
        const WideString canonical = GetCanonicalFormatStr(text);
        if (canonical == text)
            continue;
        table.Edit();
        table.SetQRefValue(text);
        table.SetQTranValue(canonical);
        table.Post();
    }
    table.Save(false);
}

} // namespace

void CreateResourceDll(const WideString& ExeName, Word LangID, WideString& ModuleName)
{
    ModuleName = GetModuleFileNameForLangID(ExeName, LangID);
    // This test stands outside the try block on purpose: inside it, the handler would delete the
    // translation that already exists.
    if (WideFileExists(ModuleName))
        throw EOrvInternalError(WideFormat(u"Internal Error: This translation already exists (%s).", {ModuleName}));
    try {
        BuildResourceDll(ExeName, ModuleName);
    } catch (...) {
        ForceDeleteFileIfExists(ModuleName);
        throw;
    }
}

void UpdateResourceDLL_PreserveTranslation(const WideString& ExeName, const WideString& ModuleName)
{
    const std::unique_ptr<TOrvFlashForm> flash(FlashMessage(u"Updating Translation Resource (" + ModuleName + u")"));
    const Word langID = GetLangIDForModuleFileName(ExeName, ModuleName);
    // The language is derived from the file name and the name built again from the language. If
    // the two names differ by more than case, the file is not a module of this program and nothing
    // is touched.
    if (!WideSameText(GetModuleFileNameForLangID(ExeName, langID), ModuleName))
        throw EOrvInternalError(
            WideFormat(u"Internal Error: The translation resource %s does not belong to %s.", {ModuleName, ExeName}));
    TOrvTransTable oldTable(nullptr);
    oldTable.DisableControls();
    // The old translations are read before anything is built, as the source for the import below.
    oldTable.Init(ExeName, ModuleName);

    // The new module is made beside the old one and replaces it only when complete.
    const WideString newName = ModuleName + u".new";
    // Removes what an interrupted earlier rebuild may have left.
    ForceDeleteFileIfExists(newName);
    try {
        BuildResourceDll(ExeName, newName);
        // This table lives inside the try block, so it is gone before the file is renamed.
        TOrvTransTable newTable(nullptr);
        newTable.DisableControls();
        newTable.Init(ExeName, newName);
        newTable.ImportTranslation(&oldTable, true);
        newTable.Save(false);
    } catch (...) {
        ForceDeleteFileIfExists(newName);
        throw;
    }
    // Up to this call the old module is unchanged, and the exceptions above leave it in place.
    if (!MoveFileExW(newName.c_str(), ModuleName.c_str(), MOVEFILE_REPLACE_EXISTING))
        RaiseLastOSError(static_cast<int>(GetLastError()));
}

// ---- the resource source ------------------------------------------------------

HMODULE GetResourceModule()
{
    return FindResourceHInstance(HInstance);
}

// Takes over ownership of Module: it is freed when another module replaces it, so the caller must
// not free it too. Passing HInstance returns to the program's own resources.
HMODULE SetResourceModule(HMODULE Module)
{
    // A module chosen for the run is given back at its end.
    if (Module != HInstance) {
        // The static registers the handler once, however many modules are set. The handler passes
        // HInstance and so does not enter this branch again.
        static const bool FreedAtExit = (std::atexit([] { SetResourceModule(HInstance); }), true);
        (void)FreedAtExit;
    }
    const HMODULE previous = GetResourceModule();
    SetResourceHInstance(HInstance, Module);
    // The previous module is freed after the switch, so the source never refers to an unloaded
    // module. Setting the current module again must not free it, hence the second test.
    if (previous != HInstance && previous != Module)
        FreeLibrary(previous);
    return Module;
}

namespace {

// Language extensions come in any case (a user's choice, the locale's
// abbreviation); the module is found whatever case its file name has.
WideString FindFileIgnoringCase(const WideString& FileName)
{
    // An exact match avoids the scan of the folder.
    if (WideFileExists(FileName))
        return FileName;
    const WideString folder = WideExtractFilePath(FileName);
    const WideString wanted = WideExtractFileName(FileName);
    WIN32_FIND_DATAW data;
    const HANDLE search = Orv_FindFirstFileW((folder + u"*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return FileName;
    // Without a match the name is returned as asked for, and the caller's own test then finds no
    // such file.
    WideString found = FileName;
    do {
        if (WideSameText(data.cFileName, wanted)) {
            found = folder + data.cFileName;
            break;
        }
    } while (Orv_FindNextFileW(search, &data));
    FindClose(search);
    return found;
}

} // namespace

WideString TestForResModule(const WideString& ExeName, const WideString& Ext)
{
    // For Zel.exe and DEU this looks for Zel.DEU, and also accepts Zel.deu. The name returned has
    // the case found on disk.
    const WideString name = FindFileIgnoringCase(WideChangeFileExt(ExeName, u"." + Ext));
    return FileIsResourceModule(name) ? name : WideString();
}
