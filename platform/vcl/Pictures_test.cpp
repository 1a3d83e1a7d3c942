/*
 * Exercises picture loading with files made on the spot: a helper writes small one-colour JPEGs
 * through libjpeg into a temporary folder, and the tests load them back through TPicture. One test
 * covers size and colours, one the failures that must leave the loaded picture alone, and one a
 * header altered to announce a huge image. The broken files are derived from good ones by cutting
 * or overwriting bytes, so each differs from a readable file in a known place.
 */
#include "Pictures.h"

#include "ClassesErrors.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include <jpeglib.h>

namespace {

// Writes a Width x Height JPEG of one colour (red, green, blue).
void WriteSolidJpeg(const std::string& Path, int Width, int Height, Byte R, Byte G, Byte B)
{
    std::FILE* Out = std::fopen(Path.c_str(), "wb");
    // A failed ASSERT returns from this helper only; the calling test carries on and then fails
    // when it loads the file.
    ASSERT_NE(Out, nullptr);
    jpeg_compress_struct Info;
    jpeg_error_mgr Errors;
    Info.err = jpeg_std_error(&Errors);
    jpeg_create_compress(&Info);
    jpeg_stdio_dest(&Info, Out);
    Info.image_width = static_cast<JDIMENSION>(Width);
    Info.image_height = static_cast<JDIMENSION>(Height);
    Info.input_components = 3;
    Info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&Info);
    jpeg_set_quality(&Info, 95, TRUE);
    jpeg_start_compress(&Info, TRUE);
    std::vector<Byte> Row;
    for (int X = 0; X < Width; ++X)
        Row.insert(Row.end(), {R, G, B});
    while (Info.next_scanline < Info.image_height) {
        JSAMPROW P = Row.data();
        jpeg_write_scanlines(&Info, &P, 1);
    }
    jpeg_finish_compress(&Info);
    jpeg_destroy_compress(&Info);
    std::fclose(Out);
}

// JPEG is lossy, so a channel may come back up to 8 steps away from the value written: 192 to 208
// pass for 200.
bool Near(int A, int B)
{
    return A - B <= 8 && B - A <= 8;
}

} // namespace

TEST(PicturesTest, AJpegLoadsFromAUnicodeNameWithItsSizeAndColours)
{
    TTempFolder Folder;
    const std::string Path = Folder.File("Ph\xC3\xB6to \xE6\x97\xA5.JPG"); // "Phöto 日.JPG"
    WriteSolidJpeg(Path, 37, 21, 200, 40, 10);

    TPicture Picture;
    EXPECT_EQ(Picture.Graphic(), nullptr);
    EXPECT_EQ(Picture.Width(), 0);
    Picture.LoadFromFile(Utf8ToUtf16(Path));
    EXPECT_EQ(Picture.Width(), 37);
    EXPECT_EQ(Picture.Height(), 21);
    auto* Jpeg = dynamic_cast<TJPEGImage*>(Picture.Graphic());
    ASSERT_NE(Jpeg, nullptr);
    // The first and last pixels and one in the middle; (36, 20) is the last valid position of a 37
    // x 21 image, so a wrong row length or offset shows up here.
    for (auto [X, Y] : {std::pair{0, 0}, std::pair{36, 20}, std::pair{18, 10}}) {
        const TColor C = Jpeg->Pixel(X, Y);
        EXPECT_TRUE(Near(C & 0xFF, 200) && Near(C >> 8 & 0xFF, 40) && Near(C >> 16 & 0xFF, 10)) << std::hex << C;
    }
}

TEST(PicturesTest, AFailedLoadRaisesAndKeepsThePictureItHad)
{
    TTempFolder Folder;
    WriteSolidJpeg(Folder.File("good.jpeg"), 4, 3, 0, 0, 255);
    std::ofstream(Folder.File("text.jpg")) << "not an image";
    {
        // A JPEG cut short inside its header.
        std::ifstream In(Folder.File("good.jpeg"), std::ios::binary);
        std::vector<char> Head(40);
        In.read(Head.data(), 40);
        std::ofstream(Folder.File("cut.jpg"), std::ios::binary).write(Head.data(), 40);
    }

    TPicture Picture;
    Picture.LoadFromFile(Folder.WideFile("good.jpeg"));
    try {
        Picture.LoadFromFile(Folder.WideFile("missing.jpg"));
        ADD_FAILURE() << "a missing file loaded";
    } catch (const EFOpenError& E) {
        EXPECT_EQ(E.Message(), u"Cannot open file " + Folder.WideFile("missing.jpg"));
    }
    try {
        // The file is never created, yet the error is about the extension, because that is checked
        // before opening.
        Picture.LoadFromFile(Folder.WideFile("logo.tif"));
        ADD_FAILURE() << "an unknown extension loaded";
    } catch (const EInvalidGraphic& E) {
        EXPECT_EQ(E.Message(), u"Unknown picture file extension (.tif)");
    }
    EXPECT_THROW(Picture.LoadFromFile(Folder.WideFile("text.jpg")), EInvalidGraphic);
    EXPECT_THROW(Picture.LoadFromFile(Folder.WideFile("cut.jpg")), EInvalidGraphic);
    // The 4 x 3 image of good.jpeg must have survived all four failed loads.
    EXPECT_EQ(Picture.Width(), 4);
    EXPECT_EQ(Picture.Height(), 3);
}

TEST(PicturesTest, AHeaderAnnouncingAHugeImageIsRefusedBeforeDecoding)
{
    TTempFolder Folder;
    WriteSolidJpeg(Folder.File("small.jpg"), 8, 8, 1, 2, 3);
    std::ifstream In(Folder.File("small.jpg"), std::ios::binary);
    std::vector<char> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    // The frame header: marker, length, precision, then height and width.
    std::size_t Frame = 0;
    // Looks for the bytes FF C0, the marker of a baseline frame header, whose place depends on the
    // tables written before it.
    while (Frame + 1 < Bytes.size() && !(Byte(Bytes[Frame]) == 0xFF && Byte(Bytes[Frame + 1]) == 0xC0))
        ++Frame;
    ASSERT_LT(Frame + 9, Bytes.size());
    // Counting from the marker, bytes 2 and 3 are the length, 4 the precision, 5 and 6 the height,
    // 7 and 8 the width. Each pair becomes 0xEAEA = 60138, which is below libjpeg's own limit of
    // 65,500 a side, so the pixel limit in DecodeJpeg is what refuses the image.
    for (std::size_t I : {Frame + 5, Frame + 6, Frame + 7, Frame + 8})
        Bytes[I] = char(0xEA); // 60138 x 60138
    std::ofstream(Folder.File("huge.jpg"), std::ios::binary).write(Bytes.data(), std::streamsize(Bytes.size()));

    TPicture Picture;
    try {
        Picture.LoadFromFile(Folder.WideFile("huge.jpg"));
        ADD_FAILURE() << "a 3.6-gigapixel image was decoded";
    } catch (const EInvalidGraphic& E) {
        EXPECT_EQ(E.Message(), u"JPEG error: Image is too large (60138 x 60138 pixels)");
    }
    // This was the picture's first load, so after the failure it must still be empty.
    EXPECT_EQ(Picture.Graphic(), nullptr);
}
