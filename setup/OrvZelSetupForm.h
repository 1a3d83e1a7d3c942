// The suite's setup: the files, settings, components and document types of
// OrvZel and its companion programs, and the registration of OrvCrypt's
// automation server.
#pragma once

#include "OrvSetupForm.h"

class TKivCountryUpdateTable;

// The wizard for the whole suite. Most overrides are plain answers that the base class asks for;
// the others add the suite's steps to its install and uninstall.
class TOrvZelSetupForm : public TOrvSetupForm {
public:
    explicit TOrvZelSetupForm(TComponent* AOwner, const WideString& SourcePath = {});
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void DoFinalInstallTasks() override;
    std::vector<WideString> ServerPrograms() const override;
    void DoPreUninstallTasks() override;
    void DoRemoveSettings() override;
    void UpdateFiles(TOrvStrings* List) override;
    Word AppPreReqs() const override { return 63; }
    WideString AppName() const override { return u"OrvZel"; }
    WideString AppFileExt() const override { return u"zel"; }
    HKEY AllowInternetRootKey() const override { return HKEY_CURRENT_USER; }
    // The same key as InstallRegKey, so the internet permission sits beside the install path and
    // goes when that key is removed.
    WideString AllowInternetKey() const override { return u"Software\\Orv\\OrvZel"; }
    WideString AllowInternetValue() const override { return u"AllowInternet"; }
    WideString InstallRegKey() const override { return u"Software\\Orv\\OrvZel"; }
    void PopulateCountryBox() override;
    Integer GetDefaultCountryIDFromWindows() override;

private:
    TKivCountryUpdateTable* Countries();
    // Null until Countries() is first called; use that method rather than this field.
    TKivCountryUpdateTable* FCountries = nullptr;
};
