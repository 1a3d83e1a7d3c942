/*
 * Checks the verified copy against real files in a temporary folder: plain replacement, cancels,
 * sources that change size and targets edited since the scan. The fixture writes a source of
 * several blocks and a short old target, and its Copy aims the one at the other. A progress object
 * that acts after the first block lets a test disturb a running copy at a known point, without a
 * second thread. After a failure the tests look at the target's text and at the number of files in
 * the folder. The last test drives the progress dialog.
 */
#include "VerifiedCopy.h"

#include "OrvSysUtils.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::string Read(const std::string& Path)
{
    std::ifstream File(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(File), {}};
}

// Runs an action after the first block has been written.
class TAfterFirstBlock : public TCopyProgress {
public:
    explicit TAfterFirstBlock(std::function<void()> Action) : FAction(std::move(Action)) {}
    // HasShow stays false here, so the copy handles messages at every block and Blocks counts
    // blocks. The action runs at the first call only, otherwise a growing source would be extended
    // again at each block.
    void ProcessMessages() override
    {
        if (++Blocks == 1)
            FAction();
    }
    // Stays false until a block has been handled, so that a cancel falls inside the copy and not
    // before it.
    bool Cancelled() override { return Cancel && Blocks >= 1; }
    void SetPosition(int Percent) override { Position = Percent; }
    int Blocks = 0;
    // -1 lies outside 0..100 and so tells "never set" from a bar at 0.
    int Position = -1;
    bool Cancel = false;

private:
    std::function<void()> FAction;
};

struct VerifiedCopy : ::testing::Test {
    VerifiedCopy()
    {
        // 3 * 262144 + 17 = 786449 bytes: three full blocks and a last one of 17, so the copy must
        // also handle a partial block. The stream is a temporary, closed at the end of the
        // statement, so the file is complete before a test opens it.
        std::ofstream(Temp.File("source"), std::ios::binary) << std::string(3 * CopyBlockSize + 17, 's');
        std::ofstream(Temp.File("target"), std::ios::binary) << "old target";
    }
    void Copy(TCopyProgress* Progress, const TCopyTargetState* Expected = nullptr)
    {
        CopyFileWithProgressBarEx(Temp.WideFile("source"), Temp.WideFile("target"), false, Progress, Expected);
    }
    // Only the two files: no temporary file is left behind.
    size_t Entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(Temp.Path()), {})); }
    TTempFolder Temp;
};

TEST_F(VerifiedCopy, ReplacesTheTargetWithTheSourcesTimeAndBarAt100)
{
    TAfterFirstBlock Progress([] {});
    Copy(&Progress);
    EXPECT_EQ(Read(Temp.File("target")), Read(Temp.File("source")));
    // File times carry to a tenth of a microsecond.
    EXPECT_LT(abs(fs::last_write_time(Temp.File("target")) - fs::last_write_time(Temp.File("source"))),
              std::chrono::nanoseconds(100));
    EXPECT_EQ(Progress.Position, 100);
    EXPECT_EQ(Entries(), 2u);

    // An empty source has no block to copy, yet must still produce a target.
    std::ofstream(Temp.File("empty"), std::ios::binary);
    CopyFileWithProgressBarEx(Temp.WideFile("empty"), Temp.WideFile("empty copy"), false, &Progress);
    EXPECT_EQ(fs::file_size(Temp.File("empty copy")), 0u);
    // The target exists and FailIfExists is true, so the copy must refuse even without an
    // expectation or a progress object.
    EXPECT_THROW(CopyFileWithProgressBarEx(Temp.WideFile("empty"), Temp.WideFile("target"), true, nullptr),
                 EDestExists);
    EXPECT_THROW(CopyFileWithProgressBarEx(Temp.WideFile("none"), Temp.WideFile("x"), false, nullptr),
                 EOrvGeneralError);
}

TEST_F(VerifiedCopy, ACancelHalfWayLeavesTheOldTargetWhole)
{
    TAfterFirstBlock Progress([] {});
    Progress.Cancel = true;
    EXPECT_THROW(Copy(&Progress), EAbort);
    EXPECT_EQ(Read(Temp.File("target")), "old target");
    EXPECT_EQ(Entries(), 2u);
    // A new file cancelled half way leaves no trace of itself either.
    const TCopyTargetState Absent;
    TAfterFirstBlock Again([] {});
    Again.Cancel = true;
    EXPECT_THROW(CopyFileWithProgressBarEx(Temp.WideFile("source"), Temp.WideFile("new"), false, &Again, &Absent), EAbort);
    EXPECT_EQ(Entries(), 2u);
}

