// Forms, frames and data modules, the application object and the screen.
//
// A form is a top-level window (or an MDI child inside its frame's MDI
// client); it loads its form resource while it is constructed (each class
// with a resource calls LoadFormResource from its constructor, naming the
// class above it), shows modally in a nested message loop, closes through
// CloseQuery and OnClose, and may preview its controls' keys.
//
// The application drives the program: it takes posted messages from the
// queue (WinUser.h) after the toolkit's events, runs the message hooks and
// OnMessage on each, and when nothing is left it updates the actions of the
// visible forms and runs OnIdle before it waits.
//
// Invariants:
//  - Screen lists every form and data module from construction to
//    destruction; the application's MainForm is the first form made through
//    CreateForm.
//  - ShowModal returns only with a non-zero ModalResult, which a cancelled
//    close (OnClose with caNone, CloseQuery false) sets back to 0.
#pragma once

#include "Controls.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "WinUser.h"

#include <functional>
#include <vector>

class TCustomForm;
class THintWindow;

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
// The buttons of a window's title bar. Without biSystemMenu a window has
// neither a close box nor a window menu.
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = unsigned;
inline constexpr TBorderIcons BorderIcon(TBorderIcon I) { return 1u << I; }
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// Form states.
using TFormState = unsigned;
inline constexpr TFormState fsCreating = 0x01;
inline constexpr TFormState fsModal = 0x02;
inline constexpr TFormState fsCreatedMDIChild = 0x04;
inline constexpr TFormState fsShowing = 0x08;

// A window whose children may reach beyond its client area: it scrolls
// over the rectangle that holds them all.
class TScrollingWinControl : public TWinControl {
public:
    explicit TScrollingWinControl(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The vertical scroll position in pixels (0 without a window).
    int VertScrollPosition();
    void SetVertScrollPosition(int Value);

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
};

class TScrollBox : public TScrollingWinControl {
public:
    explicit TScrollBox(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

class TCustomForm : public TWinControl {
public:
    // An empty form; a class with a form resource
    // calls LoadFormResource from its own constructor.
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void Show();
    void Hide();
    // Shows the form modally and answers its ModalResult. Raises
    // EInvalidOperation "Cannot make a visible window modal" for a form that
    // is shown already.
    virtual int ShowModal();
    void Close();
    virtual bool CloseQuery();
    // Frees the form once the messages already queued are handled.
    void Release();
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value);
    TFormState FormState() const { return FFormState; }

    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle Value);
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons Value);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition Value) { FPosition = Value; }
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState Value);
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool Value) { FKeyPreview = Value; }
    TMainMenu* Menu() const { return FMenu; }
    void SetMenu(TMainMenu* Value);
    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* Value);
    bool Active() const { return FActive; }

    // ---- MDI ----
    // The MDI client of an MDI frame, nullptr for other forms.
    HWND ClientHandle() const { return FClientHandle; }
    int MDIChildCount() const;
    TCustomForm* MDIChildren(int Index) const;
    TCustomForm* ActiveMDIChild() const;

    // Updates the action links of the form's controls and menu items.
    virtual void UpdateActions();
    // Offers Action to the form's controls (the hint action to a status bar).
    bool DispatchAction(TBasicAction* Action);

    bool Showing() const override;
    bool HasParent() const override { return false; }
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    bool ExecuteAction(TBasicAction* Action) override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    // Reads the form resources of every class from RootAncestor (exclusive)
    // down to this form's class and runs OnCreate; raises EResNotFound
    // "Resource %s not found" with the class name when there is none. Called
    // from the constructor of each class that has a resource.
    void LoadFormResource(const TClassInfo& RootAncestor);

