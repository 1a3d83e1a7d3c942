/*
 * Drives the options dialog as a user would, by filling its controls and clicking OK, then
 * compares the outcome with the database, the registry and a listener. The fixture seeds an
 * organisation and a region, turns internet use on and opens the data. Its listener reads the
 * monthly goal on each notice it hears and appends it to a list, so a test can tell how many
 * notices came and what was readable at that moment. Stored values are read after a cache reset,
 * while a plain read through the connection may still use the cache; the refusal test depends on
 * that difference.
 */
#include "OptionsForm.h"

#include "EditRegionFrame.h"
#include "OrvCommonControls.h"
#include "OrvExtCtrls.h"
#include "OrvKivEditCountryInfoForm.h"
#include "OrvMiscUtils.h"
#include "OrvQVInet.h"
#include "OrvQVRegistry.h"
#include "OrvStdCtrls.h"
#include "OrvTreeViews.h"
#include "ReportWindowTestSupport.h"
#include "ZelChannels.h"

namespace {

const WideString ProgramKey = u"Software\\Orv\\OrvZel";

class OptionsFormTest : public ReportWindowTest {
protected:
    OptionsFormTest()
    {
        // This row supplies the single entries that the name and abbreviation lists are expected
        // to offer, "Global Mission" and "GMI".
        ExecuteRaw(u"INSERT INTO Organization (OrganizationID, Code, QueryIni, QueryIniName, Description, "
                   u"Abbreviation) VALUES (5, 'GMI', 'gmi.ini', 'GMI', 'Global Mission', 'GMI')");
        ExecuteRaw(u"INSERT INTO Region (RegionID, Description) VALUES (1, 'North')");
        ExecuteRaw(u"INSERT INTO RegionLocation (RegionLocationID, RegionID, City, State, ZipCode) "
                   u"VALUES (7, 1, 'Springfield', 'IL', '62701')");
        // The dialog loads its internet box from this registry value, so the value is set before a
        // test runs instead of relying on what the account already holds.
        SetRegUseInternet(HKEY_CURRENT_USER, ProgramKey, u"AllowInternet", true);
        UseWinInet(HKEY_CURRENT_USER, ProgramKey, u"AllowInternet");
        OpenData();
        // What a listener reads when it hears of the settings.
        FListener.SetChannel(scProperty);
        // Attached after OpenData, because the connection is taken from ZelData.
        FListener.SetOrvConnection(ZelData->ZelConnection);
        FListener.OnDataChange = [this](TObject*) {
            FGoalsHeard.push_back(Settings()->GetIntProp(skMonthlySupportGoal));
        };
    }
    ~OptionsFormTest() override
    {
        // Detached before the members go: FGoalsHeard is declared after FListener and so is
        // destroyed first, and a notice arriving in between would write to a dead vector.
        FListener.SetOrvConnection(nullptr);
        // The registry outlives the test, and the first test leaves the switch off. It is turned
        // on again here, together with its effect in the running process.
        SetRegUseInternet(HKEY_CURRENT_USER, ProgramKey, u"AllowInternet", true);
        UseWinInet(HKEY_CURRENT_USER, ProgramKey, u"AllowInternet");
    }

    TOrvZelConnection* Settings() { return ZelData->ZelConnection; }

    // The setting as stored in the file, past every cache.
    WideString Stored(TPropertyKind Kind)
    {
        // Without the reset, a value held in memory could pass for one that reached the database.
        Settings()->PropLink()->ResetCachedValues(TDbPropLink::KeepCachePeriod);
        return Settings()->GetStrProp(Kind);
    }

    static void Choose(TOrvComboBox* Box, const WideString& Text)
    {
        // IndexOf gives -1 for a text that is not in the list, which the assertion below reports.
        // A failed ASSERT leaves this helper but not the test that called it.
        Box->SetItemIndex(Box->Items()->IndexOf(Text));
        ASSERT_GE(Box->ItemIndex(), 0) << Utf16ToUtf8(Text);
    }

    // Checking a box clicks it, as the user's click does.
    static void Click(TOrvCheckBox* Check, bool Checked) { Check->SetChecked(Checked); }

    static void Screenshot(TOptionsForm& Form, TOrvTabSheet* Page, const std::string& Name)
    {
        // The page stays active afterwards, so a test that cares about the active page must check
        // it before taking a screenshot.
        Form.Pages->SetActivePage(Page);
        ShowAndSaveTestArtifact(Form, Name);
    }

