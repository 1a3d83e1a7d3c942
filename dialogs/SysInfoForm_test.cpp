/*
 * Checks that the copy button puts the memo's entire text on the clipboard and leaves the memo
 * with nothing selected.
 */
#include "SysInfoForm.h"

#include "Clipbrd.h"
#include "OrvStdCtrls.h"
#include "ReportWindowTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST_F(ReportWindowTest, SystemInfoCopiesAllOfItsText)
{
    OpenData();
    TSysInfoForm Form(nullptr);
    ShowAndSaveTestArtifact(Form, "SysInfoForm");
    ASSERT_GT(Form.InfoMemo->Lines()->GetCount(), 3);
    Form.CopyBtnClick(nullptr);
    // The clipboard ends lines as the desktop does.
    const auto WithoutCR = [](WideString Text) {
        // Removed from both sides, so the comparison ignores the line-ending style but still
        // catches missing or changed text.
        std::erase(Text, u'\r');
        return Text;
    };
    EXPECT_EQ(WithoutCR(Clipboard()->AsText()), WithoutCR(Form.InfoMemo->Text()));
    EXPECT_EQ(Form.InfoMemo->SelLength(), 0);
    EXPECT_EQ(Form.InfoMemo->SelStart(), 0);
}

} // namespace