protected:
    void DoCreate();
    // OnDestroy, once: from BeforeDestruction, while the form and what it owns
    // are whole, or from the destructor for a form not freed with delete.
    void DoDestroy();
    void BeforeDestruction() override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Dispatch(TMessage& Message) override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    bool KeyPreviewActive() const override { return FKeyPreview; }
    bool IsShortCut(Word Key, TShiftState Shift) override;
    virtual void DoClose(TCloseAction& Action);
    virtual void DoShow();
    virtual void DoHide();
    virtual void Activate();
    virtual void Deactivate();
    virtual void WMClose(TMessage& Message);
    virtual void WMCommand(TMessage& Message);
    virtual void WMMDIActivate(TMessage& Message);
    virtual void WMActivate(TMessage& Message);

    TFormState FFormState = 0;

private:
    friend class TApplication;
    void CloseModal();
    void PlaceOnScreen();
    void AttachMenu();
    void MergeIntoFrame(bool Merge);
    void CMRelease(TMessage& Message);
    void CMVisibleChanged(TMessage& Message) override;

    TFormStyle FFormStyle = fsNormal;
    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons = BorderIcon(biSystemMenu) | BorderIcon(biMinimize) | BorderIcon(biMaximize);
    TPosition FPosition = poDesigned;
    bool FPlaced = false;
    TWindowState FWindowState = wsNormal;
    bool FKeyPreview = false;
    TMainMenu* FMenu = nullptr;
    TWinControl* FActiveControl = nullptr;
    bool FActive = false;
    TModalResult FModalResult = mrNone;
    HWND FClientHandle = nullptr;
};

class TForm : public TCustomForm {
public:
    using TCustomForm::TCustomForm;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

// A frame: a group of controls with its own form resource, placed on forms.
class TCustomFrame : public TWinControl {
public:
    explicit TCustomFrame(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    TComponent* GetChildOwner() override { return this; }
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

protected:
    // As TCustomForm::LoadFormResource, without OnCreate.
    void LoadFormResource(const TClassInfo& RootAncestor);
};

class TFrame : public TCustomFrame {
public:
    using TCustomFrame::TCustomFrame;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

class TDataModule : public TComponent {
public:
    explicit TDataModule(TComponent* AOwner);
    ~TDataModule() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;

protected:
    void LoadFormResource(const TClassInfo& RootAncestor);
    // OnDestroy, once, as for a form.
    void DoDestroy();
    void BeforeDestruction() override;
};

// The hint window: a borderless top-level window showing a hint's text.
class THintWindow : public TCustomControl {
public:
    explicit THintWindow(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    virtual void ActivateHint(const TRect& Rect, const WideString& AHint);
    virtual void ActivateHintData(const TRect& Rect, const WideString& AHint, void* Data);
    virtual TRect CalcHintRect(int MaxWidth, const WideString& AHint, void* Data);
    void ReleaseHandle();

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
};

using TMessageEvent = std::function<void(TMsg& Msg, bool& Handled)>;
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;
// A hook of the application's own messages: true when it handled the message.
using TWindowHook = std::function<bool(TMessage& Message)>;
// A hook of every message taken from the queue, before it is dispatched; it
// may change the message (WM_NULL drops it).
using TGetMessageHook = std::function<void(TMsg& Msg)>;

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Makes a form owned by the application; the first becomes MainForm.
    template <class T>
    T* CreateForm(T*& Reference)
    {
        Reference = new T(this);
        if (FMainForm == nullptr)
            if (auto* Form = dynamic_cast<TCustomForm*>(Reference))
                FMainForm = Form;
        return Reference;
    }
    TCustomForm* MainForm() const { return FMainForm; }
    void SetMainForm(TCustomForm* Value) { FMainForm = Value; }

    // Gives every window the program's picture "MAINICON" as its icon, when
    // the program has one; shows the main form and handles messages until
    // Terminate; then frees the forms and data modules it owns, the last made
    // first.
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Handles everything pending, without waiting.
    void ProcessMessages();
    // Handles one message, or runs the idle work and waits for the next.
    void HandleMessage();
    bool ProcessMessage();

    // Shows an exception that escaped a handler: OnException when set,
    // else ShowException (nothing for EAbort).
    void HandleException(TObject* Sender);
    void ShowException(const std::exception& E);