    TOrvDataChangeNotifier FListener{nullptr};
    // One entry per notice: the size counts the notices and the values show what a listener could
    // read at the time.
    std::vector<Integer> FGoalsHeard;
};

// Covers the whole round trip: what a fresh dialog shows, what OK stores, and what a second and
// third dialog load from that.
TEST_F(OptionsFormTest, OkStoresEveryPageAsShownAndListenersHearOnce)
{
    TOptionsForm Form(nullptr);
    Form.Prepare(ZelData);
    EXPECT_EQ(Form.Pages->ActivePage(), Form.GeneralSheet);
    EXPECT_EQ(Form.MonthlyGoalEdit->Text(), u"3000");
    EXPECT_EQ(Form.WeekStartBox->Text(), u"Sunday");
    // A value equal to its default shows as nothing.
    EXPECT_EQ(Form.OrgNameBox->Text(), u"");
    EXPECT_EQ(Form.OrgNameBox->Items()->CommaText(), u"\"Global Mission\"");
    EXPECT_EQ(Form.OrgAbbrevBox->Items()->CommaText(), u"GMI");
    EXPECT_TRUE(Form.AllowInternetCheck->Checked());
    EXPECT_TRUE(Form.GiftAutomationCheck->Checked());
    EXPECT_TRUE(Form.ThankFirstGiftCheck->Enabled());
    EXPECT_EQ(Form.ZipPortionEdit->Text(), u"5");
    Screenshot(Form, Form.GeneralSheet, "OptionsGeneral");
    Screenshot(Form, Form.GiftAutomationSheet, "OptionsGiftAutomation");
    Screenshot(Form, Form.RegionsSheet, "OptionsRegions");
    Screenshot(Form, Form.InternationalSheet, "OptionsInternational");

    // The blanks around the number and around the name below are part of the test: " 4500 " has to
    // be stored as "4500".
    Form.MonthlyGoalEdit->SetText(u" 4500 ");
    Choose(Form.WeekStartBox, u"Monday");
    Form.OrgNameBox->SetText(u"  Global Mission ");
    Form.OrgAbbrevBox->SetText(u"GMI");
    Click(Form.AllowInternetCheck, false);
    Click(Form.OrvZelProCheck, true);
    Click(Form.AppealsCountCheck, true);
    Click(Form.ThankRecontinueCheck, false);
    Form.ThankRecontinueMonthsEdit->SetText(u"5");
    Choose(Form.ThankLongTermPledgeBox, u"Annual");
    // Greyed out, the automation's values stay and are stored as shown.
    Click(Form.GiftAutomationCheck, false);
    EXPECT_FALSE(Form.ThankFirstGiftCheck->Enabled());
    EXPECT_FALSE(Form.ThankLongTermPledgeBox->Enabled());
    Form.ZipPortionEdit->SetText(u"3");
    SetIntBox(Form.DefaultCountryBox, 124);
    SetIntBox(Form.MailingFromCountryBox, 276);
    Screenshot(Form, Form.GiftAutomationSheet, "OptionsGiftAutomationOff");

    Form.OKButton->Click();
    EXPECT_EQ(Form.ModalResult(), mrOk);
    // Choices are stored as numbers, not as their texts. Days count from Sunday as 1, so Monday is
    // "2"; "Annual" becomes "12" months; a checked box is "1" and a cleared one "0".
    const std::pair<TPropertyKind, const char16_t*> Expected[] = {
        {skMonthlySupportGoal, u"4500"}, {skFirstDayOfZelWeek, u"2"},     {skOrgName, u"Global Mission"},
        {skOrgAbbrev, u"GMI"},           {skAppealsCountTowardPledge, u"1"}, {skOrvZel_Pro, u"1"},
        {skGiftAutomation, u"0"},        {skThankRecontinue, u"0"},        {skThankRecontinueMonths, u"5"},
        {skThankLongTermPledgeMonths, u"12"}, {skThankFirstGift, u"1"},    {skRegionZipPortion, u"3"},
        {skDefaultCountryID, u"124"},    {skMailingFromCountryID, u"276"},
    };
    for (const auto& [Kind, Value] : Expected)
        EXPECT_EQ(Stored(Kind), Value) << Kind;
    // A single entry of 4500 proves two things: one notice for the whole set of changes, and a new
    // value already readable when it came.
    EXPECT_EQ(FGoalsHeard, std::vector<Integer>{4500});
    // The registry value and the effect in the running process are separate, so both are checked.
    EXPECT_FALSE(GetRegUseInternet(HKEY_CURRENT_USER, ProgramKey, u"AllowInternet"));
    EXPECT_FALSE(InternetUseAllowed());

    // An emptied box stores the default, and shows empty again.
    TOptionsForm Again(nullptr);
    Again.Prepare(ZelData);
    EXPECT_EQ(Again.OrgNameBox->Text(), u"Global Mission");
    EXPECT_FALSE(Again.AllowInternetCheck->Checked());
    EXPECT_FALSE(Again.ThankFirstGiftCheck->Enabled());
    // Blanks count as empty. The default "Org" is stored, and since a value equal to its default
    // shows as nothing, the third dialog's box is empty.
    Again.OrgAbbrevBox->SetText(u"  ");
    Again.OKButton->Click();
    EXPECT_EQ(Stored(skOrgAbbrev), u"Org");
    TOptionsForm Third(nullptr);
    Third.Prepare(ZelData);
    EXPECT_EQ(Third.OrgAbbrevBox->Text(), u"");
}

TEST_F(OptionsFormTest, ATextThatIsNotAWholeNumberKeepsTheDialogOpenOnItAndStoresNothing)
{
    // Pointers to members let one loop reach the same field and page in a new form for each case.
    struct TCase {
        TOrvEdit* TOptionsForm::*Field;
        TOrvTabSheet* TOptionsForm::*Page;
        const char16_t* Text;
    };
    // A fraction, a word and an empty text, each on a different page.
    const TCase Cases[] = {
        {&TOptionsForm::MonthlyGoalEdit, &TOptionsForm::GeneralSheet, u"3000.50"},
        {&TOptionsForm::ThankRecontinueMonthsEdit, &TOptionsForm::GiftAutomationSheet, u"two"},
        {&TOptionsForm::ZipPortionEdit, &TOptionsForm::RegionsSheet, u""},
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.Text));
        // Prompts gathered by an earlier case would spoil the count of one below.
        FPrompts.clear();
        TOptionsForm Form(nullptr);
        Form.Prepare(ZelData);
        Form.Show();
        // None of the cases has its field on this page, so the page check below passes only if OK
        // switched pages itself.
        Form.Pages->SetActivePage(Form.InternationalSheet);
        Form.OrgNameBox->SetText(u"Typed Name");
        Click(Form.OrvZelProCheck, true);
        (Form.*c.Field)->SetText(c.Text);
        Form.OKButton->Click();
        EXPECT_EQ(Form.ModalResult(), mrNone);
        EXPECT_EQ(Form.Pages->ActivePage(), Form.*c.Page);
        EXPECT_EQ(Form.ActiveControl(), Form.*c.Field);
        ASSERT_EQ(FPrompts.size(), 1u);
        EXPECT_NE(FPrompts[0].find(u"is not a valid integer value"), WideString::npos);
        // The rejected text has to stay as typed, and the two edits made elsewhere must survive as
        // well.
        EXPECT_EQ((Form.*c.Field)->Text(), c.Text);
        EXPECT_EQ(Form.OrgNameBox->Text(), u"Typed Name");
        EXPECT_TRUE(Form.OrvZelProCheck->Checked());
        EXPECT_EQ(Stored(skOrgName), u"Organization");
        EXPECT_EQ(Stored(skOrvZel_Pro), u"0");
        EXPECT_TRUE(FGoalsHeard.empty());
    }
}

