/*
 * Runs the standard edit actions and the exit action against real controls on a shown form. The
 * fixture puts five actions in one list beside an edit, a memo and a button; a test moves the
 * focus, then checks what the actions do and, through States, which of them are enabled. The
 * clipboard and the application's main form are shared by the whole process, so the tests set the
 * clipboard before relying on it, and the exit test puts the main form back.
 */
#include "OrvStdActns.h"

#include "Clipbrd.h"
#include "OrvForms.h"
#include "OrvStdCtrls.h"

#include <gtest/gtest.h>

namespace {
struct OrvEditActions : ::testing::Test {
    // The members are initialised in the order they are declared: Form first, because it owns
    // everything made after it, then List, because Add hands it to each action.
    TOrvForm Form{nullptr};
    TOrvActionList* List = new TOrvActionList(&Form);
    TOrvEditCut* Cut = Add<TOrvEditCut>();
    TOrvEditCopy* Copy = Add<TOrvEditCopy>();
    TOrvEditPaste* Paste = Add<TOrvEditPaste>();
    TOrvEditSelectAll* SelectAll = Add<TOrvEditSelectAll>();
    TOrvEditUndo* Undo = Add<TOrvEditUndo>();
    TOrvEdit* Edit = Control<TOrvEdit>();
    TOrvMemo* Memo = Control<TOrvMemo>();
    TOrvButton* Button = Control<TOrvButton>();

    template <class T>
    T* Add()
    {
        auto* Action = new T(&Form);
        Action->SetActionList(List);
        return Action;
    }
    template <class T>
    T* Control()
    {
        auto* Made = new T(&Form);
        Made->SetParent(&Form);
        return Made;
    }
    void SetUp() override
    {
        // The call is made for its effect: it makes sure the application object exists before any
        // action runs.
        Application(); // the application routes actions to the focused control
        Memo->SetTop(40);
        Button->SetTop(140);
        Form.Show();
    }
    void Focus(TWinControl* Control)
    {
        Control->SetFocus();
        // Lets the messages caused by the focus change be handled before a test looks at the
        // actions.
        Application()->ProcessMessages();
    }
    // The enabled states of cut, copy, paste, select all and undo.
    std::vector<bool> States()
    {
        std::vector<bool> Result;
        for (TCustomAction* Action : std::initializer_list<TCustomAction*>{Cut, Copy, Paste, SelectAll, Undo}) {
            // Enabled is only as recent as the last Update, so each action is updated just before
            // it is read.
            Action->Update();
            Result.push_back(Action->Enabled());
        }
        return Result;
    }
};
} // namespace

TEST_F(OrvEditActions, CutCopyPasteSelectAllAndUndoWorkOnTheFocusedEditThroughTheClipboard)
{
    // Starts from an empty clipboard, so paste is disabled at first and its later enabling can
    // only come from the copy and cut below.
    Clipboard()->Clear();
    OrvControl_SetText(Edit, u"Ελληνικά 中文");
    Focus(Edit);
    ASSERT_TRUE(Edit->Focused());
    EXPECT_EQ(States(), (std::vector<bool>{false, false, false, true, false}));

    EXPECT_TRUE(SelectAll->Execute());
    EXPECT_EQ(Edit->SelText(), u"Ελληνικά 中文");
    EXPECT_EQ(States(), (std::vector<bool>{true, true, false, true, false}));

    // Eight Greek letters and a space come first, so the two Chinese characters start at 9.
    Edit->SetSelStart(9);
    Edit->SetSelLength(2);
    EXPECT_TRUE(Copy->Execute());
    EXPECT_EQ(Clipboard()->AsText(), u"中文");
    EXPECT_TRUE(Cut->Execute());
    EXPECT_EQ(OrvControl_GetText(Edit), u"Ελληνικά ");
    // The cut removed the selection, so cut and copy are off again, while paste and undo now have
    // something to work with.
    EXPECT_EQ(States(), (std::vector<bool>{false, false, true, true, true}));

    EXPECT_TRUE(Undo->Execute());
    EXPECT_EQ(OrvControl_GetText(Edit), u"Ελληνικά 中文");

    // Selects the first word without its space; the two characters on the clipboard replace it and
    // the space stays.
    Edit->SetSelStart(0);
    Edit->SetSelLength(8);
    EXPECT_TRUE(Paste->Execute());
    EXPECT_EQ(OrvControl_GetText(Edit), u"中文 中文");

    // The memo acts on its own text.
    OrvControl_SetText(Memo, u"α\r\nβ");
    Focus(Memo);
    EXPECT_TRUE(SelectAll->Execute());
    EXPECT_TRUE(Copy->Execute());
    // The clipboard gives the memo's CR LF back as a single LF.
    EXPECT_EQ(Clipboard()->AsText(), u"α\nβ");
}

