/*
 * Runs the picture window against test data: two pictures are appended, the form is built from
 * them, and an edited caption is read back from the database.
 */
#include "OrvPictureForm.h"

#include "DBFields.h"
#include "OrvPictureTable.h"
#include "OrvStdCtrls.h"
#include "ReportWindowTestSupport.h"
#include "OrvClasses.h"

#include <gtest/gtest.h>

namespace {

TEST_F(ReportWindowTest, EveryPictureShowsWithItsContactAndItsCaptionIsEditedInPlace)
{
    OpenData();
    TOrvPictureTable* Pictures = ZelData->Picture;
    // Both contacts must exist in the opened data, or the form's inner join would drop their
    // pictures.
    for (const Integer Contact : {10, 11}) {
        TOrvMemoryStream Image;
        Image.LoadFromFile(u"../testdata/pictures/orange-5x3.jpg");
        Image.SetPosition(0);
        Pictures->Append();
        Pictures->FieldByName(u"ContactID")->SetAsInteger(Contact);
        Pictures->SetQCaption(u"Summer " + IntToStr(Contact));
        Pictures->SetQFormat(u"jpg");
        static_cast<TBlobField*>(Pictures->FieldByName(u"Img"))->LoadFromStream(&Image);
        Pictures->Post();
    }
    // The query runs in this constructor, so the pictures have to be posted before it.
    TOrvPictureForm Form(nullptr);
    ShowAndSaveTestArtifact(Form, "OrvPictureForm");
    ASSERT_EQ(Form.PictureCount(), 2);
    EXPECT_EQ(Form.CaptionEdit(0)->Text(), u"Summer 10");

    Form.CaptionEdit(1)->SetText(u"At the lake");
    // Called directly in place of the focus change that fires OnExit.
    Form.CaptionEditExit(Form.CaptionEdit(1));
    Variant Caption;
    GetSqlResult(ZelData->ZelConnection, u"SELECT Caption FROM Picture WHERE ContactID = 11", Caption);
    EXPECT_EQ(VarToWideStr(Caption), u"At the lake");
}

} // namespace
