/*
 * Runs the progress manager with real controls and without them, counting the calls to its cancel
 * handler. An inner phase must leave the outer caption, position and maximum as they were, and a
 * missing handler must raise.
 */
#include "SyncProgBarMgr.h"

#include "OrvComCtrls.h"
#include "OrvStdCtrls.h"
#include "OrvSysUtils.h"

#include <gtest/gtest.h>

namespace {

TEST(SyncProgressBarManager, NestedPhasesRestoreTheOuterBarAndPollForCancel)
{
    TOrvProgressBar Bar(nullptr);
    TOrvLabel Label(nullptr);
    TSyncProgressBarManager Manager(nullptr);
    int Checks = 0;
    Manager.OnCheckCancel = [&](TObject*) { ++Checks; };
    Manager.OrvProgressBar = &Bar;
    Manager.OrvLabel = &Label;

    Manager.BeginBar(u"Outer", 1000);
    EXPECT_EQ(Bar.Step(), 20);
    for (int I = 0; I < 40; ++I)
        Manager.StepBar();
    // The bar moves at steps 20 and 40, by 20 each time.
    EXPECT_EQ(Bar.Position(), 40);
    Manager.BeginBar(u"Inner", 10);
    EXPECT_EQ(Label.Caption(), u"Inner");
    EXPECT_EQ(Bar.Step(), 2);
    EXPECT_EQ(Bar.Position(), 0);
    Manager.EndBar();
    EXPECT_EQ(Label.Caption(), u"Outer");
    EXPECT_EQ(Bar.Position(), 40);
    EXPECT_EQ(Bar.Max(), 1000);
    // One check from the outer BeginBar, two from the bar's moves, one from the inner BeginBar and
    // one from its EndBar.
    EXPECT_EQ(Checks, 1 + 2 + 1 + 1);
    Manager.EndBar();
    try {
        Manager.EndBar();
        ADD_FAILURE();
    } catch (const EOrvInternalError& E) {
        EXPECT_EQ(E.Message(), u"Internal Error:  No more prog bar snapshots.");
    }

    // Without a bar the cancel check still comes at least every 100 steps.
    TSyncProgressBarManager Bare(nullptr);
    int BareChecks = 0;
    Bare.OnCheckCancel = [&](TObject*) { ++BareChecks; };
    Bare.BeginBar(u"Alone", 0);
    for (int I = 0; I < 1000; ++I)
        Bare.StepBar();
    // One check at BeginBar and at least one per hundred steps over 1000 steps make 11.
    EXPECT_GE(BareChecks, 11);
    Bare.OnCheckCancel = [](TObject*) { Abort(); };
    EXPECT_THROW(Bare.EndBar(), EAbort);
}

TEST(SyncProgressBarManager, CheckingForCancelWithoutAHandlerIsAnInternalError)
{
    TSyncProgressBarManager Manager(nullptr);
    try {
        Manager.CheckCancel();
        FAIL();
    } catch (const EOrvInternalError& E) {
        EXPECT_EQ(E.Message(), u"Internal Error: OnCheckCancel not assigned.");
    }
    // BeginBar ends with the same check, so a phase cannot start without a handler.
    EXPECT_THROW(Manager.BeginBar(u"Alone", 10), EOrvInternalError);
}

} // namespace
