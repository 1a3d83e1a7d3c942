/*
 * Tests that button glyphs load from a form file, show on screen, and survive a trip through a
 * component stream. The first test grabs the shown window as a bitmap and counts pixels near the
 * expected colours, which tolerates smoothing and scaling that exact comparison would not. The
 * second writes one button, reads it into another, and then feeds the reader a damaged glyph.
 */
#include "OrvButtons.h"

#include "ClassRegistry.h"
#include "FormTestSupport.h"
#include "OrvForms.h"
#include "Reader.h"
#include "Writer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// A form whose buttons carry their glyphs in its form file.
class TGlyphButtonsForm : public TOrvForm {
public:
    // The form file is loaded during construction, so the button classes must be registered before
    // a form of this class is created.
    explicit TGlyphButtonsForm(TComponent* AOwner) : TOrvForm(AOwner) { LoadFormResource(TOrvForm::StaticClassInfo()); }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo Info =
            TClassInfoBuilder<TGlyphButtonsForm>(u"TGlyphButtonsForm", &TOrvForm::StaticClassInfo())
                .Field(u"OkButton", &TGlyphButtonsForm::OkButton)
                .Field(u"CancelButton", &TGlyphButtonsForm::CancelButton)
                .Field(u"DisabledButton", &TGlyphButtonsForm::DisabledButton)
                .Field(u"PreviewButton", &TGlyphButtonsForm::PreviewButton)
                .Build();
        return Info;
    }
    // These stay null until loading matches them with the components named in the Field entries
    // above.
    TOrvBitBtn* OkButton = nullptr;
    TOrvBitBtn* CancelButton = nullptr;
    TOrvBitBtn* DisabledButton = nullptr;
    TOrvSpeedButton* PreviewButton = nullptr;
};

// How many pixels of Image inside Control's bounds are near Colour.
int PixelsNearIn(const TBitmap& Image, TControl* Control, TControl* Form, TColor Colour)
{
    // The difference of the two screen origins turns a point of the control into a point of the
    // image, which is taken to begin at the form's client corner.
    const TPoint Origin = Control->ClientToScreen({0, 0});
    const TPoint FormOrigin = Form->ClientToScreen({0, 0});
    const TColor Target = ColorToRGB(Colour);
    int Count = 0;
    for (int Y = 0; Y < Control->Height(); ++Y)
        for (int X = 0; X < Control->Width(); ++X) {
            const TColor P = Image.Pixel(Origin.X - FormOrigin.X + X, Origin.Y - FormOrigin.Y + Y);
            if (P == clNone)
                continue;
            bool Near = true;
            // Compares the three colour bytes one at a time; each may differ by at most 39. A
            // wanted 0x1E thus accepts 0 to 0x45, and one byte too far off rejects the pixel.
            for (int Shift = 0; Shift < 24; Shift += 8)
                Near = Near && std::abs(static_cast<int>((P >> Shift) & 0xFF) - static_cast<int>((Target >> Shift) & 0xFF)) < 0x28;
            Count += Near;
        }
    return Count;
}
} // namespace

TEST(OrvButtons, GlyphsComeFromTheFormFileAndShow)
{
    RegisterClasses({&TGlyphButtonsForm::StaticClassInfo(), &TOrvBitBtn::StaticClassInfo(),
                     &TOrvSpeedButton::StaticClassInfo()});
    auto Form = std::make_unique<TGlyphButtonsForm>(nullptr);
    ASSERT_NE(Form->OkButton, nullptr);
    EXPECT_EQ(Form->OkButton->ButtonGlyph().GlyphSize(), (TSize{16, 16}));
    EXPECT_EQ(Form->PreviewButton->ButtonGlyph().GlyphSize(), (TSize{16, 16}));
    // A glyph with an alpha channel keeps its own transparency: its dark
    // outline is not keyed out as the bottom-left colour would be.
    EXPECT_EQ(Form->OkButton->NumGlyphs(), 1);

    Form->Show();
    // Lets the pending paint messages run, so that the grabbed window already holds the buttons.
    Application()->ProcessMessages();
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(Form->Handle()));
    SaveTestArtifact(Image, "OrvButtons_glyphs");
    // Colours are written blue, green, red: 0x288C1E has its largest byte, 8C, in green, and
    // 0x1E1EC8 below has C8 in red.
    EXPECT_GT(PixelsNearIn(Image, Form->OkButton, Form.get(), 0x288C1E), 10) << "the green tick";
    EXPECT_GT(PixelsNearIn(Image, Form->CancelButton, Form.get(), 0x1E1EC8), 10) << "the red cross";
    EXPECT_EQ(PixelsNearIn(Image, Form->DisabledButton, Form.get(), 0x288C1E), 0) << "a disabled glyph is grey";
    EXPECT_GT(PixelsNearIn(Image, Form->PreviewButton, Form.get(), 0x30281E), 5) << "the magnifier's rim";
}

TEST(OrvButtons, GlyphDataSurvivesWritingAndReading)
{
    RegisterClasses({&TOrvBitBtn::StaticClassInfo()});
    TOrvForm Owner(nullptr);
    auto* Source = new TOrvBitBtn(&Owner);
    Source->SetName(u"Source");
    TBitmap Picture(8, 4);
    Picture.Canvas()->Brush()->SetColor(clRed);
    // Just the left 4 by 4 square becomes red. The right one keeps the white ground, so the two
    // halves can be told apart after reading.
    Picture.Canvas()->FillRect(Rect(0, 0, 4, 4));
    Source->SetGlyph(&Picture);
    TMemoryStream Stream;
    {
        // The inner block ends the writer's life before the stream is rewound, so that anything it
        // still buffers has been written.
        TWriter Writer(&Stream);
        Writer.WriteRootComponent(Source);
    }
    Stream.SetPosition(0);
    TOrvForm Other(nullptr);
    auto* Read = new TOrvBitBtn(&Other);
    {
        TReader Reader(&Stream);
        Reader.ReadRootComponent(Read);
    }
    ASSERT_FALSE(Read->Glyph()->Empty());
    EXPECT_EQ(Read->Glyph()->Width(), 8);
    // Column 1 lies in the red square and column 6 in the white one, which shows that neither the
    // order nor the width of the halves was lost.
    EXPECT_EQ(Read->Glyph()->Pixel(1, 1), clRed);
    EXPECT_EQ(Read->Glyph()->Pixel(6, 1), clWhite);
    // Two square images side by side: up and disabled.
    EXPECT_EQ(Read->NumGlyphs(), 2);

    // A length beyond the data is an error, not a read past it.
    const std::string Text = "object Bad: TOrvBitBtn\n  Glyph.Data = {FF000000010203}\nend\n";
    TMemoryStream Source2;
    Source2.WriteBuffer(Text.data(), static_cast<int>(Text.size()));
    Source2.SetPosition(0);
    TMemoryStream Binary;
    // The reader takes the binary form, so the text is converted first; the conversion passes the
    // bad length on, and the error is expected in the reading below.
    ObjectTextToBinary(&Source2, &Binary);
    Binary.SetPosition(0);
    auto* Bad = new TOrvBitBtn(&Other);
    TReader Reader(&Binary);
    // The first four bytes are the length, lowest first: FF000000 announces 255 bytes, but three
    // follow.
    EXPECT_THROW(Reader.ReadRootComponent(Bad), EReadError);
    // The failed read must not leave a half-filled picture behind.
    EXPECT_TRUE(Bad->Glyph()->Empty());
}
