/*
 * Checks two pure functions with tables of cases: the one that keeps a tool window within reach of
 * its owner, and the one that builds the last line of an organization's address.
 */
#include "OrvToolWindowFrm.h"

#include "OrvContactOrgAddressEdit.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

// The limits follow from the sizes: Left goes from 32 - 200 = -168 to 800 - 32 = 768, and Top from
// 0 to 600 - 32 = 568.
TEST(OrvToolWindowFrm, KeepsAtLeast32PixelsInsideTheOwnerAndTheTitleBelowItsTop)
{
    // A 200 x 100 window in an owner client area of 800 x 600.
    const struct {
        int Left, Top;
        TPoint Expected;
        const char* Why;
    } Cases[] = {
        {100, 100, {100, 100}, "inside: stays"},
        {790, 100, {768, 100}, "10 pixels inside on the right: back to 32"},
        {100, 590, {100, 568}, "10 pixels inside at the bottom: back to 32"},
        {-190, 100, {-168, 100}, "10 pixels inside on the left: back to 32"},
        {100, -40, {100, 0}, "dragged above the top edge: top 0"},
        {900, 700, {768, 568}, "beyond the bottom right corner"},
        {-500, -500, {-168, 0}, "beyond the top left corner"},
        {768, 568, {768, 568}, "exactly 32 inside: stays"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(KeepToolWindowInView(Case.Left, Case.Top, 200, 800, 600), Case.Expected) << Case.Why;
}

// The comma appears between city and state when both are there, and two spaces precede the postal
// code. A postal code alone gives an empty line.
TEST(OrvContactOrgAddressEdit, TheSecondLineJoinsCityStateAndPostalCode)
{
    const struct {
        const char16_t *City, *State, *Postal, *Line;
    } Cases[] = {
        {u"Denver", u"CO", u"80202", u"Denver, CO  80202"},
        {u"Denver", u"", u"80202", u"Denver  80202"},
        {u"", u"CO", u"80202", u"CO  80202"},
        {u"Denver", u"CO", u"", u"Denver, CO"},
        {u"", u"", u"80202", u""},
        {u"", u"", u"", u""},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(OrgCityStatePostalLine(Case.City, Case.State, Case.Postal), Case.Line) << Utf16ToUtf8(Case.Line);
}
