// Pictures over libjpeg. The decoder reports errors by a callback that must
// not return; it jumps back to DecodeJpeg, whose frame holds no C++ object
// with a destructor, so the jump skips nothing that needs cleaning up.
#include "Pictures.h"

#include "ClassesErrors.h"
#include "Streams.h"
#include "UnicodeText.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <fstream>

#include <jpeglib.h>

namespace {

// Public must stay the first member: libjpeg hands back only a pointer to its jpeg_error_mgr, and
// JpegErrorExit casts that pointer to the whole struct to reach Jump and Message.
struct TJpegErrorManager {
    jpeg_error_mgr Public;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr Info)
{
    auto* Errors = reinterpret_cast<TJpegErrorManager*>(Info->err);
    // The text goes into the caller's struct, so it outlives both the jump and DecodeJpeg's frame.
    Errors->Public.format_message(Info, Errors->Message);
    std::longjmp(Errors->Jump, 1);
}

// Over any camera's photo, far under what a damaged header can announce.
constexpr std::uint64_t kMaxJpegPixels = 8192 * 8192;

// Warnings (a damaged but readable image) are not printed.
void JpegOutputMessage(j_common_ptr) {}

// Decodes Data into Pixels (RGB rows); answers false with Errors->Message
// set when the data is not a JPEG image the decoder can read.
bool DecodeJpeg(const std::vector<Byte>& Data, std::vector<Byte>& Pixels, int& Width, int& Height,
                TJpegErrorManager& Errors)
{
    jpeg_decompress_struct Info;
    Info.err = jpeg_std_error(&Errors.Public);
    Errors.Public.error_exit = JpegErrorExit;
    Errors.Public.output_message = JpegOutputMessage;
    // Answers 0 now and 1 when JpegErrorExit jumps back here. It is armed before the first libjpeg
    // call that can report an error, because the callback has to have somewhere to go.
    if (setjmp(Errors.Jump) != 0) {
        jpeg_destroy_decompress(&Info);
        return false;
    }
    jpeg_create_decompress(&Info);
    jpeg_mem_src(&Info, Data.data(), static_cast<unsigned long>(Data.size()));
    jpeg_read_header(&Info, TRUE);
    // A few header bytes can announce 65,500 x 65,500 pixels: refuse more
    // than a photo has before any memory is taken for them, and hold the
    // decoder's own buffers (whole-image ones for progressive files) to a
    // matching amount.
    if (std::uint64_t(Info.image_width) * Info.image_height > kMaxJpegPixels) {
        // The refusal uses the same buffer as the decoder's own errors, so the caller reports both
        // in one way.
        std::snprintf(Errors.Message, sizeof Errors.Message, "Image is too large (%u x %u pixels)",
                      static_cast<unsigned>(Info.image_width), static_cast<unsigned>(Info.image_height));
        jpeg_destroy_decompress(&Info);
        return false;
    }
    // Eight bytes for each pixel of the limit, 536,870,912 in all. The memory manager exists only
    // after jpeg_create_decompress, and the bound must be set before jpeg_start_decompress takes
    // its buffers.
    Info.mem->max_memory_to_use = static_cast<long>(kMaxJpegPixels * 8);
    // Asking for RGB makes greyscale and YCbCr files come out with the three bytes a pixel that
    // RowBytes counts on.
    Info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&Info);
    const std::size_t RowBytes = std::size_t(Info.output_width) * 3;
    Pixels.resize(RowBytes * Info.output_height);
    // jpeg_read_scanlines advances output_scanline, which both ends the loop and places the next
    // row: at a width of 37 a row takes 111 bytes, so scanline 2 starts at byte 222.
    while (Info.output_scanline < Info.output_height) {
        JSAMPROW Row = Pixels.data() + RowBytes * Info.output_scanline;
        jpeg_read_scanlines(&Info, &Row, 1);
    }
    Width = static_cast<int>(Info.output_width);
    Height = static_cast<int>(Info.output_height);
    jpeg_finish_decompress(&Info);
    jpeg_destroy_decompress(&Info);
    return true;
}

// Starts at the stream's current position and stops when Read answers 0 or less, so the stream's
// size is not needed.
std::vector<Byte> ReadRest(TStream& Stream)
{
    std::vector<Byte> Data;
    Byte Chunk[65536];
    for (int Count; (Count = Stream.Read(Chunk, sizeof Chunk)) > 0;)
        Data.insert(Data.end(), Chunk, Chunk + Count);
    return Data;
}

WideString LowerExtension(const WideString& FileName)
{
    // Searching for the last dot or slash together keeps a dot in a folder name from counting:
    // "a.b/photo" stops at the slash and gives an empty extension, while "a/Photo.JPG" gives
    // ".jpg", dot included.
    const std::size_t Dot = FileName.find_last_of(u"./");
    if (Dot == WideString::npos || FileName[Dot] != u'.')
        return {};
    WideString Ext = FileName.substr(Dot);
    for (WideChar& C : Ext)
        if (C >= u'A' && C <= u'Z')
            C = static_cast<WideChar>(C - u'A' + u'a');
    return Ext;
}

} // namespace

void TGraphic::LoadFromFile(const WideString& FileName)
{
    std::ifstream File(Utf16ToUtf8(FileName), std::ios::binary);
    if (!File)
        throw EFOpenError(u"Cannot open file " + FileName);
    TMemoryStream Stream;
    char Chunk[65536];
    // The last, short read fails but still reports its bytes through gcount. A file of 70,000
    // bytes comes as 65,536 and then 4,464, and the read after that counts 0 and ends the loop.
    while (File.read(Chunk, sizeof Chunk) || File.gcount() > 0)
        Stream.WriteBuffer(Chunk, static_cast<int>(File.gcount()));
    // Reaching the end of the file sets other flags than bad, which stands for a real read error.
    if (File.bad())
        throw EFOpenError(u"Cannot open file " + FileName);
    // Writing left the position at the end, and LoadFromStream reads from the current position.
    Stream.SetPosition(0);
    LoadFromStream(Stream);
}

