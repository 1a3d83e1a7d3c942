/*
 * Checks the shipped country list byte for byte where it matters: its size, its shape, chosen
 * texts, and that the format engine accepts each format in it. The fixture fetches the raw bytes,
 * decodes them from code page 1252 and splits them into records, which the tests then search by
 * country code. Raw bytes and decoded records are both kept, because size and encoding can only be
 * checked on the former.
 */
#include "OrvKivCountryList.h"

#include "OrvKivFormatLang.h"
#include "OrvSystem.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using TRecord = std::vector<WideString>;

// Splits a comma-separated text into records: quoted fields may hold commas
// and line breaks, a doubled quote standing for one; records end with CR LF.
std::vector<TRecord> ReadRecords(WideStringView Text)
{
    // Record and field collect the text in progress, and quoted tells whether commas and line
    // breaks are data or separators. The separators are recognised only outside quotes.
    std::vector<TRecord> records;
    TRecord record;
    WideString field;
    bool quoted = false;
    for (size_t i = 0; i < Text.size(); ++i) {
        WideChar c = Text[i];
        if (quoted) {
            // The doubled quote is tested before the closing one, since both begin alike. From
            // "a""b" the field becomes a"b: the first quote of the pair is skipped by ++i and the
            // second is added.
            if (c == u'"' && i + 1 < Text.size() && Text[i + 1] == u'"')
                field += Text[++i];
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            record.push_back(std::move(field));
            field.clear();
        } else if (c == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n') {
            // Steps over the LF of the pair. Outside quotes, a CR or LF standing alone is kept as
            // ordinary text.
            ++i;
            record.push_back(std::move(field));
            // A moved-from string has no promised content, so it is cleared before it is used
            // again; the same goes for the record below.
            field.clear();
            records.push_back(std::move(record));
            record.clear();
        } else {
            field += c;
        }
    }
    // Anything left over means the text stopped in the middle of a record, which would otherwise
    // be dropped unnoticed.
    EXPECT_TRUE(field.empty() && record.empty()) << "the last record must end with CR LF";
    return records;
}

// The order is that of the header line, and ColumnCount comes out as 11, the number of fields each
// record must have.
enum TColumn { colCountryID, colDescription, colAltName, colCode, colAlpha2, colAOA, colPhoneCountryCode, colAndWord,
    colGreetingFormat, colFullNameFormat, colAddressFormat, ColumnCount };

class ShippedCountryList : public testing::Test {
protected:
    void SetUp() override
    {
        std::optional<std::string_view> bytes = FindShippedCountryList();
        // A fatal check, because the next line dereferences the optional.
        ASSERT_TRUE(bytes.has_value()) << "the program must carry the country list";
        // Only a view is stored; the bytes stay in the program's resources.
        FBytes = *bytes;
        FRecords = ReadRecords(StringToWideStringEx(FBytes, 1252));
        ASSERT_FALSE(FRecords.empty());
    }

    // The size is tested before the code column is indexed, so a malformed record is passed over.
    // A code that is not found throws, which fails the calling test instead of handing it a wrong
    // row.
    const TRecord& Country(WideStringView Code) const
    {
        for (const TRecord& record : FRecords)
            if (record.size() == ColumnCount && record[colCode] == Code)
                return record;
        throw std::runtime_error("no such country");
    }

    std::string_view FBytes;
    std::vector<TRecord> FRecords;
};

} // namespace

TEST_F(ShippedCountryList, ShapeAndSize)
{
    EXPECT_EQ(FBytes.size(), 239454u);
    // One header line and 239 countries.
    ASSERT_EQ(FRecords.size(), 1u + 239u);
    EXPECT_EQ(FRecords[0],
        (TRecord{u"CountryID", u"Description", u"AltName", u"Code", u"ISO3166Alpha2Code", u"AOA", u"PhoneCountryCode",
            u"AndWord", u"GreetingFormat", u"FullNameFormat", u"AddressFormat"}));
    int previousID = 0;
    for (size_t i = 1; i < FRecords.size(); ++i) {
        const TRecord& record = FRecords[i];
        ASSERT_EQ(record.size(), size_t(ColumnCount)) << "row " << i;
        int id = std::stoi(Utf16ToUtf8(record[colCountryID]));
        // Starting from 0 and comparing strictly means that IDs must be positive and that a
        // duplicate fails as well as a wrong order.
        EXPECT_GT(id, previousID) << "rows ascend by CountryID";
        previousID = id;
        EXPECT_FALSE(record[colPhoneCountryCode].empty());
    }
    // One byte above 127: the e with acute accent of Réunion.
    size_t highBytes = 0;
    // The cast matters where char is signed: there the byte for é would be negative and never
    // count as above 127.
    for (char c : FBytes)
        highBytes += static_cast<unsigned char>(c) > 127;
    EXPECT_EQ(highBytes, 1u);
    const TRecord& reunion = Country(u"REU");
    EXPECT_EQ(reunion[colCountryID], u"638");
    EXPECT_EQ(reunion[colDescription], u"Réunion");
}

