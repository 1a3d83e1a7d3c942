/*
 * Exercises the country format form without a user: Prepare opens it for a name or an address
 * format, then the tests set texts in its controls and read the outcome straight back. No test
 * calls Evaluate itself, so the assertions hold only while the change events of the edits and of
 * the format memo reach it. A name's value is read from ResultEdit and an address's from
 * ResultMemo.
 */
#include "OrvKivEditCountryFormatForm.h"

#include "FormTestSupport.h"
#include "Forms.h"
#include "OrvClasses.h"
#include "UnicodeText.h"
#include "WidgetSet.h"

#include <gtest/gtest.h>

namespace {


TEST(OrvKivEditCountryFormat, NameFormatIsTestedLiveWithTheAndWord)
{
    TOrvKivEditCountryFormatForm Form(nullptr);
    Form.Prepare(u"Edit Full Name Format", kfkName, u"und", u"[ Default ]\r\nGivenName + ' ' + FamilyName;");
    EXPECT_EQ(Form.Caption(), u"Edit Full Name Format");
    EXPECT_TRUE(Form.NameGivenNameEdit->Visible());
    EXPECT_FALSE(Form.AddressCityEdit->Visible());
    // Prepare gives a test field its own name as sample value, so the untouched format yields the
    // literal words GivenName and FamilyName.
    EXPECT_EQ(Form.ResultEdit->Text(), u"GivenName FamilyName");

    Form.NameGivenNameEdit->SetText(u"Anna");
    EXPECT_EQ(Form.ResultEdit->Text(), u"Anna FamilyName") << "a test field's change re-evaluates";

    // The missing + between the two fields makes the format fail, and the message must then
    // replace the value as well as the report.
    Form.FormatMemo->Lines()->SetText(u"[ Default ]\r\nGivenName FamilyName;");
    EXPECT_EQ(Form.ResultEdit->Text(), u"Expression was not complete.");
    EXPECT_NE(Form.ReportMemo->Lines()->Text().find(u"Expression was not complete."), WideString::npos);
    ShowAndSaveTestArtifact(Form, "EditCountryFormatName");
}

TEST(OrvKivEditCountryFormat, AddressFormatShowsItsFieldsAndSeveralLines)
{
    TOrvKivEditCountryFormatForm Form(nullptr);
    Form.Prepare(u"Edit Address Format", kfkAddress, u"and",
                 u"[ Default ]\r\nFullName + CRLF + City + ' ' + PostalCode;");
    EXPECT_FALSE(Form.NameGivenNameEdit->Visible());
    EXPECT_TRUE(Form.ResultMemo->Visible());
    Form.AddressCityEdit->SetText(u"Zürich");
    // PostalCode was not edited and still shows its name, so the second line reads "Zürich
    // PostalCode" after the CRLF.
    EXPECT_NE(Form.ResultMemo->Lines()->Text().find(u"Zürich PostalCode"), WideString::npos)
        << Utf16ToUtf8(Form.ResultMemo->Lines()->Text());
    EXPECT_NE(Form.ReportMemo->Lines()->Text().find(u"[ Default ]"), WideString::npos);
    ShowAndSaveTestArtifact(Form, "EditCountryFormatAddress");
}

} // namespace
