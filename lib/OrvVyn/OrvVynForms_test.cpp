/*
 * Exercises the translatable lists of a form and a data module through the public calls. A form
 * read from its resource supplies the starting entries; the test then adds, renames and assigns,
 * checking the list text after each change. FormText streams a component to binary and converts
 * that to text, which shows what would be stored.
 */
#include "OrvVynForms.h"

#include "FormText.h"
#include "OrvVynTestForm.h"
#include "UnicodeText.h"
#include "Writer.h"

#include <gtest/gtest.h>

namespace {

// The form as the class library writes it, in the text form.
std::string FormText(TComponent* Form)
{
    TMemoryStream binary, text;
    {
        // The inner scope destroys the writer before the stream is rewound, so that what it still
        // buffers reaches the stream first.
        TWriter writer(&binary);
        writer.WriteRootComponent(Form);
    }
    binary.SetPosition(0);
    ObjectBinaryToText(&binary, &text);
    return std::string(reinterpret_cast<const char*>(text.Memory()), static_cast<size_t>(text.Size()));
}

TEST(OrvVynForms, TheListsComeFromTheFormAndFollowRenamedComponents)
{
    TVynTestForm form(nullptr);
    TOrvVynTranslatableProps* props = form.GetTranslatableProps();
    // Listed twice in the form, kept once, sorted.
    EXPECT_EQ(props->Text(), u"Caption\r\nOKBtn.Caption\r\nOKBtn.Hint\r\n");
    props->Add(u"Grid1.Columns[0].Title.Caption");
    // A duplicate: the three loaded entries plus the one new Grid1 entry make 4.
    props->Add(u"OKBtn.Hint");
    EXPECT_EQ(props->Count(), 4);

    form.OKBtn->SetName(u"OkButton");
    EXPECT_EQ(props->Text(), u"Caption\r\nGrid1.Columns[0].Title.Caption\r\nOkButton.Caption\r\nOkButton.Hint\r\n");
    // The entry Caption has an empty component part, so an empty old name would match it if it
    // were not refused.
    props->VerifyRename(u"", u"Other");
    EXPECT_EQ(props->Count(), 4);
    EXPECT_EQ(GetCompName(u"Grid1.Columns[0].Title.Caption"), u"Grid1.Columns[0].Title");
    EXPECT_EQ(GetPropName(u"Grid1.Columns[0].Title.Caption"), u"Caption");
    EXPECT_EQ(GetCompName(u"Caption"), u"");

    // The owned list stays the form's when another list is assigned.
    TOrvStringList other;
    other.Add(u"Box.Caption");
    form.SetOrvTranslatableProps(&other);
    EXPECT_EQ(form.OrvTranslatableProps(), props);
    EXPECT_EQ(props->Text(), u"Box.Caption\r\n");
    EXPECT_NE(FormText(&form).find("OrvTranslatableProps.WideStrings = (\r\n    'Box.Caption')"), std::string::npos);
}

TEST(OrvVynForms, EmptyListsAreNotStored)
{
    TOrvVynDataModule module(nullptr);
    module.SetName(u"DataModule1");
    const std::string text = FormText(&module);
    EXPECT_EQ(text, "object DataModule1: TOrvVynDataModule\r\nend\r\n");
    // Going through TComponent makes this a run-time cross cast, as for a caller that holds just a
    // component.
    ITranslatable* translatable = dynamic_cast<ITranslatable*>(static_cast<TComponent*>(&module));
    ASSERT_NE(translatable, nullptr);
    EXPECT_EQ(translatable->GetInlineClasses()->Count(), 0);
}

} // namespace