TEST_F(OrvEditActions, TheyAreDisabledWithoutAnEditAndFollowAReadOnlyEdit)
{
    // With text on the clipboard, a disabled paste can only be due to the missing or read-only
    // edit.
    Clipboard()->SetAsText(u"中文");
    OrvControl_SetText(Edit, u"Ωμέγα");
    Focus(Button);
    EXPECT_EQ(States(), (std::vector<bool>{false, false, false, false, false}));
    EXPECT_FALSE(SelectAll->Execute());

    Edit->SetReadOnly(true);
    Focus(Edit);
    Edit->SelectAll();
    // A read-only edit still allows copy and select all, which do not change its text.
    EXPECT_EQ(States(), (std::vector<bool>{false, true, false, true, false}));

    // An action given its edit acts on it wherever the focus is.
    Edit->SetReadOnly(false);
    SelectAll->SetControl(Memo);
    OrvControl_SetText(Memo, u"Ψ");
    EXPECT_TRUE(SelectAll->Execute());
    EXPECT_EQ(Memo->SelText(), u"Ψ");
    // The memo is deleted while the action still refers to it; the action must drop its pointer
    // and not keep one to a destroyed control.
    delete Memo;
    EXPECT_EQ(SelectAll->Control(), nullptr);
}

TEST_F(OrvEditActions, WideCaptionsAndHintsAreAssignedWithTheAction)
{
    Cut->SetCaption(u"Απο&κοπή");
    Cut->SetHint(u"Αποκοπή|Μεταφέρει το επιλεγμένο κείμενο");
    // Has no owner and no action list, so the caption and hint can only have come from Assign.
    TOrvEditCut Other(nullptr);
    Other.Assign(Cut);
    EXPECT_EQ(Other.Caption(), u"Απο&κοπή");
    EXPECT_EQ(Other.Hint(), u"Αποκοπή|Μεταφέρει το επιλεγμένο κείμενο");
    EXPECT_NE(dynamic_cast<IWideCustomAction*>(&Other), nullptr);
}

// The exit action closes the program's main form unless a handler of its
// own carries it out; its caption and hint are the layer's wide ones.
TEST(OrvFileExit, ClosesTheMainFormUnlessItsOwnHandlerActs)
{
    TOrvForm Main(nullptr);
    int Closes = 0;
    Main.OnClose = [&](TObject*, TCloseAction& Action) {
        ++Closes;
        Action = caNone; // keeps the test's application running
    };
    // Main is a local, so the previous main form is kept and put back before Main is destroyed.
    TCustomForm* Previous = Application()->MainForm();
    Application()->SetMainForm(&Main);
    TOrvFileExit Exit(nullptr);
    EXPECT_TRUE(Exit.Execute());
    EXPECT_EQ(Closes, 1);

    int Own = 0;
    // A handler replaces the action's own work: Own goes up and Closes stays at 1.
    Exit.OnExecute = [&](TObject*) { ++Own; };
    EXPECT_TRUE(Exit.Execute());
    EXPECT_EQ(Own, 1);
    EXPECT_EQ(Closes, 1);
    Exit.OnExecute = nullptr;
    Exit.SetEnabled(false);
    // A disabled action reports false and closes nothing, even with its handler removed.
    EXPECT_FALSE(Exit.Execute());
    EXPECT_EQ(Closes, 1);
    Application()->SetMainForm(Previous);
    EXPECT_FALSE(Application()->Terminated());

    Exit.SetCaption(u"Έ&ξοδος");
    Exit.SetHint(u"Έξοδος|Τερματίζει το πρόγραμμα");
    TOrvFileExit Other(nullptr);
    Other.Assign(&Exit);
    EXPECT_EQ(Other.Caption(), u"Έ&ξοδος");
    EXPECT_EQ(Other.Hint(), u"Έξοδος|Τερματίζει το πρόγραμμα");
    EXPECT_NE(dynamic_cast<IWideCustomAction*>(&Other), nullptr);
}
