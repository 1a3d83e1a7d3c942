/*
 * Passes messages to window procedures and puts prompts to the user, with WidgetSet() doing the
 * platform work. Posted messages wait in one locked queue until PeekMessageW copies them out; the
 * caller then hands them to DispatchMessageW, which sends them synchronously like any other
 * message. Window texts are set and read by sending messages down that same path. Prompts go
 * through ShowPrompt, which brings a handler's or the widget set's answer into one agreed form.
 */
#include "WinUser.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

namespace {
// Worker threads post their results too, so the queue has a lock of its own.
std::mutex GQueueLock;
std::deque<TMsg> GQueue;
// GQueueLock covers GQueue alone; both handlers are read and replaced without it.
TWindowProcedure GThreadHandler;
TPromptHandler GPromptHandler;

bool Matches(const TMsg& M, HWND Window, Cardinal MsgMin, Cardinal MsgMax)
{
    if (Window != nullptr && M.Window != Window)
        return false;
    // Only a pair of zeros lifts the range: with MsgMin 5 and MsgMax 0 nothing matches.
    if (MsgMin == 0 && MsgMax == 0)
        return true;
    return M.Message >= MsgMin && M.Message <= MsgMax;
}
} // namespace

LRESULT SendMessageW(HWND Window, Cardinal Msg, WPARAM WParam, LPARAM LParam)
{
    TMessage Message{Msg, WParam, LParam, 0};
    if (Window == nullptr) {
        if (GThreadHandler)
            GThreadHandler(Message);
        return Message.Result;
    }
    if (!IsWindow(Window))
        return 0;
    if (TWindowProcedure Proc = WidgetSet().GetWindowProc(Window))
        Proc(Message);
    return Message.Result;
}

bool PostMessageW(HWND Window, Cardinal Msg, WPARAM WParam, LPARAM LParam)
{
    if (Window != nullptr && !IsWindow(Window))
        return false;
    {
        // The lock is released before WakeUp, so a thread that wakes can take the queue at once.
        std::lock_guard Guard(GQueueLock);
        GQueue.push_back({Window, Msg, WParam, LParam});
    }
    WidgetSet().WakeUp();
    return true;
}

bool PeekMessageW(TMsg& Msg, HWND Window, Cardinal MsgMin, Cardinal MsgMax, Cardinal RemoveMsg)
{
    std::lock_guard Guard(GQueueLock);
    auto It = std::find_if(GQueue.begin(), GQueue.end(),
                           [&](const TMsg& M) { return Matches(M, Window, MsgMin, MsgMax); });
    if (It == GQueue.end())
        return false;
    Msg = *It;
    // Without PM_REMOVE the message stays in place, and the same call finds it again.
    if ((RemoveMsg & PM_REMOVE) != 0)
        GQueue.erase(It);
    return true;
}

LRESULT DispatchMessageW(const TMsg& Msg)
{
    // A window destroyed after the message was posted gets nothing.
    return SendMessageW(Msg.Window, Msg.Message, Msg.WParam, Msg.LParam);
}

void SetThreadMessageHandler(TWindowProcedure Handler)
{
    GThreadHandler = std::move(Handler);
}

bool IsWindow(HWND Window)
{
    return Window != nullptr && WidgetSet().IsWindow(Window);
}

bool SetWindowTextW(HWND Window, const WideString& Text)
{
    if (!IsWindow(Window))
        return false;
    // The pointer into Text is lent for the duration of the send, so a procedure that keeps the
    // text must copy it.
    return SendMessageW(Window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text.c_str())) != 0;
}

int GetWindowTextLengthW(HWND Window)
{
    return static_cast<int>(SendMessageW(Window, WM_GETTEXTLENGTH, 0, 0));
}

int GetWindowTextW(HWND Window, WideChar* Buffer, int MaxCount)
{
    if (Buffer == nullptr || MaxCount <= 0)
        return 0;
    // Terminated first, so a window that does not answer WM_GETTEXT leaves an empty string.
    Buffer[0] = 0;
    return static_cast<int>(
        SendMessageW(Window, WM_GETTEXT, static_cast<WPARAM>(MaxCount), reinterpret_cast<LPARAM>(Buffer)));
}

std::int16_t GetAsyncKeyState(int VirtualKey)
{
    // The range is checked before the cast to Word, which would cut 0x10041 down to 0x41, a
    // different key.
    if (VirtualKey <= 0 || VirtualKey > 0xFF)
        return 0;
    return WidgetSet().IsKeyDownNow(static_cast<Word>(VirtualKey)) ? std::int16_t(-0x8000) : std::int16_t(0);
}

namespace {
bool HasExtension(const WideString& FileName)
{
    // For "/home/ann/v1.2/Notes" Name is 15 and Dot is 12, so the folder's dot does not count. A
    // dot that starts the name, as in ".profile", is no extension either.
    const std::size_t Name = FileName.find_last_of(u'/') + 1; // npos + 1 is 0
    const std::size_t Dot = FileName.find_last_of(u'.');
    return Dot != WideString::npos && Dot > Name;
}
} // namespace

TPromptAnswer ShowPrompt(const TPromptRequest& Request)
{
    TPromptAnswer Answer = GPromptHandler ? GPromptHandler(Request) : WidgetSet().Prompt(Request);
    if (Request.Kind == TPromptKind::MessageBox)
        return Answer;
    if (Request.Kind == TPromptKind::InputQuery) {
        // Any other button, IDNO for example, becomes a cancel, and a Value given with it is
        // dropped.
        if (Answer.Button != IDOK)
            return TPromptAnswer(IDCANCEL);
        WideString Value = Answer.Value.value_or(Request.Value);
        if (Request.MaxLength > 0 && Value.size() > static_cast<std::size_t>(Request.MaxLength))
            Value.resize(static_cast<std::size_t>(Request.MaxLength));
        Answer.Value = std::move(Value);
        return Answer;
    }
    // Empty names go first, so a list holding nothing else counts as no choice below.
    std::erase(Answer.Files, WideString());
    if (Answer.Button != IDOK || Answer.Files.empty())
        return TPromptAnswer(IDCANCEL);
    if (Request.Kind != TPromptKind::Folder && !Request.DefaultExt.empty())
        for (WideString& File : Answer.Files)
            if (!HasExtension(File))
                File += u"." + Request.DefaultExt;
    return Answer;
}

bool MessageBeep(Cardinal)
{
    WidgetSet().Beep();
    return true;
}

int MessageBoxW(HWND Owner, const WideString& Text, const WideString& Caption, Cardinal Flags)
{
    TPromptRequest Request;
    Request.Owner = Owner;
    Request.Text = Text;
    Request.Caption = Caption;
    Request.Flags = Flags;
    return ShowPrompt(Request).Button;
}

TPromptHandler SetPromptHandler(TPromptHandler Handler)
{
    return std::exchange(GPromptHandler, std::move(Handler));
}
