// The toolkit's dialogs answering the prompt service when no handler is set.
#include "WinUser.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QAbstractProxyModel>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
// Both types hold UTF-16 units, so the text is taken over as it stands. The length is passed
// along, so the copy does not stop at a null character.
WideString W(const QString& S)
{
    return WideString(reinterpret_cast<const WideChar*>(S.utf16()), static_cast<std::size_t>(S.size()));
}

// Runs Action on the file dialog once it is open.
void WhenTheFileDialogOpens(std::function<void(QFileDialog*)> Action)
{
    // ShowPrompt() blocks until the dialog closes, so the action has to be queued before the call.
    // The timer fires in the event loop that the dialog itself runs. Action must close the dialog,
    // or ShowPrompt() does not return.
    QTimer::singleShot(0, [Action = std::move(Action)] {
        for (QWidget* Top : QApplication::topLevelWidgets())
            if (auto* Dialog = qobject_cast<QFileDialog*>(Top); Dialog != nullptr && Dialog->isVisible()) {
                Action(Dialog);
                return;
            }
        ADD_FAILURE() << "no file dialog is open";
    });
}
} // namespace

// Reads the open dialog's title, filters and folder, then picks another filter and a file and
// accepts, so that one run checks both the request's way in and the answer's way out.
TEST(QtDialogs, TheFileDialogShowsTheRequestAndAnswersTheChosenFileAndFilter)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    QFile Existing(Folder.filePath(QStringLiteral("Partners.zel")));
    ASSERT_TRUE(Existing.open(QIODevice::WriteOnly));
    // The name is enough; the dialog needs the file to exist, not to hold anything.
    Existing.close();

    TPromptRequest Request;
    Request.Kind = TPromptKind::OpenFile;
    Request.Caption = u"\u00D6ffnen";
    // One entry for each case: a description without masks, one that shows the same masks, and one
    // that shows different masks.
    Request.Filter = u"Partner databases|*.zel|Old databases (*.mdb;*.MDB)|*.mdb;*.MDB|Pictures (*.png)|*.jpg";
    Request.FilterIndex = 2;
    Request.InitialDir = W(Folder.path());
    Request.FileMustExist = true;

    QString Title;
    QStringList Filters;
    QString SelectedFilter;
    QString Directory;
    WhenTheFileDialogOpens([&](QFileDialog* Dialog) {
        Title = Dialog->windowTitle();
        Filters = Dialog->nameFilters();
        SelectedFilter = Dialog->selectedNameFilter();
        Directory = Dialog->directory().absolutePath();
        // The request asked for filter 2. Moving to the first one shows that the answer reports
        // the user's choice and not the number passed in.
        Dialog->selectNameFilter(Filters.value(0));
        Dialog->selectFile(Existing.fileName());
        static_cast<QDialog*>(Dialog)->accept(); // QFileDialog hides its override
    });
    // With no handler set the prompt reaches the real dialog. The previous handler is put back
    // right after the call, so other tests find it unchanged.
    const TPromptHandler Previous = SetPromptHandler(nullptr);
    const TPromptAnswer Answer = ShowPrompt(Request);
    SetPromptHandler(Previous);

    EXPECT_EQ(W(Title), u"\u00D6ffnen");
    // Masks already shown in the description are not shown twice; masks
    // that differ from those shown are.
    EXPECT_EQ(Filters, (QStringList{QStringLiteral("Partner databases (*.zel)"),
                                    QStringLiteral("Old databases (*.mdb *.MDB)"),
                                    QStringLiteral("Pictures (*.png) (*.jpg)")}));
    EXPECT_EQ(SelectedFilter, Filters.value(1));
    EXPECT_EQ(Directory, QDir(Folder.path()).absolutePath());
    EXPECT_EQ(Answer.Button, IDOK);
    EXPECT_EQ(Answer.Files, std::vector<WideString>{W(Existing.fileName())});
    EXPECT_EQ(Answer.FilterIndex, 1);
}

