/*
 * Runs the country editor against a seeded in-memory table, with the same hooks that
 * EditCountryInfo installs. The fixture prepares the form but never shows it modally; the tests
 * call its handlers directly and check both the controls and the table's state. Message boxes are
 * answered by a scripted handler, so that no test waits for a user.
 */
#include "OrvKivEditCountryInfoForm.h"

#include "FormTestSupport.h"
#include "Forms.h"
#include "OrvKivCountryLookup.h"
#include "OrvKivNewCountryForm.h"
#include "OrvKivTestSupport.h"
#include "OrvSysUtils.h"
#include "UnicodeText.h"
#include "WidgetSet.h"
#include "WinUser.h"

#include <gtest/gtest.h>

namespace {


// Answers every message box with Answer and keeps its text.
struct TScriptedAnswers {
    int Answer;
    std::vector<WideString> Asked;
    // The handler in force before this one. Scopes can therefore nest, provided that they end in
    // reverse order.
    TPromptHandler Former;
    explicit TScriptedAnswers(int AAnswer) : Answer(AAnswer)
    {
        // The lambda holds this object's address, so the destructor must put the former handler
        // back before the object is gone.
        Former = SetPromptHandler([this](const TPromptRequest& Request) {
            Asked.push_back(Request.Text);
            return TPromptAnswer(Answer);
        });
    }
    ~TScriptedAnswers() { SetPromptHandler(Former); }
};

// Members are destroyed in reverse order, so the form goes before the helper, the database and the
// table it refers to. The destructor body still detaches the form first, because the hooks are
// removed while the form exists.
class CountryEditor : public testing::Test {
protected:
    CountryEditor()
    {
        Countries.OpenSeeded();
        Helper.Install(&Countries);
        Form.Prepare(&Countries, &Database);
    }
    ~CountryEditor() override
    {
        Form.Detach();
        Helper.Uninstall();
    }
    WideString Stored(const char16_t* Field) { return Countries.FieldByName(Field)->AsString(); }

