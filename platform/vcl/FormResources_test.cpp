/*
 * Exercises the loading of form resources by class, from a frame's constructor, through an inline
 * frame in a host form and by name. Form texts are converted to binary and registered under class
 * names, and constructing or reading a component then finds them there. Registrations belong to
 * the whole program, and the tests count on a later one replacing an earlier one of the same name.
 * SetUp therefore registers both frame texts again before each test.
 */
#include "FormResources.h"

#include "FormText.h"
#include "Resources.h"
#include "StreamTestComponents.h"
#include "Writer.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>

namespace {
class TDerivedFrame : public TTestFrame {
public:
    explicit TDerivedFrame(TComponent* AOwner) : TTestFrame(AOwner)
    {
        // TTestFrame's constructor has already loaded its own part by now. Naming TTestFrame as
        // the root ancestor leaves its resource out here, so it is not read a second time over the
        // same components.
        InitInheritedComponent(this, TTestFrame::StaticClassInfo());
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        // There must be one descriptor per class, since InitComponent tells classes apart by its
        // address.
        static const TClassInfo Info =
            TClassInfoBuilder<TDerivedFrame>(u"TDerivedFrame", &TTestFrame::StaticClassInfo()).Build();
        return Info;
    }
};

// A form class that forgot to describe itself.
class TUndescribedForm : public TTestForm {
public:
    using TTestForm::TTestForm;
};

std::string Convert(const std::string& Input, void (*Converter)(TStream*, TStream*))
{
    TMemoryStream Source;
    Source.WriteBuffer(Input.data(), static_cast<int>(Input.size()));
    // Writing leaves the position at the end, so without the rewind the converter would find
    // nothing to read.
    Source.SetPosition(0);
    TMemoryStream Output;
    Converter(&Source, &Output);
    return std::string(reinterpret_cast<const char*>(Output.Memory()), static_cast<std::size_t>(Output.Size()));
}

// Registers a form text as the program's form resource Name.
void RegisterFormText(const char16_t* Name, const std::string& Text)
{
    static std::list<std::string> Keep; // registered data must outlive the module
    // A list keeps its strings where they are as it grows. In a vector they could move, and the
    // registered bytes with them.
    const std::string& Binary = Keep.emplace_back(Convert(Text, ObjectTextToBinary));
    RegisterResource(HInstance, TResourceId(RT_RCDATA), TResourceId(Name),
                     std::span<const Byte>(reinterpret_cast<const Byte*>(Binary.data()), Binary.size()));
}

class FormResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reader creates children such as FrameLabel from their class names, so the classes
        // have to be registered before a form is read.
        RegisterStreamTestClasses();
        RegisterClass(TDerivedFrame::StaticClassInfo());
        RegisterFormText(u"TTestFrame", "object TestFrame: TTestFrame\r\n"
                                        "  object FrameLabel: TTestControl\r\n"
                                        "    Caption = 'frame'\r\n"
                                        "  end\r\n"
                                        "end\r\n");
        RegisterFormText(u"TDerivedFrame", "inherited DerivedFrame: TDerivedFrame\r\n"
                                           "  inherited FrameLabel: TTestControl\r\n"
                                           "    Caption = 'derived'\r\n"
                                           "  end\r\n"
                                           "  object Extra: TTestControl\r\n"
                                           "    OnClick = Nothing\r\n"
                                           "  end\r\n"
                                           "end\r\n");
    }
};
} // namespace

TEST_F(FormResources, EachClassAddsItsOwnResourceOnTopOfItsAncestors)
{
    TTestFrame Plain(nullptr);
    // The name comes from the resource's first line, "object TestFrame: TTestFrame".
    EXPECT_EQ(Plain.Name(), u"TestFrame");
    ASSERT_EQ(Plain.ComponentCount(), 1);
    EXPECT_EQ(static_cast<TTestControl*>(Plain.Components(0))->Caption, u"frame");

    // The derived resource binds a handler that TDerivedFrame lacks.
    try {
        // The exception leaves the constructor, so Derived never comes to exist, and FAIL is
        // reached only when the handler was accepted.
        TDerivedFrame Derived(nullptr);
        FAIL() << "the unknown handler must be refused";
    } catch (const EReadError& E) {
        EXPECT_EQ(E.Message(), u"Error reading DerivedFrame.Extra.OnClick: Method Nothing not found");
    }
    // The same text without its OnClick line takes the place of the one from SetUp, so the next
    // construction can succeed.
    RegisterFormText(u"TDerivedFrame", "inherited DerivedFrame: TDerivedFrame\r\n"
                                       "  inherited FrameLabel: TTestControl\r\n"
                                       "    Caption = 'derived'\r\n"
                                       "  end\r\n"
                                       "  object Extra: TTestControl\r\n"
                                       "  end\r\n"
                                       "end\r\n");
    TDerivedFrame Derived(nullptr);
    EXPECT_EQ(Derived.Name(), u"DerivedFrame");
    // The ancestor's resource set "frame" first; "derived" shows that the second resource changed
    // that label.
    EXPECT_EQ(static_cast<TTestControl*>(Derived.FindComponent(u"FrameLabel"))->Caption, u"derived");
    ASSERT_NE(Derived.FindComponent(u"Extra"), nullptr);
    // FrameLabel comes from the ancestor and Extra from the derived resource. A label created
    // again instead of inherited would make three.
    EXPECT_EQ(Derived.Controls().size(), 2u);
}

