#include "Tapi.h"

#include "StandInOpener.h"

#include <gtest/gtest.h>

TEST(Tapi, NumberGoesToTheDesktopAsTelAddress)
{
    TStandInOpener Desktop;
    Desktop.SetDefaultProgram("dialer.desktop");
    EXPECT_TRUE(TelephonyAvailable());
    EXPECT_EQ(tapiRequestMakeCallW(u"+1 555-0100 #2", u"OrvZel", u"Ann", u""), 0);
    // Blanks are dropped and "#" becomes "%23", so "0100 #2" ends as "0100%232".
    EXPECT_EQ(Desktop.Next(), "tel:+1555-0100%232");
}

TEST(Tapi, RefusedNumbersAndMissingHandler)
{
    TStandInOpener Desktop;
    Desktop.SetDefaultProgram("dialer.desktop");
    // An empty text is treated like a null pointer, not like a bad number.
    EXPECT_EQ(tapiRequestMakeCallW(u"", u"", u"", u""), TAPIERR_INVALPOINTER);
    EXPECT_EQ(tapiRequestMakeCallW(u"555;rm -rf", u"", u"", u""), TAPIERR_INVALDESTADDRESS);
    EXPECT_EQ(tapiRequestMakeCallW(u"--help", u"", u"", u""), TAPIERR_INVALDESTADDRESS);
    Desktop.SetDefaultProgram("");
    EXPECT_FALSE(TelephonyAvailable());
    EXPECT_EQ(tapiRequestMakeCallW(u"555-0100", u"", u"", u""), TAPIERR_NOREQUESTRECIPIENT);
}
