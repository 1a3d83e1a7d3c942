// The window functions the suite calls by their platform names, over the
// widget set: sending and posting messages, the posted-message queue, window
// texts, and message boxes.
//
// The posted-message queue is the program's own (the toolkit's events are
// delivered straight to the window procedures): messages are taken from it in
// the order they were posted, and PeekMessageW can look at or remove any of
// them by window and number range. A message posted to no window (nullptr)
// goes to the application.
//
// Message boxes, the file and folder dialogs and the one-line input query go
// through one replaceable prompt handler, so tests answer them; the default
// is the widget set's dialogs.
#pragma once

#include "WidgetSet.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

struct TMsg {
    HWND Window = nullptr;
    Cardinal Message = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
};

inline constexpr Cardinal PM_NOREMOVE = 0;
inline constexpr Cardinal PM_REMOVE = 1;

LRESULT SendMessageW(HWND Window, Cardinal Msg, WPARAM WParam, LPARAM LParam);
// Queues the message; false for a window that no longer exists. Other threads
// may post to no window (nullptr) only.
bool PostMessageW(HWND Window, Cardinal Msg, WPARAM WParam, LPARAM LParam);
// The first queued message for Window (nullptr: any) with a number in
// [MsgMin, MsgMax] (both 0: any); with PM_REMOVE it leaves the queue.
bool PeekMessageW(TMsg& Msg, HWND Window, Cardinal MsgMin, Cardinal MsgMax, Cardinal RemoveMsg);
// Hands a message taken from the queue to its window's procedure (or, for
// no window, to the thread-message handler).
LRESULT DispatchMessageW(const TMsg& Msg);
// Where messages posted to no window go (the application sets it).
void SetThreadMessageHandler(TWindowProcedure Handler);

bool IsWindow(HWND Window);
// The platform's windows are Unicode windows.
inline bool IsWindowUnicode(HWND Window) { return IsWindow(Window); }
bool SetWindowTextW(HWND Window, const WideString& Text);
int GetWindowTextLengthW(HWND Window);
// Copies at most MaxCount - 1 characters and a terminator; answers the count.
int GetWindowTextW(HWND Window, WideChar* Buffer, int MaxCount);

// The state of a key or mouse button (a VK_ value) at this moment, not at the
// input event being delivered: the high bit (0x8000) is set while it is held.
std::int16_t GetAsyncKeyState(int VirtualKey);

// Message boxes: MB_ flags, answers ID_ values.
inline constexpr Cardinal MB_OK = 0x00;
inline constexpr Cardinal MB_OKCANCEL = 0x01;
inline constexpr Cardinal MB_YESNOCANCEL = 0x03;
inline constexpr Cardinal MB_YESNO = 0x04;
inline constexpr Cardinal MB_ICONERROR = 0x10;
inline constexpr Cardinal MB_ICONQUESTION = 0x20;
inline constexpr Cardinal MB_ICONWARNING = 0x30;
inline constexpr Cardinal MB_ICONINFORMATION = 0x40;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// What a prompt asks: a message box, a file to open or save, a folder, or a
// line of text.
enum class TPromptKind { MessageBox, OpenFile, SaveFile, Folder, InputQuery };

// A button of a message box that brings its own: the caption ("&" marks the
// hot key) and the answer it gives. A button answering 0 does not close the
// box.
struct TPromptButton {
    WideString Caption;
    int Result = 0;
};

// What a file dialog with a preview shows for the file the user points at:
// a caption, a note over the picture area, and the picture (owned by whoever
// answers; valid until the next call; nullptr: none).
struct TPromptPreview {
    WideString Label;
    WideString Note;
    HBITMAP Image = nullptr;
};

struct TPromptRequest {
    HWND Owner = nullptr;
    WideString Text;        // a message box's message
    WideString Caption;     // the window's title
    Cardinal Flags = MB_OK; // a message box's MB_ flags
    TPromptKind Kind = TPromptKind::MessageBox;
    // File dialogs. The filter is "Description|Pattern|...", a pattern one
    // or more masks separated by ";"; FilterIndex counts from 1.
    WideString Filter;
    int FilterIndex = 1;
    WideString InitialDir;
    WideString FileName;
    WideString DefaultExt; // without the dot
    bool MultiSelect = false;
    bool FileMustExist = false;
    bool OverwritePrompt = false;
    // Whether the file dialog lists a file or folder (full path); unset: all.
    std::function<bool(const WideString& Path)> IncludeItem;
    // A file dialog with a preview beside its list, and what its preview
    // button does.
    std::function<TPromptPreview(const WideString& Path)> Preview;
    std::function<void()> PreviewClick;
    // The preview button's picture; without one the button shows its hint.
    HBITMAP PreviewGlyph = nullptr;
    // A message box with buttons of its own (when Buttons is not empty they
    // replace those of the MB_ flags; the flags still give the icon). The
    // default button answers Return, the cancel button Esc and the close box;
    // -1 is none. Left and Top place the box on the screen, each -1 to centre
    // it that way.
    std::vector<TPromptButton> Buttons;
    int DefaultButton = -1;
    int CancelButton = -1;
    int Left = -1;
    int Top = -1;
    // An input query: Text is the prompt, Value the text offered, MaxLength
    // the most characters the answer may have (0: no limit).
    WideString Value;
    int MaxLength = 0;
};

struct TPromptAnswer {
    // A message box's answer, or IDOK / IDCANCEL for the others.
    TPromptAnswer(int AButton = IDCANCEL) : Button(AButton) {}
    TPromptAnswer(int AButton, std::vector<WideString> AFiles, int AFilterIndex = 1)
        : Button(AButton), Files(std::move(AFiles)), FilterIndex(AFilterIndex)
    {
    }
    int Button;
    // The chosen files (full paths) or the chosen folder.
    std::vector<WideString> Files;
    int FilterIndex = 1;
    // An input query's text; a handler that leaves it unset confirms the text
    // offered.
    std::optional<WideString> Value;
};

// A handler answers every kind of prompt; one written for message boxes
// only may answer a plain ID_ value, which chooses no file.
using TPromptHandler = std::function<TPromptAnswer(const TPromptRequest& Request)>;

// The one prompt service: the installed handler's answer, else the widget
// set's dialog. A file dialog's answer is IDOK only with at least one file;
// a chosen file name without an extension gets DefaultExt. An input query
// answers IDOK with its Value (cut to MaxLength) or IDCANCEL without one.
TPromptAnswer ShowPrompt(const TPromptRequest& Request);
int MessageBoxW(HWND Owner, const WideString& Text, const WideString& Caption, Cardinal Flags);
// Sounds the desktop's alert; the desktop has one alert sound, so Type (an
// MB_ICON* value) chooses none of its own.
bool MessageBeep(Cardinal Type);
// Installs Handler (an empty one restores the widget set's dialogs) and
// answers the one it replaces.
TPromptHandler SetPromptHandler(TPromptHandler Handler);