TEST(QtDialogs, TheFileDialogListsWhatTheFilterIncludesAndShowsThePreview)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    QImage Picture(60, 40, QImage::Format_RGB32);
    Picture.fill(Qt::darkGreen);
    const QString Png = Folder.filePath(QStringLiteral("leaf.png"));
    ASSERT_TRUE(Picture.save(Png));
    QFile Hidden(Folder.filePath(QStringLiteral("hidden.tmp")));
    ASSERT_TRUE(Hidden.open(QIODevice::WriteOnly));
    Hidden.close();
    // The preview hands out a pointer to this image as its handle, so it has to live until the
    // dialog has closed.
    QImage Shown = Picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    TPromptRequest Request;
    Request.Kind = TPromptKind::OpenFile;
    Request.InitialDir = W(Folder.path());
    // Turns down only ".tmp", so the folders above the listed one pass and the list keeps its
    // root.
    Request.IncludeItem = [](const WideString& Path) { return !Path.ends_with(u".tmp"); };
    std::vector<WideString> Previewed;
    Request.Preview = [&](const WideString& Path) {
        Previewed.push_back(Path);
        TPromptPreview P;
        // The leading blank sets this caption apart from the dialog's other labels; the search
        // further down relies on it.
        P.Label = Path.empty() ? u"Picture:" : u" (60x40)";
        P.Note = u"(None)";
        // The first call comes with an empty path, before anything is chosen, and gets the note
        // instead of a picture.
        P.Image = Path.empty() ? nullptr : reinterpret_cast<HBITMAP>(&Shown);
        return P;
    };
    QImage Glyph(16, 16, QImage::Format_ARGB32_Premultiplied);
    Glyph.fill(Qt::red);
    Request.PreviewGlyph = reinterpret_cast<HBITMAP>(&Glyph);
    QStringList Listed;
    QString Label;
    bool GlyphShown = false;
    WhenTheFileDialogOpens([&](QFileDialog* Dialog) {
        // An icon with no text shows that the glyph was used and not the "Preview" caption that
        // stands in when there is none.
        if (auto* Button = Dialog->findChild<QToolButton*>(QStringLiteral("PreviewButton")))
            GlyphShown = !Button->icon().isNull() && Button->text().isEmpty();
        // The list shows the proxy's rows, while paths are looked up in the file system model
        // beneath it; indexes have to be mapped from one to the other.
        auto* Model = Dialog->proxyModel();
        auto* Files = static_cast<QFileSystemModel*>(Model->sourceModel());
        // The folder is read in the background.
        for (int Try = 0; Try < 100 && Files->rowCount(Files->index(Folder.path())) < 2; ++Try)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        // The user points at the picture in the list.
        auto* List = Dialog->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(List, nullptr);
        List->setCurrentIndex(Model->mapFromSource(Files->index(Png)));
        // Lets the selection's effects run before the label is read.
        QApplication::processEvents();
        for (QLabel* L : Dialog->findChildren<QLabel*>())
            if (L->text().startsWith(u' '))
                Label = L->text();
        // Counted through the proxy, so that Listed holds what the user sees and not what is in
        // the folder.
        const QModelIndex Root = Model->mapFromSource(Files->index(Folder.path()));
        for (int Row = 0; Row < Model->rowCount(Root); ++Row)
            Listed.append(Model->index(Row, 0, Root).data().toString());
        Dialog->resize(760, 420);
        // A picture of the dialog is saved only when the variable names a folder; the checks do
        // not depend on it.
        if (const char* Artifacts = std::getenv("ORV_TEST_ARTIFACTS"); Artifacts != nullptr && *Artifacts != 0)
            Dialog->grab().save(QString::fromUtf8(Artifacts) + QStringLiteral("/QtDialogs_preview.png"));
        Dialog->reject();
    });
    const TPromptHandler Previous = SetPromptHandler(nullptr);
    ShowPrompt(Request);
    SetPromptHandler(Previous);
    EXPECT_EQ(Listed, QStringList{QStringLiteral("leaf.png")});
    EXPECT_FALSE(Listed.contains(QStringLiteral("hidden.tmp")));
    EXPECT_EQ(Label, QStringLiteral(" (60x40)"));
    EXPECT_TRUE(GlyphShown);
    // back() on an empty vector is undefined, so the test has to stop here if the callback was not
    // called.
    ASSERT_FALSE(Previewed.empty());
    EXPECT_EQ(Previewed.back(), W(Png));
}