    TMemCountryTable Countries;
    TRecordingKivDatabase Database{&Countries};
    TCountryInfoExHelper Helper{nullptr};
    TOrvKivEditCountryInfoForm Form{nullptr};
};

TEST_F(CountryEditor, OpensOnTheDefaultCountryWithShippedCountriesLocked)
{
    EXPECT_EQ(Countries.FieldByName(u"CountryID")->AsInteger(), 840);
    ASSERT_GE(Form.CountryList->ItemIndex(), 0);
    EXPECT_EQ(CountryIDOfItem(Form.CountryList->Items(), Form.CountryList->ItemIndex()), 840);
    EXPECT_FALSE(Form.DeleteButton->Enabled()) << "a shipped country cannot be deleted";
    for (int Format = 0; Format < 3; ++Format)
        EXPECT_FALSE(Form.CanRestoreDefault(Format)) << "the format equals the shipped one";
    ShowAndSaveTestArtifact(Form, "CountryEditor");
}

// Changes one format and posts it, so just that format's restore button may light up; the greeting
// still equals the shipped text.
TEST_F(CountryEditor, RestoreDefaultBringsBackTheShippedFormat)
{
    const WideString Shipped = Stored(u"FullNameFormat");
    Countries.Edit();
    Countries.FieldByName(u"FullNameFormat")->SetAsString(u"[ Default ]\r\nFamilyName;");
    Countries.Post();
    EXPECT_TRUE(Form.FullNameRestoreButton->Enabled());
    EXPECT_FALSE(Form.GreetingRestoreButton->Enabled());
    Form.RestoreDefault(1);
    // Restoring leaves the row in edit state, hence the explicit post below.
    EXPECT_EQ(Countries.State(), dsEdit);
    EXPECT_EQ(Stored(u"FullNameFormat"), Shipped);
    Countries.Post();
    EXPECT_FALSE(Form.FullNameRestoreButton->Enabled());
}

// The formula lacks the + between its fields, and the installed hooks refuse it at post. The row
// must remain in edit state, so that the user can correct the text instead of losing it.
TEST_F(CountryEditor, ABrokenFormatIsRefusedAtPostAndTheEditKept)
{
    Countries.Edit();
    Countries.FieldByName(u"GreetingFormat")->SetAsString(u"[ Default ]\r\nGivenName FamilyName;");
    try {
        Countries.Post();
        FAIL() << "the post went through";
    } catch (const Exception& E) {
        // rfind with position 0 can match at the start only, so this tests the prefix and leaves
        // the rest of the message open.
        EXPECT_EQ(E.Message().rfind(u"Format is not in proper form: Greeting", 0), 0u) << Utf16ToUtf8(E.Message());
    }
    EXPECT_EQ(Countries.State(), dsEdit);
    Countries.Cancel();
}

TEST_F(CountryEditor, ClosingWhileEditingAsksToSave)
{
    Countries.Edit();
    Countries.FieldByName(u"Description")->SetAsString(u"USA");
    {
        // The block restores the former prompt handler before the second script is installed.
        TScriptedAnswers Cancel(IDCANCEL);
        bool CanClose = true;
        Form.FormCloseQuery(&Form, CanClose);
        EXPECT_FALSE(CanClose);
        EXPECT_EQ(Cancel.Asked, std::vector<WideString>{u"Do you want to save changes?"});
        EXPECT_EQ(Countries.State(), dsEdit);
    }
    TScriptedAnswers No(IDNO);
    bool CanClose = true;
    Form.FormCloseQuery(&Form, CanClose);
    EXPECT_TRUE(CanClose);
    EXPECT_EQ(Countries.State(), dsBrowse);
    // Answering No cancels the edit, so the seeded description is back in place of "USA".
    EXPECT_EQ(Stored(u"Description"), u"United States of America");
}

// Follows one country from the refused entries through a successful append to its deletion. The
// steps depend on each other: the formats are compared with those of country 840, which is current
// until 9001 is located.
TEST_F(CountryEditor, ANewCountryTakesTheCurrentFormatsAndOnlyItCanBeDeleted)
{
    TOrvKivNewCountryForm New(nullptr);
    New.Prepare(&Countries, Form.CountryList->Items());
    EXPECT_EQ(New.IDEdit->Text(), u"841");
    EXPECT_EQ(New.BasedOnLabel->Caption(), u"Formats based on: United States of America");
    ShowAndSaveTestArtifact(New, "NewCountry");

    New.IDEdit->SetText(u"840");
    try {
        New.AddCountry();
        FAIL() << "a taken ID was accepted";
    } catch (const EOrvUserError& E) {
        EXPECT_EQ(E.Message().rfind(u"Country ID (840) is already used by ", 0), 0u) << Utf16ToUtf8(E.Message());
    }
    // "x1" is not a number, so the conversion throws. The table has to be back in browse state
    // afterwards, or the next attempt would start on a half-filled row.
    New.IDEdit->SetText(u"x1");
    EXPECT_THROW(New.AddCountry(), EConvertError);
    EXPECT_EQ(Countries.State(), dsBrowse) << "a failed append is cancelled";

    const WideString UsGreeting = Stored(u"GreetingFormat");
    New.IDEdit->SetText(u"9001");
    New.CodeEdit->SetText(u"atl");
    New.NameEdit->SetText(u"Atlantis");
    EXPECT_EQ(New.AddCountry(), 9001);
    LocateCountryInfo(&Countries, 9001);
    // The code was typed as "atl" and is stored in capitals.
    EXPECT_EQ(Stored(u"Code"), u"ATL");
    EXPECT_EQ(Stored(u"GreetingFormat"), UsGreeting);
    EXPECT_TRUE(Countries.FieldByName(u"Custom")->AsBoolean());
    EXPECT_TRUE(Countries.FieldByName(u"FormatApplied")->AsBoolean());

    Form.FillCountryList();
    EXPECT_TRUE(Form.DeleteButton->Enabled());
    for (int Format = 0; Format < 3; ++Format)
        EXPECT_FALSE(Form.CanRestoreDefault(Format)) << "no shipped format for a country of the user's own";
    {
        TScriptedAnswers No(IDNO);
        // Any answer but Yes must leave the row in place; the same call with Yes removes it below.
        Form.DeleteButtonClick(nullptr);
        EXPECT_EQ(Stored(u"CountryID"), u"9001");
    }
    TScriptedAnswers Yes(IDYES);
    Form.DeleteButtonClick(nullptr);
    EXPECT_EQ(Yes.Asked, std::vector<WideString>{u"Are you sure you want to delete?"});
    EXPECT_FALSE(Countries.Locate(u"CountryID", Variant(9001), 0));
}

} // namespace