// One value too long for the database makes OK throw, and the valid edits made with it must not be
// stored either.
TEST_F(OptionsFormTest, ASettingTheDatabaseRefusesTakesBackTheOnesBeforeIt)
{
    TOptionsForm Form(nullptr);
    Form.Prepare(ZelData);
    Form.MonthlyGoalEdit->SetText(u"4500");
    Choose(Form.WeekStartBox, u"Friday");
    // Longer than a setting's value can be.
    Form.OrgNameBox->SetText(WideString(300, u'N'));
    Form.ZipPortionEdit->SetText(u"3");
    EXPECT_ANY_THROW(Form.OKButton->Click());
    EXPECT_EQ(Form.ModalResult(), mrNone);
    // Must come before the first call of Stored, which resets the cache: this line checks that the
    // cached goal went back to 3000 too.
    EXPECT_EQ(Settings()->GetIntProp(skMonthlySupportGoal), 3000) << "no stale value is read";
    for (const auto& [Kind, Value] : {std::pair{skMonthlySupportGoal, u"3000"}, std::pair{skFirstDayOfZelWeek, u"1"},
                                      std::pair{skRegionZipPortion, u"5"}})
        EXPECT_EQ(Stored(Kind), Value) << Kind;
    // A listener that hears of it reads the values as they were.
    for (Integer Goal : FGoalsHeard)
        EXPECT_EQ(Goal, 3000);
    EXPECT_TRUE(InternetUseAllowed());

    // Mended, the same OK stores them all.
    Form.OrgNameBox->SetText(u"Global Mission");
    // Only the name was typed again. The goal, the Friday (stored as 6) and the zip portion come
    // from the edits the dialog kept after the failure.
    Form.OKButton->Click();
    EXPECT_EQ(Form.ModalResult(), mrOk);
    EXPECT_EQ(Stored(skMonthlySupportGoal), u"4500");
    EXPECT_EQ(Stored(skFirstDayOfZelWeek), u"6");
    EXPECT_EQ(Stored(skRegionZipPortion), u"3");
}