TEST_F(FormResources, InlineFrameLoadsItsResourceAndWritesBackOnlyItsChanges)
{
    // The host text holds just what differs from the frame's own resource: a position and one
    // caption.
    const std::string Host = "object Host: TTestForm\r\n"
                             "  inline Frame1: TTestFrame\r\n"
                             "    Left = 5\r\n"
                             "    inherited FrameLabel: TTestControl\r\n"
                             "      Caption = 'host'\r\n"
                             "    end\r\n"
                             "  end\r\n"
                             "end\r\n";
    const std::string Binary = Convert(Host, ObjectTextToBinary);
    TMemoryStream Stream;
    Stream.WriteBuffer(Binary.data(), static_cast<int>(Binary.size()));
    Stream.SetPosition(0);
    TReader Reader(&Stream);
    // With nullptr the reader creates the form itself, and the test owns the result.
    std::unique_ptr<TComponent> Form(Reader.ReadRootComponent(nullptr));

    auto* Frame = dynamic_cast<TTestFrame*>(Form->FindComponent(u"Frame1"));
    ASSERT_NE(Frame, nullptr);
    EXPECT_NE(Frame->ComponentState() & csInline, 0u);
    EXPECT_EQ(Frame->Left, 5);
    auto* Label = dynamic_cast<TTestControl*>(Frame->FindComponent(u"FrameLabel"));
    ASSERT_NE(Label, nullptr);
    EXPECT_EQ(Label->Caption, u"host");
    EXPECT_EQ(Form->FindComponent(u"FrameLabel"), nullptr); // the frame owns its controls

    TMemoryStream Written;
    TWriter Writer(&Written);
    Writer.WriteRootComponent(Form.get());
    // Equal bytes show that the writer compared the frame with its resource. Written in full,
    // FrameLabel would be an "object" with all its properties instead of an "inherited" entry with
    // the new caption.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Written.Memory()), static_cast<std::size_t>(Written.Size())),
              Binary);
}

TEST_F(FormResources, FormCompiledByTheBuildIsInTheProgram)
{
    // No test here registers TTestForm's resource, so it has to come from the build.
    std::unique_ptr<TComponent> Form(ReadComponentRes(u"TTestForm", nullptr));
    auto* Built = dynamic_cast<TTestForm*>(Form.get());
    ASSERT_NE(Built, nullptr);
    EXPECT_EQ(Built->Name(), u"BuiltForm");
    // U+00F6 would survive a narrowing to one byte, but the Greek letters of the label below would
    // not, so the two captions together cover both cases.
    EXPECT_EQ(Built->Caption, u"Built with the program: \u00F6");
    auto* Label = dynamic_cast<TTestControl*>(Built->FindComponent(u"Label1"));
    ASSERT_NE(Label, nullptr);
    EXPECT_EQ(Label->Caption, u"\u03B1\u03B2\u03B3");
}

TEST_F(FormResources, MissingResourcesAndUndescribedClasses)
{
    try {
        ReadComponentRes(u"TNoSuchForm", nullptr);
        FAIL() << "a missing resource must be reported";
    } catch (const EResNotFound& E) {
        EXPECT_EQ(E.Message(), u"Resource TNoSuchForm not found");
    }
    TTestControl WithoutResource(nullptr);
    // A class without a resource is skipped, so finding none at all gives false and no exception.
    EXPECT_FALSE(InitInheritedComponent(&WithoutResource, TComponent::StaticClassInfo()));
    TUndescribedForm Undescribed(nullptr);
    // The check of the class's description comes before the climb, so the root ancestor passed
    // here has no bearing on the exception.
    EXPECT_THROW(InitInheritedComponent(&Undescribed, TTestControl::StaticClassInfo()), EComponentError);
}
