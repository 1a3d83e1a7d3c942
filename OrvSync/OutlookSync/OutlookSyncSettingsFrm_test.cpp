/*
 * Checks the settings form against a temporary registry and data folder: which values it starts
 * with, when folder paths are replaced, and what a session in use forbids. Stored values must be
 * written before a form is constructed, because the constructor reads them. The tests call the
 * handlers and UpdateActions themselves, as no message loop runs here.
 */
#include "OutlookSyncSettingsFrm.h"

#include "FormTestSupport.h"
#include "OrvQVRegistry.h"
#include "OrvSysUtils.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "TempRegistry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class OutlookSyncSettings : public ::testing::Test {
protected:
    OutlookSyncSettings() : FData("XDG_DATA_HOME", FDataFolder.Path()) {}

    void Store(const WideString& Name, const WideString& Value)
    {
        TOrvRegistryQV Registry;
        Registry.GotoKey(u"\\Software\\Orv\\OrvZel\\EasyOutlookSync", true);
        Registry.WriteString(Name, Value);
    }

    // The order matters: members are built as declared, so FDataFolder has its path before FData
    // takes it, and the variable's guard goes before the folder does.
    TTempRegistry FRegistry;
    TTempFolder FDataFolder;
    TScopedEnv FData;
};

} // namespace

TEST_F(OutlookSyncSettings, FirstUseTakesTheDefaultProfileAndItsFolders)
{
    TEasyOutlookSyncLaunchForm Form(nullptr);
    EXPECT_EQ(Form.ProfileBox->Text(), u"Default");
    EXPECT_TRUE(Form.UseMapi->Checked());
    EXPECT_EQ(Form.ContactsPathEdit->Text(), u"Personal Folders/Contacts");
    EXPECT_EQ(Form.TasksPathEdit->Text(), u"Personal Folders/Tasks");
    EXPECT_EQ(Form.CalendarPathEdit->Text(), u"Personal Folders/Calendar");
    ShowAndSaveTestArtifact(Form, "outlook-sync-settings");
}

TEST_F(OutlookSyncSettings, AnEmptyFolderPathResetsAllThreeAndOtherProfilesBringTheirOwn)
{
    TTempFolder Work;
    SetProfileRoots(u"Work", {{u"Office", Work.WidePath()}});
    // Only this path is stored. The other two read as empty, so even the filled one must give way
    // to the default.
    Store(u"ContactsFolder", u"Personal Folders/Somewhere");
    TEasyOutlookSyncLaunchForm Form(nullptr);
    EXPECT_EQ(Form.ContactsPathEdit->Text(), u"Personal Folders/Contacts");
    Form.ProfileBox->SetText(u"Work");
    Form.ProfileBoxClick(nullptr);
    EXPECT_EQ(Form.ContactsPathEdit->Text(), u"Office/Contacts");
    EXPECT_EQ(Form.CalendarPathEdit->Text(), u"Office/Calendar");
    struct stat Info {};
    // The default folders must exist on disk after the switch, not just as text in the edits.
    EXPECT_EQ(::stat(Work.File("Tasks").c_str(), &Info), 0);
}

TEST_F(OutlookSyncSettings, WhileASessionIsUsedTheProfileCannotChange)
{
    TEasyOutlookSyncLaunchForm Form(nullptr);
    std::vector<TMapiRoot> Roots;
    bool WithRTF = false;
    Form.Logon_OutlookMapi(Roots, WithRTF);
    ASSERT_EQ(Roots.size(), 1u);
    EXPECT_TRUE(WithRTF);
    Form.UpdateActions();
    EXPECT_FALSE(Form.ProfileBox->Enabled());
    EXPECT_FALSE(Form.UseMapi->Enabled());
    EXPECT_TRUE(Form.InUseLbl->Visible());
    EXPECT_THROW(Form.LogoffAllServices(), EOrvInternalError);
    // SetChecked runs UseMapiClick, and the handler's exception comes out through the setter.
    EXPECT_THROW(Form.UseMapi->SetChecked(false), EOrvInternalError);
    Form.Release_OutlookMapi();
    Form.UpdateActions();
    EXPECT_TRUE(Form.ProfileBox->Enabled());
    EXPECT_FALSE(Form.InUseLbl->Visible());
    // Checking first makes the following uncheck a real change, whichever state the refused one
    // left behind.
    Form.UseMapi->SetChecked(true);
    Form.UseMapi->SetChecked(false);
    Form.Logon_OutlookMapi(Roots, WithRTF);
    EXPECT_FALSE(WithRTF);
    Form.Release_OutlookMapi();
    TOrvRegistryQV Registry;
    Registry.GotoKey(u"\\Software\\Orv\\OrvZel\\EasyOutlookSync", false);
    // The default passed is true, so false can only come from the value Logon_OutlookMapi saved.
    EXPECT_FALSE(Registry.ReadBoolDef(u"UseMapi", true));
}
