#include "OrvQVForms.h"

#include "OrvSysUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {
template <class TError>
WideString Raised(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const TError& E) {
        return E.Message();
    }
    return u"(nothing raised)";
}

struct OrvQVForms : ::testing::Test {
    void TearDown() override { Application()->ProcessMessages(); }
};
} // namespace

TEST_F(OrvQVForms, StartModalRefusesVisibleDisabledMainAndMDIForms)
{
    TOrvFormQV Form(nullptr);
    Form.Show();
    EXPECT_EQ(Raised<EInvalidOperation>([&] { Form.StartModal(); }), u"Cannot make a visible window modal");
    Form.Hide();
    Form.SetEnabled(false);
    EXPECT_EQ(Raised<EOrvGeneralError>([&] { Form.StartModal(); }), u"Cannot make a disabled window modal");
    Form.SetEnabled(true);

    TCustomForm* MainForm = Application()->MainForm();
    Application()->SetMainForm(&Form);
    const WideString MainRefused = Raised<EOrvInternalError>([&] { Form.StartModal(); });
    const WideString StopRefused = Raised<EOrvInternalError>([&] { Form.StopModal(); });
    Application()->SetMainForm(MainForm);
    EXPECT_EQ(MainRefused, u"Internal Error: This operation is not valid for a main or MDI form.");
    EXPECT_EQ(StopRefused, MainRefused);
    EXPECT_FALSE(Form.Visible());
}

TEST_F(OrvQVForms, StartModalReturnsAtOnceAndStopModalGivesBackWhatItTook)
{
    TOrvFormQV Contacts(nullptr);
    TOrvFormQV Gifts(nullptr);
    TOrvFormQV Disabled(nullptr);
    TOrvFormQV Hidden(nullptr);
    Disabled.Show();
    Disabled.SetEnabled(false);
    Gifts.Show();
    Contacts.Show();
    Contacts.SetFocus();
    ASSERT_EQ(Screen()->ActiveForm(), &Contacts);

    TOrvFormQV Progress(nullptr);
    Progress.StartModal();
    EXPECT_TRUE(Progress.Showing());
    EXPECT_NE(Progress.FormState() & fsModal, 0u);
    EXPECT_FALSE(Contacts.Enabled());
    EXPECT_FALSE(Gifts.Enabled());
    EXPECT_TRUE(Hidden.Enabled());
    // The caller goes on working while the form is modal.
    Application()->ProcessMessages();

    Progress.StopModal();
    EXPECT_FALSE(Progress.Visible());
    EXPECT_EQ(Progress.FormState() & fsModal, 0u);
    EXPECT_TRUE(Contacts.Enabled());
    EXPECT_TRUE(Gifts.Enabled());
    EXPECT_FALSE(Disabled.Enabled());
    EXPECT_EQ(Screen()->ActiveForm(), &Contacts);
}

TEST_F(OrvQVForms, WithAnOwnerFormOnlyTheOwnerIsDisabled)
{
    TOrvFormQV Other(nullptr);
    Other.Show();
    auto Owner = std::make_unique<TOrvFormQV>(nullptr);
    Owner->Show();
    TOrvFormQV Progress(nullptr);
    Progress.SetOwnerForm(Owner.get());
    Progress.StartModal();
    EXPECT_FALSE(Owner->Enabled());
    EXPECT_TRUE(Other.Enabled());
    Progress.StopModal();
    EXPECT_TRUE(Owner->Enabled());

    // Freeing the owner clears the property.
    Owner.reset();
    EXPECT_EQ(Progress.OwnerForm(), nullptr);
}

TEST_F(OrvQVForms, AFormFreedDuringItsModalRunEnablesTheOthersAgain)
{
    TOrvFormQV Contacts(nullptr);
    Contacts.Show();
    auto Gone = std::make_unique<TOrvFormQV>(nullptr);
    Gone->Show();
    auto Progress = std::make_unique<TOrvFormQV>(nullptr);
    Progress->StartModal();
    ASSERT_FALSE(Contacts.Enabled());
    Gone.reset();
    Progress.reset();
    EXPECT_TRUE(Contacts.Enabled());
}

namespace {

// A window with its own task-bar button, as the main windows and the
// independent tool windows are.
std::unique_ptr<TOrvFormQV> TaskBarWindow()
{
    auto form = std::make_unique<TOrvFormQV>(nullptr);
    form->SetTaskBarButton(true);
    return form;
}

TEST(OrvQVFormsTaskBar, ClosingTheMainWindowHidesItUntilTheLastToolWindowCloses)
{
    auto main = TaskBarWindow();
    auto tool = TaskBarWindow();
    TCustomForm* const previousMain = Application()->MainForm();
    Application()->SetMainForm(main.get());
    main->Show();
    tool->Show();
    main->Close();
    Application()->ProcessMessages();
    EXPECT_FALSE(main->Visible());
    EXPECT_FALSE(Application()->Terminated());
    tool.reset();
    // The main window closes now, which ends the program.
    Application()->ProcessMessages();
    EXPECT_TRUE(Application()->Terminated());
    Application()->SetMainForm(previousMain);
}

TEST(OrvQVFormsTaskBar, OnlyAFreeStandingFormGetsAButtonAndTheListFollowsThem)
{
    auto owner = std::make_unique<TOrvFormQV>(nullptr);
    auto owned = std::make_unique<TOrvFormQV>(nullptr);
    owned->SetOwnerForm(owner.get());
    try {
        owned->SetTaskBarButton(true);
        FAIL();
    } catch (const EOrvGeneralError& error) {
        EXPECT_EQ(error.Message(), u"A MDI child or a contained form can not have its own task bar button.");
    }
    auto first = TaskBarWindow();
    auto second = TaskBarWindow();
    EXPECT_THROW(second->SetOwnerForm(owner.get()), EOrvInternalError);
    const size_t listed = TaskBarButtonForms().size();
    TCustomForm* ref = second.get();
    second->SetFormRef(&ref);
    // Freeing every listed form but one clears the caller's variable too.
    second.release();
    CloseAllNonModalFormsExcept(first.get(), true);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(TaskBarButtonForms().size(), listed - 1);
    first->SetTaskBarButton(false);
    EXPECT_EQ(TaskBarButtonForms().size(), listed - 2);
}

} // namespace
