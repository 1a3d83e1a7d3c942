/*
 * Exercises the form parser, the renderer and the value conversions on texts alone, without
 * opening a module. Real forms from the source tree go through first, then small literal forms for
 * naming, editing, malformed input and a failed render check. In each test the form owns the
 * properties and the vector only holds pointers to them, so an edit through such a pointer shows
 * up in the form's next Text().
 */
#include "OrvVynDfmUtils.h"

#include "FormText.h"
#include "OrvSysUtils.h"
#include "OrvClasses.h"
#include "OrvQVUtils.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Sends the text through the binary form and back, so the result has the converter's own layout
// whatever the input looked like. That layout is what the parser promises to reproduce.
WideString ConverterText(const std::string& FormText)
{
    TMemoryStream text, binary, back;
    text.Write(FormText.data(), static_cast<int>(FormText.size()));
    text.SetPosition(0);
    ObjectTextToBinary(&text, &binary);
    // The conversion leaves the stream positioned at its end, so the next reader would find
    // nothing without this. The last stream is read through Memory and Size and needs no rewind.
    binary.SetPosition(0);
    ObjectBinaryToText(&binary, &back);
    return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(back.Memory()), static_cast<size_t>(back.Size())));
}

// Keeps the order of the parse, so comparing the result checks the order of the properties as well
// as their names.
std::vector<WideString> FullNames(const std::vector<TDfmProperty*>& Properties)
{
    std::vector<WideString> names;
    for (const TDfmProperty* property : Properties)
        names.push_back(property->FullName());
    return names;
}

TEST(OrvVynDfmUtils, EveryFormOfTheProjectRendersBackByteForByte)
{
    int forms = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ORV_SOURCE_DIR)) {
        const std::string path = entry.path().string();
        // The test is on the whole path: anything below a folder whose name begins with "build" or
        // a dot is left out.
        if (entry.path().extension() != ".form" || path.find("/build") != std::string::npos ||
            path.find("/.") != std::string::npos)
            continue;
        std::ifstream file(path, std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        // The form as the build stores it, read back as text, parsed and rendered.
        const WideString converted = ConverterText(content.str());
        TDfmForm form;
        std::vector<TDfmProperty*> properties;
        EXPECT_NO_THROW(form.InitializeToText(converted, &properties)) << path;
        EXPECT_EQ(form.Text(), converted) << path;
        // The file itself is in the text form's own layout and renders back as it stands.
        WideString original = Utf8ToUtf16(content.str());
        // Applies only to a file with no CR LF at all. The search resumes two characters on,
        // behind the inserted pair; one character on it would find the same LF again and never
        // end.
        if (original.find(u"\r\n") == WideString::npos)
            for (size_t at = original.find(u'\n'); at != WideString::npos; at = original.find(u'\n', at + 2))
                original.replace(at, 1, u"\r\n");
        TDfmForm direct;
        EXPECT_NO_THROW(direct.InitializeToText(original, nullptr)) << path;
        EXPECT_EQ(direct.Text(), original) << path;
        ++forms;
    }
    // Guards against a filter that matches nothing, in which case the loop would check no form and
    // still pass.
    EXPECT_GE(forms, 6);
}

// The listed paths omit the form's name and stand out of order, so prefixing and sorting both show
// in the result. The closing "end>" shares a line with the last item's end, while an empty
// collection is just "<>".
const std::string kGridForm = "object ListForm: TListForm\n"
                              "  Caption = 'Gifts'\n"
                              "  OrvTranslatableProps.WideStrings = (\n"
                              "    'Grid1.Columns[0].Title.Caption'\n"
                              "    'Caption')\n"
                              "  OrvInlineClasses.WideStrings = (\n"
                              "    'TAddressFrame')\n"
                              "  object Box: TOrvGroupBox\n"
                              "    object Grid1: TOrvDBGrid\n"
                              "      Columns = <\n"
                              "        item\n"
                              "          FieldName = 'Amount'\n"
                              "          Title.Caption = 'Amount'\n"
                              "        end\n"
                              "        item\n"
                              "          Title.Caption = 'Date'\n"
                              "        end>\n"
                              "      Empty = <>\n"
                              "    end\n"
                              "  end\n"
                              "  inline Address: TAddressFrame\n"
                              "    object Street: TOrvEdit\n"
                              "      Hint = 'Street'\n"
                              "    end\n"
                              "  end\n"
                              "end\n";