void TJPEGImage::LoadFromStream(TStream& Stream)
{
    const std::vector<Byte> Data = ReadRest(Stream);
    std::vector<Byte> Pixels;
    int Width = 0;
    int Height = 0;
    TJpegErrorManager Errors{};
    if (!DecodeJpeg(Data, Pixels, Width, Height, Errors))
        throw EInvalidGraphic(u"JPEG error: " + Utf8ToUtf16(Errors.Message));
    // Decoding went into locals, so a failed load has thrown before this point and the old size
    // and pixels stand.
    FPixels = std::move(Pixels);
    FWidth = Width;
    FHeight = Height;
}

TColor TJPEGImage::Pixel(int X, int Y) const
{
    // Pixel (1, 2) of an image 37 wide starts at byte (2 * 37 + 1) * 3 = 225. TColor holds red in
    // its low byte, so red 200, green 40, blue 10 gives 0x0A28C8.
    const Byte* P = FPixels.data() + (std::size_t(Y) * std::size_t(FWidth) + std::size_t(X)) * 3;
    return TColor(P[0]) | TColor(P[1]) << 8 | TColor(P[2]) << 16;
}

void TJPEGImage::Draw(TCanvas* Canvas, const TRect& Rect) const
{
    if (FWidth == 0 || FHeight == 0)
        return;
    if (!FDrawn) {
        FDrawn = std::make_shared<TBitmap>();
        FDrawn->SetHandle(WidgetSet().CreateBitmapFromRGB(FWidth, FHeight, FPixels.data()));
    }
    Canvas->StretchDraw(Rect, *FDrawn);
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const
{
    auto Copy = std::make_unique<TJPEGImage>();
    Copy->FWidth = FWidth;
    Copy->FHeight = FHeight;
    Copy->FPixels = FPixels;
    // The converted bitmap is shared with the copy rather than made again; if the source was not
    // drawn yet the pointer is empty and the copy converts its own pixels when drawn.
    Copy->FDrawn = FDrawn;
    return Copy;
}

void TBitmapImage::LoadFromStream(TStream& Stream)
{
    const std::vector<Byte> Data = ReadRest(Stream);
    FBitmap.LoadFromData(Data.data(), Data.size());
}

void TBitmapImage::Draw(TCanvas* Canvas, const TRect& Rect) const
{
    Canvas->StretchDraw(Rect, FBitmap);
}

std::unique_ptr<TGraphic> TBitmapImage::Clone() const
{
    auto Copy = std::make_unique<TBitmapImage>();
    // FBitmap is const inside this const method, while Assign takes a plain pointer.
    Copy->FBitmap.Assign(const_cast<TBitmap*>(&FBitmap));
    return Copy;
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

int TPicture::Width() const
{
    return FGraphic ? FGraphic->Width() : 0;
}

int TPicture::Height() const
{
    return FGraphic ? FGraphic->Height() : 0;
}

void TPicture::LoadFromFile(const WideString& FileName)
{
    // The extension alone picks the decoder, before the file is opened, so an unknown one raises
    // EInvalidGraphic even when the file does not exist.
    const WideString Ext = LowerExtension(FileName);
    std::unique_ptr<TGraphic> Loaded;
    if (Ext == u".jpg" || Ext == u".jpeg")
        Loaded = std::make_unique<TJPEGImage>();
    else if (Ext == u".png" || Ext == u".bmp" || Ext == u".gif")
        Loaded = std::make_unique<TBitmapImage>();
    else
        throw EInvalidGraphic(u"Unknown picture file extension (" + Ext + u")");
    // The new graphic is loaded before it replaces the old one, so an exception here leaves
    // FGraphic alone and OnChange does not run.
    Loaded->LoadFromFile(FileName);
    SetGraphic(std::move(Loaded));
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> Value)
{
    // This frees the previous graphic, so a pointer obtained from Graphic() earlier must not be
    // used afterwards.
    FGraphic = std::move(Value);
    if (OnChange)
        OnChange(this);
}

void TPicture::Assign(TPersistent* Source)
{
    if (Source == nullptr) {
        SetGraphic(nullptr);
        return;
    }
    auto* Other = dynamic_cast<TPicture*>(Source);
    if (Other == nullptr) {
        // The base class asks Source to assign itself through AssignTo, which raises unless
        // Source's class overrides it.
        TPersistent::Assign(Source);
        return;
    }
    // Assigning a picture to itself changes nothing and does not run OnChange; an empty source
    // empties this picture.
    if (Other != this)
        SetGraphic(Other->FGraphic ? Other->FGraphic->Clone() : nullptr);
}

WideString TPicture::GraphicFilter()
{
    // Descriptions and masks alternate between bars, with semicolons inside a mask. The extensions
    // must be kept in step with those LoadFromFile accepts.
    return u"All (*.jpg;*.jpeg;*.png;*.bmp;*.gif)|*.jpg;*.jpeg;*.png;*.bmp;*.gif|"
           u"JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|"
           u"Portable Network Graphics (*.png)|*.png|Bitmaps (*.bmp)|*.bmp|"
           u"GIF Image (*.gif)|*.gif";
}
