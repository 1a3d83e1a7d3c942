/*
 * Exercises drawing, text measuring, PNG files, fonts, the clipboard and the font dialog through
 * their public calls, reading results back as pixels, sizes and text. Clipboard and dialog handler
 * are shared by the whole process, so the clipboard tests start with Clear and the dialog test
 * puts the earlier handler back at its end. The bitmap tests rely on a new bitmap being white
 * wherever nothing was drawn.
 */
#include "FontDialogs.h"
#include "Graphics.h"

#include "Clipbrd.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

TEST(Canvas, DrawsOnABitmapAndMeasuresText)
{
    TBitmap Image(60, 40);
    TCanvas* Canvas = Image.Canvas();
    Canvas->Brush()->SetColor(clBlue);
    Canvas->FillRect(Rect(10, 10, 20, 20));
    Canvas->Pen()->SetColor(clRed);
    Canvas->MoveTo(0, 30);
    Canvas->LineTo(59, 30);
    EXPECT_EQ(Image.Pixel(15, 15), clBlue);
    EXPECT_EQ(Image.Pixel(5, 5), clWhite);
    EXPECT_EQ(Image.Pixel(30, 30), clRed);

    // A letter outside Latin must be measurable too. Four of them are compared with three single
    // widths, not four, which leaves room for rounding.
    const int One = Canvas->TextWidth(u"Ω");
    EXPECT_GT(One, 0);
    EXPECT_GT(Canvas->TextWidth(u"ΩΩΩΩ"), 3 * One);
    EXPECT_GT(Canvas->TextHeight(u"Ω"), 0);
    // The height starts at 0 because DT_CALCRECT fills it in. At a width of 40 the six words must
    // wrap to more than two lines.
    TRect R{0, 0, 40, 0};
    const int Height = Canvas->DrawText(u"one two three four five six", R, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GT(Height, Canvas->TextHeight(u"o") * 2);
    EXPECT_LE(R.Width(), 40);
}

TEST(Canvas, ABitmapSurvivesAFileRoundTrip)
{
    TTempFolder Folder;
    TBitmap Image(8, 6);
    Image.Canvas()->Brush()->SetColor(clGreen);
    Image.Canvas()->FillRect(Rect(0, 0, 4, 6));
    Image.SaveToFile(Folder.WideFile("image.png"));
    // No FlushCanvas comes before the save, so SaveToFile itself has to include drawing still
    // pending on the canvas.
    TBitmap Loaded;
    Loaded.LoadFromFile(Folder.WideFile("image.png"));
    EXPECT_EQ(Loaded.Width(), 8);
    EXPECT_EQ(Loaded.Pixel(1, 1), clGreen);
    EXPECT_EQ(Loaded.Pixel(6, 1), clWhite);
    EXPECT_THROW(Loaded.LoadFromFile(Folder.WideFile("missing.png")), EInvalidGraphic);
}

TEST(Canvas, FontsKeepHeightAndSizeInStep)
{
    TFont Font;
    // At 96 pixels per inch, 11 pixels are 11 * 72 / 96 = 8.25 points, which gives size 8; the
    // sign marks a character height.
    Font.SetHeight(-11);
    EXPECT_EQ(Font.Size(), 8);
    EXPECT_EQ(Font.Height(), -11);
    int Changes = 0;
    Font.OnChange = [&](TObject*) { ++Changes; };
    Font.SetStyle(FontStyle(fsBold));
    // Setting the same style again must not fire OnChange.
    Font.SetStyle(FontStyle(fsBold));
    EXPECT_EQ(Changes, 1);
}

TEST(Clipboard, TextIsOfferedInBothTextFormats)
{
    Clipboard()->Clear();
    EXPECT_FALSE(Clipboard()->HasFormat(CF_UNICODETEXT));
    Clipboard()->SetAsText(u"Ελληνικά 中文");
    EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
    EXPECT_TRUE(Clipboard()->HasFormat(CF_UNICODETEXT));
    EXPECT_EQ(Clipboard()->AsText(), u"Ελληνικά 中文");
}

TEST(Clipboard, APictureGoesOnAndComesBack)
{
    Clipboard()->Clear();
    TBitmap None;
    EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
    EXPECT_FALSE(Clipboard()->GetAsBitmap(None));
    EXPECT_TRUE(None.Empty()) << "left as it was";

    TBitmap Picture(6, 4);
    Picture.Canvas()->Brush()->SetColor(clBlue);
    Picture.Canvas()->FillRect({0, 0, 6, 4});
    Clipboard()->SetAsBitmap(Picture);
    ASSERT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
    TBitmap Back;
    ASSERT_TRUE(Clipboard()->GetAsBitmap(Back));
    EXPECT_EQ(Back.Width(), 6);
    EXPECT_EQ(Back.Height(), 4);
    EXPECT_EQ(Back.Pixel(5, 3), clBlue);
}

TEST(FontDialog, AnInstalledHandlerAnswersAndTheOldOneComesBack)
{
    TFont Font;
    Font.SetName(u"Serif");
    const TFontDialogHandler Previous = SetFontDialogHandler([](TFont& Chosen) {
        EXPECT_EQ(Chosen.Name(), u"Serif") << "the dialog starts from the given font";
        Chosen.SetSize(20);
        Chosen.SetStyle(FontStyle(fsItalic));
        return true;
    });
    EXPECT_TRUE(ExecuteFontDialog(Font));
    EXPECT_EQ(Font.Size(), 20);
    EXPECT_EQ(Font.Style(), FontStyle(fsItalic));
    // A handler that returns false stands for a cancelled dialog; the size stays 20.
    SetFontDialogHandler([](TFont&) { return false; });
    EXPECT_FALSE(ExecuteFontDialog(Font));
    EXPECT_EQ(Font.Size(), 20);
    SetFontDialogHandler(Previous);
}
