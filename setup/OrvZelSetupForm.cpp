/*
 * Supplies the suite's own part of a setup wizard whose pages and sequence come from
 * TOrvSetupForm. Its overrides name the programs to copy, fill the country list, register the
 * document types after the copy and take them back before the files are removed. What is
 * registered at install and unregistered at uninstall must stay in step: the extensions here are
 * "orvcrypt", "orvzel" and "orv", while "zel" is the one given to the base class through
 * AppFileExt.
 */
#include "OrvZelSetupForm.h"
#include "OrvSystem.h"

#include "KnownFolders.h"
#include "Locales.h"
#include "OrvClasses.h"
#include "OrvKivCountryLookup.h"
#include "OrvKivCountryUpdate.h"
#include "OrvQVSetupFolders.h"
#include "OrvQVSetupUtils.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "ShellFileOps.h"

namespace {
ORV_RESOURCESTRING(OrvZelSetupForm, SDataSyncFile, "OrvZel DataSync File");
ORV_RESOURCESTRING(OrvZelSetupForm, SOrvCryptDocument, "OrvCrypt Document");

constexpr const char16_t* OrvCryptFile = u"OrvCrypt";
constexpr const char16_t* OrvSyncFile = u"OrvSync";
// The data files OrvZel imports, handed over as one argument each.
constexpr const char16_t* DataFileCommand = u"\"%0:s\" /sync:edata=\"%1:s\"";
constexpr const char16_t* DocumentCommand = u"\"%0:s\" \"%1:s\"";
} // namespace

TOrvZelSetupForm::TOrvZelSetupForm(TComponent* AOwner, const WideString& SourcePath)
    : TOrvSetupForm(AOwner, SourcePath)
{
    ConstructBaseClassForm(this, TOrvSetupForm::StaticClassInfo());
    Start();
}

const TClassInfo& TOrvZelSetupForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvZelSetupForm>(u"TOrvZelSetupForm", &TOrvSetupForm::StaticClassInfo()).Build();
    return Info;
}

void TOrvZelSetupForm::UpdateFiles(TOrvStrings* List)
{
    // The order matters: DoFinalInstallTasks takes entry 0 of Files() as the program that opens
    // data files, so OrvZel must stay first.
    List->Clear();
    for (const char16_t* program : {u"OrvZel", u"OrvSync", u"OrvTranslator", u"OrvCrypt"})
        List->AddObject(program, reinterpret_cast<TObject*>(std::intptr_t{1}));
}

TKivCountryUpdateTable* TOrvZelSetupForm::Countries()
{
    // Opened on first use and then shared by the country box and the default country.
    if (FCountries == nullptr) {
        FCountries = new TKivCountryUpdateTable(this);
        FCountries->OpenFromResource();
    }
    return FCountries;
}

void TOrvZelSetupForm::PopulateCountryBox()
{
    PopulateCountryStrings(Countries(), CountryBox->Items());
}

Integer TOrvZelSetupForm::GetDefaultCountryIDFromWindows()
{
    return GetCountryIDFromWindowsLocale(Countries(), GetUserDefaultLCID());
}

void TOrvZelSetupForm::DoFinalInstallTasks()
{
    // The base class's tasks go first, and WriteUninstallEntry follows the registrations, which
    // are handed Written(), so that the files they add can be in the list the uninstall goes by.
    TOrvSetupForm::DoFinalInstallTasks();
    const WideString orvCrypt = InstallPath() + OrvCryptFile;
    RegisterFileAssociationEx(u"orvcrypt", orvCrypt, WideLoadResString(&SOrvCryptDocument), DocumentCommand, 1,
                              CommonInstall(), Written());
    const WideString orvZel = InstallPath() + Files()->Get(0);
    for (const char16_t* ext : {u"orvzel", u"orv"})
        RegisterFileAssociationEx(ext, orvZel, WideLoadResString(&SDataSyncFile), DataFileCommand, 2, CommonInstall(),
                                  Written());
    WriteUninstallEntry();
}

std::vector<WideString> TOrvZelSetupForm::ServerPrograms() const
{
    return {InstallPath() + OrvCryptFile};
}

void TOrvZelSetupForm::DoPreUninstallTasks()
{
    // A program file already gone has nothing left to unregister.
    if (const WideString orvCrypt = InstallPath() + OrvCryptFile; WideFileExists(orvCrypt))
        UnregisterExe(orvCrypt);
    // Declared outside the loops so that one batch spans the removals of both passes.
    TMimeDatabaseBatch batch;
    // Both kinds of install are cleared, for all users and for this one, without asking which was
    // made.
    for (const bool common : {true, false}) {
        for (const char16_t* ext : {u"orvcrypt", u"orvzel", u"orv"})
            UnregisterFileAssociation(ext, common);
        DeleteDesktopShortcut(common, InstallPath() + OrvSyncFile);
        DeleteDesktopShortcut(common, InstallPath() + OrvCryptFile);
    }
}

void TOrvZelSetupForm::DoRemoveSettings()
{
    TRegistry user;
    user.SetRootKey(HKEY_CURRENT_USER);
    // Only OrvCrypt's and OrvSync's settings are named here; OrvTranslator's are left alone, which
    // the tests check.
    user.DeleteKey(u"Software\\Orv\\OrvCrypt");
    const WideString syncFolder = GetSpecialDir(CSIDL_APPDATA) + u"/Orv/OrvSync";
    // There is no recycle bin here: the user asked for the settings to go.
    if (WideDirectoryExists(syncFolder))
        ShDeleteItem(syncFolder, FOF_NOCONFIRMATION | FOF_SILENT, u"");
    user.DeleteKey(u"Software\\Orv\\OrvSync");
}