TEST_F(ShippedCountryList, RowsAsShipped)
{
    const TRecord& micronesia = Country(u"FSM");
    // The comma inside the name shows that the quoted field was not split.
    EXPECT_EQ(micronesia[colDescription], u"Micronesia, Federated States of");
    const TRecord& usa = Country(u"USA");
    EXPECT_EQ(usa[colCountryID], u"840");
    EXPECT_EQ(usa[colAltName], u"USA (United States)");
    EXPECT_EQ(usa[colAlpha2], u"US");
    EXPECT_EQ(usa[colPhoneCountryCode], u"1");
    EXPECT_EQ(Country(u"ESP")[colAndWord], u"y");
    // The quirks that custom-format detection compares against, kept as shipped.
    EXPECT_NE(usa[colAddressFormat].find(u"+ COUNTRY;"), WideString::npos);
    EXPECT_NE(Country(u"NOR")[colAddressFormat].find(u"[ Default ]\r\n FullName + "), WideString::npos);
    EXPECT_NE(Country(u"NOR")[colAddressFormat].find(u"'  ' + CITY + CRLF"), WideString::npos);
    // The text ends in a letter, so no line break or semicolon follows it.
    EXPECT_EQ(Country(u"JPN")[colFullNameFormat].back(), u'e');
    EXPECT_EQ(Country(u"CHE")[colAddressFormat].substr(0, 19), u"[ WithStateProvince");
}

TEST_F(ShippedCountryList, EveryFormatPassesItsTestAndTheUsFormatsGiveTheWorkedExamples)
{
    // Row 0 is the header and holds no formats. The trace adds the country's name to a failure
    // message.
    for (size_t i = 1; i < FRecords.size(); ++i) {
        const TRecord& record = FRecords[i];
        SCOPED_TRACE(Utf16ToUtf8(record[colDescription]));
        EXPECT_NO_THROW(TestFormat(false, record[colGreetingFormat], u"Greeting"));
        EXPECT_NO_THROW(TestFormat(false, record[colFullNameFormat], u"Full Name"));
        EXPECT_NO_THROW(TestFormat(true, record[colAddressFormat], u"Address"));
    }

    const TRecord& usa = Country(u"USA");
    TOrvStringList fields;
    fields.Add(u"FullName=A C");
    fields.Add(u"StreetAddress=");
    fields.Add(u"City=Town");
    fields.Add(u"StateProvince=IL");
    fields.Add(u"PostalCode=62701");
    fields.Add(u"Country=");
    // The empty street leaves no blank line and the empty country adds nothing at the end, while
    // the two spaces before the postal code are kept.
    EXPECT_EQ(CalculateValue(fields, usa[colAddressFormat], usa[colAndWord]), u"A C\r\nTown, IL  62701");

    TOrvStringList names;
    GetTestNameFields(names);
    // The three sections of the format come out one after another, each under its name. The word
    // passed as the third argument joins the spouses.
    EXPECT_EQ(TestFormatDef(names, usa[colFullNameFormat], u"and"),
        u"[ Different_Last_Name ]\r\n"
        u"Title GivenName MiddleName FamilyName Suffix and SpouseTitle SpouseGivenName SpouseMiddleName SpouseFamilyName"
        u"\r\n\r\n"
        u"[ Missing_Spouse_Title ]\r\n"
        u"GivenName MiddleName and SpouseGivenName SpouseMiddleName FamilyName\r\n\r\n"
        u"[ Default ]\r\n"
        u"Title and SpouseTitle GivenName MiddleName FamilyName Suffix");
}