TEST(QtDialogs, TheFileDialogOpensInTheGivenFolderElseInTheDocumentsFolder)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const QString Given = Folder.filePath(QStringLiteral("Given"));
    const QString Documents = Folder.filePath(QStringLiteral("Dokumente"));
    const QString Config = Folder.filePath(QStringLiteral("config"));
    // Creates the folders for real, since the dialog's start folder must pass an isDir() check.
    // "Gone", used below, is left out on purpose.
    for (const QString& Made : {Given, Documents, Config})
        ASSERT_TRUE(QDir().mkpath(Made));
    QFile UserDirs(Config + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(UserDirs.open(QIODevice::WriteOnly));
    // On XDG desktops this file in the configuration folder names the user's documents folder.
    // Pointing XDG_CONFIG_HOME at it makes the expected folder independent of the machine.
    UserDirs.write("XDG_DOCUMENTS_DIR=\"" + Documents.toUtf8() + "\"\n");
    UserDirs.close();
    // An unset variable and an empty one both read as an empty string, so whether it was set is
    // noted separately for the clean-up at the end.
    const bool HadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray OldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", Config.toUtf8());

    // A folder that exists is used; none at all and one that does not exist both lead to the
    // documents folder.
    const struct {
        QString InitialDir;
        QString Expected;
    } Cases[] = {{Given, Given}, {QString(), Documents}, {Folder.filePath(QStringLiteral("Gone")), Documents}};
    const TPromptHandler Previous = SetPromptHandler(nullptr);
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.InitialDir.toStdString());
        for (const TPromptKind Kind : {TPromptKind::OpenFile, TPromptKind::SaveFile}) {
            TPromptRequest Request;
            Request.Kind = Kind;
            Request.InitialDir = W(Case.InitialDir);
            QString Directory;
            // Notes the folder and cancels at once; the answer does not matter here.
            WhenTheFileDialogOpens([&](QFileDialog* Dialog) {
                Directory = Dialog->directory().absolutePath();
                Dialog->reject();
            });
            ShowPrompt(Request);
            EXPECT_EQ(Directory, QDir(Case.Expected).absolutePath());
        }
    }
    SetPromptHandler(Previous);
    if (HadConfig)
        qputenv("XDG_CONFIG_HOME", OldConfig);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

TEST(QtDialogs, ClosingTheFileDialogIsACancel)
{
    TPromptRequest Request;
    Request.Kind = TPromptKind::SaveFile;
    // A save request that is turned down must bring no file names along with IDCANCEL.
    WhenTheFileDialogOpens([](QFileDialog* Dialog) { Dialog->reject(); });
    const TPromptHandler Previous = SetPromptHandler(nullptr);
    const TPromptAnswer Answer = ShowPrompt(Request);
    SetPromptHandler(Previous);
    EXPECT_EQ(Answer.Button, IDCANCEL);
    EXPECT_TRUE(Answer.Files.empty());
}

