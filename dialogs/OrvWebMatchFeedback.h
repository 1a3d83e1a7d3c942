// What the matching of a download shows and asks while it runs, without a
// window: the wizard passes its status line, progress bar and cancel button
// in through TWebMatchFeedback, and gets its review lists back as
// TWebReviewList. Also what every pass does around its records.
#pragma once

#include "SysTypes.h"

#include <initializer_list>
#include <vector>

class TOrvZelTable;

class TWebMatchFeedback {
public:
    virtual ~TWebMatchFeedback() = default;
    virtual void ShowStatus(const WideString& Text) { (void)Text; }
    // A Max of 0 hides the bar.
    virtual void ShowProgress(int Position, int Max) { (void)Position, (void)Max; }
    // Asked after each record; the window lets pending messages run here.
    // True (cancel pressed, or the program ending) ends the pass with the
    // silent abort.
    virtual bool CancelRequested() { return false; }
};

// One line of a review list: a caption, for gifts the date and amount, the
// user's check, and the index or key the line stands for.
struct TWebReviewItem {
    WideString Caption;
    WideString DateText;
    WideString AmountText;
    bool Checked = true;
    Integer Data = 0;
};
using TWebReviewList = std::vector<TWebReviewItem>;

// Shows "Scanning %d of %d" and the bar for record Index (from 0), then asks
// the feedback; a cancel is the silent abort.
void StepMatchPass(TWebMatchFeedback& Feedback, int Index, int Count);

// Hides the bar when a pass ends, whatever the way.
struct THideMatchProgress {
    TWebMatchFeedback& Feedback;
    ~THideMatchProgress() { Feedback.ShowProgress(0, 0); }
};

// Locks the change channels of the tables in the given order and unlocks
// them in the reverse order, also on error: the windows re-read once, after
// the batch.
class TMatchChannelLocks {
public:
    explicit TMatchChannelLocks(std::initializer_list<TOrvZelTable*> Tables);
    ~TMatchChannelLocks();
    TMatchChannelLocks(const TMatchChannelLocks&) = delete;
    TMatchChannelLocks& operator=(const TMatchChannelLocks&) = delete;

private:
    std::vector<TOrvZelTable*> FTables;
};