TEST_F(OptionsFormTest, OnlyTheSettingsThatCallForItRecomputeTheContacts)
{
    // Figures written past the rules, so that a recomputation shows.
    AddContact(20, u", FileAs, MailingCountry, LifetimeTotal", u", 'Stale, Sam', 'stale', 999");
    AddGift(70, 20, u"3/1/2024", u"100");
    // Reads the column by SQL, straight from the contact's row.
    const auto Column = [](const WideString& Name) {
        Variant value;
        GetSqlResult(ZelData->ZelConnection, u"SELECT " + Name + u" FROM Contact WHERE ContactID = 20", value);
        return VarToWideStr(value);
    };
    struct TCase {
        const char* Change;
        std::function<void(TOptionsForm&)> Edit;
        bool CalculatedFields;
        bool GiftFigures;
    };
    // The two flags say which figures OK should recompute: the mailing country, or the gift
    // totals.
    const TCase Cases[] = {
        {"default country", [](TOptionsForm& Form) { SetIntBox(Form.DefaultCountryBox, 124); }, false, false},
        {"mailing-from country", [](TOptionsForm& Form) { SetIntBox(Form.MailingFromCountryBox, 276); }, true,
         false},
        {"appeals", [](TOptionsForm& Form) { Form.AppealsCountCheck->SetChecked(true); }, false, true},
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Change);
        // Puts the wrong figures back for each case, so that a recomputation in one cannot hide
        // its absence in the next. The settings do carry over: the appeals case loads 276 as its
        // mailing-from country and still must not touch MailingCountry, as that setting did not
        // change.
        ExecuteRaw(u"UPDATE Contact SET MailingCountry = 'stale', LifetimeTotal = 999 WHERE ContactID = 20");
        TOptionsForm Form(nullptr);
        Form.Prepare(ZelData);
        c.Edit(Form);
        Form.OKButton->Click();
        EXPECT_EQ(Column(u"MailingCountry") != u"stale", c.CalculatedFields);
        // The contact's one gift is 100, so a recomputed total is 100 and an untouched one stays
        // 999.
        EXPECT_EQ(Column(u"LifetimeTotal"), c.GiftFigures ? u"100" : u"999");
    }
}

TEST_F(OptionsFormTest, TheCountryEditorOpensFromTheInternationalPageAndTheChoicesStay)
{
    TOptionsForm Form(nullptr);
    Form.Prepare(ZelData);
    SetIntBox(Form.DefaultCountryBox, 124);
    SetIntBox(Form.MailingFromCountryBox, 276);
    bool Opened = false;
    // Set up before the click, since the editor is expected to have opened by the time Click
    // returns.
    WhenOpen<TOrvKivEditCountryInfoForm>([&](TOrvKivEditCountryInfoForm*) { Opened = true; });
    Form.EditCountryInfoButton->Click();
    EXPECT_TRUE(Opened);
    // OK was not clicked, so neither choice is in the database; they can only have survived in the
    // boxes.
    EXPECT_EQ(GetIntBox(Form.DefaultCountryBox), 124);
    EXPECT_EQ(GetIntBox(Form.MailingFromCountryBox), 276);
}

TEST_F(OptionsFormTest, TheOptionsCommandNeedsADatabase)
{
    OpenMainWindow();
    // The cast gives null both when no component has this name and when it is of another class;
    // the assertion stops the test before the pointer is used.
    auto* Action = dynamic_cast<TOrvAction*>(FMain->FindComponent(u"ToolsOptionsAction"));
    ASSERT_NE(Action, nullptr);
    // The enabled state is brought up to date by this call, so it is repeated after the connection
    // closes.
    FMain->UpdateActions();
    EXPECT_TRUE(Action->Enabled());
    WhenOpen<TOptionsForm>([](TOptionsForm* Form) {
        EXPECT_EQ(Form->Caption(), u"Options");
        Form->MonthlyGoalEdit->SetText(u"2500");
        Form->OKButton->Click();
    });
    Action->Execute();
    // Read before the connection is closed, because the setting is fetched through it.
    EXPECT_EQ(Stored(skMonthlySupportGoal), u"2500");
    ZelData->ZelConnection->Close();
    FMain->UpdateActions();
    EXPECT_FALSE(Action->Enabled());
}

} // namespace