namespace {
// Runs Action on the open dialog of class T once it shows.
template <class T>
void WhenTheDialogOpens(std::function<void(T*)> Action)
{
    // Queued for the dialog's own event loop, as for the file dialog above. T is matched with
    // qobject_cast, so QDialog also finds classes derived from it.
    QTimer::singleShot(0, [Action = std::move(Action)] {
        for (QWidget* Top : QApplication::topLevelWidgets())
            if (auto* Dialog = qobject_cast<T*>(Top); Dialog != nullptr && Dialog->isVisible()) {
                Action(Dialog);
                return;
            }
        ADD_FAILURE() << "no dialog is open";
    });
}

// Shows the request in the real dialog by taking the handler away for the length of the call.
// WhenTheDialogOpens() must be called first, as this returns only after the dialog has closed.
TPromptAnswer ShowUnscripted(const TPromptRequest& Request)
{
    const TPromptHandler Previous = SetPromptHandler(nullptr);
    const TPromptAnswer Answer = ShowPrompt(Request);
    SetPromptHandler(Previous);
    return Answer;
}

void PressKey(QWidget* Target, int Key, Qt::KeyboardModifiers Modifiers)
{
    // The event carries no text, so it can reach the checks for Ctrl+C and Esc but does not count
    // as a plain letter. sendEvent() delivers it before it returns, so the effect can be read on
    // the next line.
    QKeyEvent Press(QEvent::KeyPress, Key, Modifiers);
    QApplication::sendEvent(Target, &Press);
}

// The numbers beside the captions are the results answered, while DefaultButton and CancelButton
// are positions: CancelButton 2 is the third button, whose result also happens to be 2.
TPromptRequest YesNoCancel()
{
    TPromptRequest Request;
    Request.Caption = u"Confirm";
    Request.Text = u"Delete \u0160ime\u010Dek?";
    Request.Flags = MB_ICONQUESTION;
    Request.Buttons = {{u"&Yes", 6}, {u"&No", 7}, {u"Cancel", 2}};
    Request.DefaultButton = 0;
    Request.CancelButton = 2;
    return Request;
}
} // namespace

TEST(QtDialogs, AMessageDialogShowsItsButtonsAndCopiesItsFramedTextOnCtrlC)
{
    QString Title;
    QStringList Captions;
    QString Default;
    QString Copied;
    WhenTheDialogOpens<QDialog>([&](QDialog* Dialog) {
        Title = Dialog->windowTitle();
        for (QPushButton* Button : Dialog->findChildren<QPushButton*>()) {
            Captions.append(Button->text());
            if (Button->isDefault())
                Default = Button->text();
        }
        PressKey(Dialog, Qt::Key_C, Qt::ControlModifier);
        Copied = QGuiApplication::clipboard()->text();
        // Position 1 is "&No", so the answer expected below is its result, 7.
        Dialog->findChildren<QPushButton*>().value(1)->click();
    });
    EXPECT_EQ(ShowUnscripted(YesNoCancel()).Button, 7);
    EXPECT_EQ(W(Title), u"Confirm");
    EXPECT_EQ(Captions, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("Cancel")}));
    EXPECT_EQ(Default, QStringLiteral("&Yes"));
    // Built here by hand from 27 dashes and a line end, so the copied text is checked character by
    // character, with the three blanks after the last caption.
    const WideString Rule = WideString(27, u'-') + u"\r\n";
    EXPECT_EQ(W(Copied), Rule + u"Confirm\r\n" + Rule + u"Delete \u0160ime\u010Dek?\r\n" + Rule +
                             u"Yes   No   Cancel   \r\n" + Rule);
}

TEST(QtDialogs, EscAndTheCloseBoxAnswerTheCancelButtonAndAHelpButtonKeepsTheDialogOpen)
{
    WhenTheDialogOpens<QDialog>([](QDialog* Dialog) { PressKey(Dialog, Qt::Key_Escape, Qt::NoModifier); });
    EXPECT_EQ(ShowUnscripted(YesNoCancel()).Button, 2);

    // Abort, Retry, Ignore and Help: no cancel button, so Esc does nothing and
    // the close box answers IDCANCEL.
    TPromptRequest Request;
    // Help has the result 0 and must not close the dialog. None of the results is IDCANCEL, so
    // that answer can only come from the close box.
    Request.Buttons = {{u"&Abort", 3}, {u"&Retry", 4}, {u"&Ignore", 5}, {u"&Help", 0}};
    Request.DefaultButton = 1;
    bool StillOpen = false;
    WhenTheDialogOpens<QDialog>([&](QDialog* Dialog) {
        PressKey(Dialog, Qt::Key_Escape, Qt::NoModifier);
        Dialog->findChildren<QPushButton*>().value(3)->click();
        // Read after both Esc and the click on Help, so a single flag covers the two.
        StillOpen = Dialog->isVisible();
        // close() stands for the close box and ends in the dialog's reject().
        Dialog->close();
    });
    EXPECT_EQ(ShowUnscripted(Request).Button, IDCANCEL);
    EXPECT_TRUE(StillOpen);
}