TEST_F(VerifiedCopy, ASourceThatGrowsOrShrinksEndsTheCopyWithAnError)
{
    const std::string Source = Temp.File("source");
    // Run after the first block: the source grows by four blocks, shrinks to 10 bytes, which is
    // less than was already copied, or shrinks to 262149 bytes, which leaves 5 bytes beyond the
    // first block.
    const std::function<void()> Changes[] = {
        [&] { std::ofstream(Source, std::ios::binary | std::ios::app) << std::string(CopyBlockSize * 4, 'g'); },
        [&] { fs::resize_file(Source, 10); },
        [&] { fs::resize_file(Source, CopyBlockSize + 5); },
    };
    for (const auto& Change : Changes) {
        // The change before left the source at another size, so each round starts from the full
        // 786449 bytes again.
        std::ofstream(Source, std::ios::binary | std::ios::trunc) << std::string(3 * CopyBlockSize + 17, 's');
        TAfterFirstBlock Progress(Change);
        EXPECT_THROW(Copy(&Progress), Exception);
        EXPECT_EQ(Read(Temp.File("target")), "old target");
        EXPECT_EQ(Entries(), 2u);
    }
}

TEST_F(VerifiedCopy, ATargetThatChangedSinceTheScanIsNotReplaced)
{
    const TCopyTargetState Scanned = CurrentTargetState(Temp.WideFile("target"));
    ASSERT_TRUE(Scanned.Exists);
    // The text grows from 10 to 17 bytes, so the size alone gives the edit away, even if the two
    // writes share a time stamp.
    std::ofstream(Temp.File("target"), std::ios::binary | std::ios::app) << " edited";
    EXPECT_THROW(Copy(nullptr, &Scanned), ETargetChanged);
    EXPECT_EQ(Read(Temp.File("target")), "old target edited");
    // The reverse case: the scan found no target, but there is one now.
    const TCopyTargetState Absent;
    EXPECT_THROW(Copy(nullptr, &Absent), ETargetChanged);
    EXPECT_EQ(Read(Temp.File("target")), "old target edited");
    EXPECT_EQ(Entries(), 2u);
    // The same expectation holds for a free name, so this copy goes through and carries the
    // source's time as well.
    CopyFileWithProgressBarEx(Temp.WideFile("source"), Temp.WideFile("new"), false, nullptr, &Absent);
    EXPECT_EQ(Read(Temp.File("new")), Read(Temp.File("source")));
    EXPECT_LT(abs(fs::last_write_time(Temp.File("new")) - fs::last_write_time(Temp.File("source"))),
              std::chrono::nanoseconds(100));
    fs::remove(Temp.File("new"));
    // A fresh scan takes in the edit, and with it the replacement refused above is allowed.
    const TCopyTargetState Now = CurrentTargetState(Temp.WideFile("target"));
    Copy(nullptr, &Now);
    EXPECT_EQ(Read(Temp.File("target")), Read(Temp.File("source")));
}

} // namespace

#include "CopyProgressForm.h"
#include "FormTestSupport.h"
#include "Forms.h"
#include "WidgetSet.h"

namespace {

TEST_F(VerifiedCopy, TheDialogShowsTheFileAndItsProgress)
{
    TCopyProgressForm Form(nullptr);
    Form.Label()->SetCaption(u"source");
    Form.SetPosition(40);
    Form.Show();
    Application()->ProcessMessages();
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(Form.Handle()));
    SaveTestArtifact(Image, "CopyProgressForm");
    EXPECT_EQ(Form.Caption(), u"Copying...");
    EXPECT_FALSE(Form.Cancelled());
    // Calls the button's handler directly, so no mouse event is needed. The form only remembers
    // the request; a copy learns of it by asking Cancelled.
    Form.CancelBtnClick(nullptr);
    EXPECT_TRUE(Form.Cancelled());
    // A quick copy never makes the dialog.
    CopyFileWithProgressDlgEx(Temp.WideFile("source"), Temp.WideFile("target"), false, WideString());
    EXPECT_EQ(Read(Temp.File("target")), Read(Temp.File("source")));
}

} // namespace