// A plain container adds nothing to a name: Grid1 sits in Box but is ListForm.Grid1. An inline
// frame does add its own, giving ListForm.Address.Street. A collection precedes the properties of
// its items, which are numbered from 0.
TEST(OrvVynDfmUtils, CollectionsAndInlineFramesNameTheirProperties)
{
    WideString text = Utf8ToUtf16(kGridForm);
    // Text() ends lines with CR LF, so the literal must do so too for the exact comparison below.
    for (size_t at = text.find(u'\n'); at != WideString::npos; at = text.find(u'\n', at + 2))
        text.replace(at, 1, u"\r\n");
    TDfmForm form;
    std::vector<TDfmProperty*> properties;
    form.InitializeToText(text, &properties);
    EXPECT_EQ(form.Text(), text);
    const std::vector<WideString> expected{
        u"ListForm.Caption",
        u"ListForm.OrvTranslatableProps.WideStrings",
        u"ListForm.OrvInlineClasses.WideStrings",
        u"ListForm.Grid1.Columns",
        u"ListForm.Grid1.Columns[0].FieldName",
        u"ListForm.Grid1.Columns[0].Title.Caption",
        u"ListForm.Grid1.Columns[1].Title.Caption",
        u"ListForm.Grid1.Empty",
        u"ListForm.Address.Street.Hint",
    };
    EXPECT_EQ(FullNames(properties), expected);
    ASSERT_NE(form.TranslatableProps(), nullptr);
    EXPECT_EQ(form.TranslatableProps()->Text(), u"ListForm.Caption\r\nListForm.Grid1.Columns[0].Title.Caption\r\n");
    // Index 6 is Columns[1].Title.Caption. It is not among the translatable paths, yet it
    // converts, because the conversion is found by property name alone.
    EXPECT_EQ(properties[6]->GetUserText(), u"Date");
    properties[6]->SetUserText(u"Datum");
    // The search includes the indentation and the following "end>", so the edit must leave the
    // layout around the value intact.
    EXPECT_NE(form.Text().find(u"          Title.Caption = 'Datum'\r\n        end>"), WideString::npos);
}

TEST(OrvVynDfmUtils, UserTextIsWrittenByTheTextFormsRule)
{
    const WideString seventy(70, u'a');
    // 70 characters exceed the 64 of one line, so the value starts on a new line and splits into
    // 64 and 6. At level 1 the pieces are indented by six blanks.
    const WideString written = TextToDfmString(seventy, 1);
    EXPECT_EQ(written, u"\r\n      '" + WideString(64, u'a') + u"' +\r\n      'aaaaaa'");
    EXPECT_EQ(DfmStringToText(written), seventy);
    // A quote is written as the code #39 and é as #233, its decimal character code. Reading also
    // accepts the doubled quote, as the 'It''s' case below shows.
    EXPECT_EQ(TextToDfmString(u"Don't \u00e9", 0), u"'Don'#39't '#233");
    EXPECT_EQ(TextToDfmString(u"", 0), u"''");
    EXPECT_EQ(TextToDfmString(u"a\r\nb", 0), u"'a'#13#10'b'");
    // The line break after "+" only joins the pieces and is not part of the text; the break in the
    // result comes from #13#10.
    EXPECT_EQ(DfmStringToText(u"'It''s'#13#10'x' +\r\n  'y'"), u"It's\r\nxy");
    EXPECT_THROW(DfmStringToText(u"'open"), EOrvInternalError);
    EXPECT_THROW(DfmStringToText(u"Caption"), EOrvInternalError);

    TDfmForm form;
    std::vector<TDfmProperty*> properties;
    form.InitializeToText(u"object F: TF\r\n  ShortCut = 16467\r\n  Left = 3\r\nend\r\n", &properties);
    // Ctrl counts 16384 and the letter its character code: 16384 + 83 is Ctrl+S, and 16384 + 79
    // gives the 16463 expected after the edit.
    EXPECT_EQ(properties[0]->GetUserText(), u"Ctrl+S");
    properties[0]->SetUserText(u"Ctrl+O");
    EXPECT_EQ(properties[0]->Value(), u"16463");
    try {
        (void)properties[1]->GetUserText();
        FAIL();
    } catch (const EOrvInternalError& error) {
        EXPECT_EQ(error.Message(), u"Property can not be converted for : Left");
    }
}

