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