// Each case first types a letter that no button marks and then one that does, so the dialog must
// stay open for the first and answer the second.
TEST(QtDialogs, APlainLetterAnswersTheButtonItMarksAndOtherLettersDoNothing)
{
    const struct {
        Qt::Key Key;
        int Expected;
    } Cases[] = {{Qt::Key_N, 7}, {Qt::Key_Y, 6}};
    for (const auto& Case : Cases) {
        bool OpenAfterOtherLetter = false;
        WhenTheDialogOpens<QDialog>([&](QDialog* Dialog) {
            // Keys go where the user's would, to the widget with the focus, and pass on to the
            // dialog if that widget ignores them. Without a focus widget they go to the dialog
            // directly.
            QWidget* Focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : Dialog;
            QTest::keyClick(Focus, Qt::Key_C); // "Cancel" marks no letter
            OpenAfterOtherLetter = Dialog->isVisible();
            // Unlike PressKey(), keyClick() gives the event its text, which the search for the
            // marked letter needs. "n" is raised to "N" and matches "&No".
            QTest::keyClick(Focus, Case.Key);
        });
        EXPECT_EQ(ShowUnscripted(YesNoCancel()).Button, Case.Expected);
        EXPECT_TRUE(OpenAfterOtherLetter);
    }
}

TEST(QtDialogs, TheInputQueryOffersTheValueSelectedAndAnswersTheTypedLine)
{
    TPromptRequest Request;
    Request.Kind = TPromptKind::InputQuery;
    Request.Caption = u"Modify an item.";
    Request.Text = u"Modify this item:";
    Request.Value = u"Ko\u0161ice";
    Request.MaxLength = 255;
    QString Prompt, Offered, Selected;
    int MaxLength = 0;
    WhenTheDialogOpens<QDialog>([&](QDialog* Dialog) {
        // The prompt is the only label in the dialog, so no name is needed to find it.
        Prompt = Dialog->findChild<QLabel*>()->text();
        auto* Edit = Dialog->findChild<QLineEdit*>();
        Offered = Edit->text();
        Selected = Edit->selectedText();
        MaxLength = Edit->maxLength();
        // Replaces the offered text, so the answer must be read from the line edit and not from
        // the request.
        Edit->setText(QStringLiteral("Pre\u0161ov"));
        for (QPushButton* Button : Dialog->findChildren<QPushButton*>())
            if (Button->text() == QStringLiteral("OK"))
                Button->click();
    });
    const TPromptAnswer Answer = ShowUnscripted(Request);
    EXPECT_EQ(Answer.Button, IDOK);
    EXPECT_EQ(Answer.Value, WideString(u"Pre\u0161ov"));
    EXPECT_EQ(W(Prompt), u"Modify this item:");
    EXPECT_EQ(W(Offered), u"Ko\u0161ice");
    // The selection equals the full text, so typing would replace all of it.
    EXPECT_EQ(Selected, Offered);
    EXPECT_EQ(MaxLength, 255);

    // The same request once more, turned down this time.
    WhenTheDialogOpens<QDialog>([](QDialog* Dialog) { Dialog->reject(); });
    EXPECT_EQ(ShowUnscripted(Request).Button, IDCANCEL);
}