    // The application's own message procedure: hooks first.
    void WndProc(TMessage& Message);
    LRESULT Perform(Cardinal Msg, WPARAM WParam, LPARAM LParam);
    void HookMainWindow(const TWindowHook* Hook);
    void UnhookMainWindow(const TWindowHook* Hook);
    void AddGetMessageHook(const TGetMessageHook* Hook);
    void RemoveGetMessageHook(const TGetMessageHook* Hook);

    const WideString& Title() const { return FTitle; }
    void SetTitle(const WideString& Value) { FTitle = Value; }
    const WideString& Hint() const { return FHint; }
    // Runs OnHint, or the hint action that status bars pick up.
    void SetHint(const WideString& Value);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value) { FShowHint = Value; }
    bool HintShortCuts() const { return ShowShortCutsInHints; }
    void SetHintShortCuts(bool Value) { ShowShortCutsInHints = Value; }
    // Milliseconds the mouse rests on a control before its hint shows, and
    // then until the hint goes.
    int HintPause() const { return FHintPause; }
    void SetHintPause(int Value) { FHintPause = Value; }
    int HintHidePause() const { return FHintHidePause; }
    void SetHintHidePause(int Value) { FHintHidePause = Value; }
    // Shows the hint of the control under CursorPos (screen coordinates), or
    // of Control when it is given.
    void ActivateHint(TPoint CursorPos, TControl* Control = nullptr);
    void CancelHint();
    THintWindow* HintWindow() const { return FHintWindow; }

    void ModalStarted() { ++FModalLevel; }
    void ModalFinished() { --FModalLevel; }
    int ModalLevel() const { return FModalLevel; }
    // Runs the idle work once (action updates, OnIdle).
    void DoIdleWork(bool& Done);

    TMessageEvent OnMessage;
    TIdleEvent OnIdle;
    TExceptionEvent OnException;
    TNotifyEvent OnHint;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void Idle();
    void DispatchAppAction(TMessage& Message);
    // Starts the wait for the hint of the control now under the mouse.
    void MouseIdle();
    void StartHintTimer(int Milliseconds, std::function<void()> Then);

    TCustomForm* FMainForm = nullptr;
    bool FTerminated = false;
    WideString FTitle;
    WideString FHint;
    bool FShowHint = true;
    int FHintPause = 500;
    int FHintHidePause = 2500;
    TControl* FHintControl = nullptr; // compared only: may be gone
    Cardinal FHintTimer = 0;
    int FModalLevel = 0;
    THintWindow* FHintWindow = nullptr;
    std::vector<const TWindowHook*> FWindowHooks;
    std::vector<const TGetMessageHook*> FGetMessageHooks;
};

class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    int FormCount() const { return static_cast<int>(FForms.size()); }
    TCustomForm* Forms(int Index) const { return FForms.at(static_cast<std::size_t>(Index)); }
    int DataModuleCount() const { return static_cast<int>(FDataModules.size()); }
    TDataModule* DataModules(int Index) const { return FDataModules.at(static_cast<std::size_t>(Index)); }
    TCustomForm* ActiveForm() const { return FActiveForm; }
    TWinControl* ActiveControl() const { return FActiveControl; }
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    int Width() const;
    int Height() const;
    // The installed font families, sorted.
    const std::vector<WideString>& Fonts();
    TFont* HintFont() { return &FHintFont; }

private:
    friend class TCustomForm;
    friend class TDataModule;
    friend class TApplication;
    std::vector<TCustomForm*> FForms;
    std::vector<TDataModule*> FDataModules;
    TCustomForm* FActiveForm = nullptr;
    TWinControl* FActiveControl = nullptr;
    TCursor FCursor = crDefault;
    std::vector<WideString> FFonts;
    TFont FHintFont;
};

// A top-level window's rectangle moved, and shrunk where it is larger, so
// that it lies within the screen's work area.
TRect KeepOnWorkArea(const TRect& R);

// The hint window class the application shows hints with.
extern const TClassInfo* HintWindowClass;

TApplication* Application();
TScreen* Screen();

void RegisterFormClasses();
