// Helpers for the tests of controls and forms: a form text registered as the
// program's form resource, and the folder where rendering tests leave their
// images (ORV_TEST_ARTIFACTS). Used only by the *_test.cpp files.
#pragma once

#include "FormText.h"
#include "Forms.h"
#include "Graphics.h"
#include "Resources.h"
#include "Streams.h"
#include "UnicodeText.h"
#include "WidgetSet.h"

#include <cstdlib>
#include <list>
#include <string>

// Registers Text (the text form syntax) as the form resource Name.
inline void RegisterFormTextResource(const char16_t* Name, const std::string& Text)
{
    static std::list<std::string> Keep; // registered data must outlive the program's use of it
    TMemoryStream Source;
    Source.WriteBuffer(Text.data(), static_cast<int>(Text.size()));
    Source.SetPosition(0);
    TMemoryStream Output;
    ObjectTextToBinary(&Source, &Output);
    const std::string& Binary = Keep.emplace_back(reinterpret_cast<const char*>(Output.Memory()),
                                                  static_cast<std::size_t>(Output.Size()));
    RegisterResource(HInstance, TResourceId(RT_RCDATA), TResourceId(Name),
                     std::span<const Byte>(reinterpret_cast<const Byte*>(Binary.data()), Binary.size()));
}

// Saves Image as Name (".png") in the artifacts folder when one is named.
inline void SaveTestArtifact(const TBitmap& Image, const std::string& Name)
{
    const char* Folder = std::getenv("ORV_TEST_ARTIFACTS");
    if (Folder == nullptr || *Folder == 0)
        return;
    Image.SaveToFile(Utf8ToUtf16(std::string(Folder) + "/" + Name + ".png"));
}

// Shows Form, lets it paint, and saves its picture as Name in the artifacts folder.
inline void ShowAndSaveTestArtifact(TCustomForm& Form, const std::string& Name)
{
    Form.Show();
    Application()->ProcessMessages();
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(Form.Handle()));
    SaveTestArtifact(Image, Name);
}

// Drags with the left button from From (Source's client coordinates) to To
// (Target's): the press, a move past the drag threshold, the move onto the
// target and the release there. Every message goes to Source, as the mouse's
// capture sends them.
inline void DragWithTheMouse(TControl* Source, TPoint From, TControl* Target, TPoint To)
{
    const TPoint Over = Source->ScreenToClient(Target->ClientToScreen(To));
    Source->Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(From.X, From.Y));
    Source->Perform(WM_MOUSEMOVE, MK_LBUTTON, PointToLParam(From.X + 2 * DefaultDragThreshold, From.Y));
    Source->Perform(WM_MOUSEMOVE, MK_LBUTTON, PointToLParam(Over.X, Over.Y));
    Source->Perform(WM_LBUTTONUP, 0, PointToLParam(Over.X, Over.Y));
}

// The number of pixels of Image that differ from its top-left pixel.
inline int CountNonBackgroundPixels(const TBitmap& Image)
{
    const TColor Background = Image.Pixel(0, 0);
    int Count = 0;
    for (int Y = 0; Y < Image.Height(); ++Y)
        for (int X = 0; X < Image.Width(); ++X)
            if (Image.Pixel(X, Y) != Background)
                ++Count;
    return Count;
}

// The number of pixels of Image within Tolerance of Colour in each channel
// (a style may tint what it draws, such as the current row of a view).
inline int CountPixelsNear(const TBitmap& Image, TColor Colour, int Tolerance = 0x30)
{
    const TColor Target = ColorToRGB(Colour);
    int Count = 0;
    for (int Y = 0; Y < Image.Height(); ++Y)
        for (int X = 0; X < Image.Width(); ++X) {
            const TColor P = Image.Pixel(X, Y);
            bool Near = true;
            for (int Shift = 0; Shift < 24; Shift += 8) {
                const int D = ((P >> Shift) & 0xFF) - ((Target >> Shift) & 0xFF);
                Near = Near && D <= Tolerance && -D <= Tolerance;
            }
            Count += Near ? 1 : 0;
        }
    return Count;
}