TEST(OrvVynDfmUtils, MalformedFormTextsAreRefusedWithTheirReason)
{
    // The first two texts stop early, one after a property and one after a nested object, and so
    // get different messages. The others break a single line, which the message quotes.
    const std::pair<WideString, WideString> cases[] = {
        {u"object F: TF\r\n  Left = 1\r\n", u"Dfm parse error: No more strings to find properties."},
        {u"object F: TF\r\n  object B: TB\r\n  end\r\n", u"Dfm parse error: No more strings to find objects."},
        {u"object F: TF\r\n  Items = <\r\n    thing\r\n    end>\r\nend\r\n", u"Collection Item (Items[0]) must be = 'item': thing"},
        {u"object F: TF\r\n  Items = <\r\n    item\r\n    end\r\nend\r\n", u"Collection must end with \"end>\": '    end'"},
        {u"object F: TF\r\n  Top = 1\r\n =   Left = 2\r\nend\r\n", u"Dfm parse error: Property without a name:  =   Left = 2"},
        {u"object F: TF\r\n  object : TB\r\n  end\r\nend\r\n", u"Dfm parse error: Object without a name before its colon: object : TB"},
    };
    for (const auto& [text, message] : cases) {
        TDfmForm form;
        try {
            form.InitializeToText(text, nullptr);
            ADD_FAILURE() << Utf16ToUtf8(text);
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), message);
        }
    }
}

TEST(OrvVynDfmUtils, AFormThatDoesNotRenderBackIsRefusedAndBothTextsLandInNewPrivateFiles)
{
    TTempFolder temp;
    TScopedEnv tmp("TMPDIR", temp.Path());
    TDfmForm form;
    const WideString odd = u"object F: TF\r\n   Left = 1\r\nend\r\n"; // three blanks: not the text form's layout
    std::vector<WideString> shown;
    // Refusing the same text twice must give two pairs of files, so that a later report does not
    // overwrite an earlier one.
    for (int run = 0; run < 2; ++run)
        try {
            form.InitializeToText(odd, nullptr);
            FAIL();
        } catch (const EOrvInternalError& error) {
            shown.push_back(error.Message());
        }
    const WideString folder = UserTempFolder(ExtractFileRoot(GetExeFileName()));
    ASSERT_EQ(folder, temp.WidePath() + u"/" + ExtractFileRoot(GetExeFileName()) + u"/");
    for (const WideString& message : shown) {
        const WideString head = u"Internal Error: DFM did not render correctly.  See the files: \r\n  ";
        ASSERT_TRUE(message.starts_with(head + folder + u"Orv_Original_Dfm-")) << Utf16ToUtf8(message);
        // The head itself ends with CR LF and two blanks, so the search for the separator has to
        // start behind it. The separator is four characters long, hence split + 4 for the second
        // path.
        const auto split = message.find(u"\r\n  ", head.size());
        const WideString original = message.substr(head.size(), split - head.size());
        const WideString rendered = message.substr(split + 4);
        EXPECT_TRUE(rendered.starts_with(folder + u"Orv_Rendered_Dfm-")) << Utf16ToUtf8(rendered);
        TOrvStringList lines;
        lines.LoadFromFile(original);
        // Strings counts from 0, so this is the Left line: three blanks in the original, two in
        // the render.
        EXPECT_EQ(u"   Left = 1", lines.Strings(1));
        lines.LoadFromFile(rendered);
        EXPECT_EQ(u"  Left = 1", lines.Strings(1));
    }
    EXPECT_NE(shown[0], shown[1]);
}

} // namespace
