#include "ExportCurrentGroupForm.h"

#include "AppealTrackForm.h"

#include <gtest/gtest.h>

TEST(ExportCurrentGroup, ChosenFieldsAreJoinedWithACommaAndABlank)
{
    EXPECT_EQ(JoinExportFieldNames({u"FileAs", u"Phone", u"Email"}), u"FileAs, Phone, Email");
    EXPECT_EQ(JoinExportFieldNames({}), u"");
}

TEST(AppealTrack, AnApostropheInTheDescriptionStaysInsideTheQuotes)
{
    EXPECT_EQ(AppealFilter(u"Sam's 2008 letter"), u"AppealDescription = 'Sam''s 2008 letter'");
}
