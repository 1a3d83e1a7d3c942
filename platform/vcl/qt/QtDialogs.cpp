// The prompts (message boxes, message dialogs with buttons of their own, file
// dialogs, the folder chooser, the input query) and the clipboard on Qt.
#include "QtWidgetSet.h"
#include "Clipbrd.h"
#include "FontDialogs.h"
#include "KnownFolders.h"
#include "WinUser.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QStyle>

#include <vector>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {
// Turns the flag bits of a request into a QMessageBox and its answer back into an ID such as
// IDYES. Prompt() comes here when the request lists no buttons of its own. R.Owner is a QWidget*
// in the form of a handle.
int MessageBox(const TPromptRequest& R)
{
    QMessageBox Box(reinterpret_cast<QWidget*>(R.Owner));
    Box.setText(Q(R.Text));
    Box.setWindowTitle(Q(R.Caption));
    // The icon is the second hex digit of Flags and the button set the lowest, so each is masked
    // out by itself. With the usual Win32 values, 0x24 gives 0x20, the question icon, and 0x04,
    // Yes and No.
    switch (R.Flags & 0xF0) {
    case MB_ICONERROR: Box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: Box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: Box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: Box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    // A button set without a case here gets a single OK button.
    switch (R.Flags & 0x0F) {
    case MB_OKCANCEL: Box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNOCANCEL: Box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case MB_YESNO: Box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: Box.setStandardButtons(QMessageBox::Ok); break;
    }
    // In a box with OK alone Qt takes that button for Esc and the close box as well, so dismissing
    // such a box answers IDOK, not IDCANCEL.
    switch (Box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;
    }
}

// The text Ctrl+C copies from a message dialog: caption, message and button
// captions (without hot-key marks), each framed by a line of dashes.
QString MessageCopyText(const TPromptRequest& R)
{
    const QString Rule = QString(27, u'-') + QStringLiteral("\r\n");
    QString Buttons;
    // Three blanks follow each caption, the last one too: "&Yes", "&No" and "Cancel" give "Yes
    // No   Cancel   ".
    for (const TPromptButton& Button : R.Buttons)
        Buttons += Q(Button.Caption).remove(u'&') + QStringLiteral("   ");
    return Rule + Q(R.Caption) + QStringLiteral("\r\n") + Rule + Q(R.Text) + QStringLiteral("\r\n") + Rule + Buttons +
           QStringLiteral("\r\n") + Rule;
}

// A message box with the request's own buttons. Esc answers the cancel
// button (and does nothing without one); the close box answers the cancel
// button, or IDCANCEL without one.
class TMessageDialog final : public QDialog {
public:
    // Builds icon, text and button row as children of the dialog, which deletes them with itself.
    // FRequest refers to the caller's request, so R must outlive the dialog; Prompt() keeps to
    // this by running exec() before it returns.
    explicit TMessageDialog(const TPromptRequest& R) : QDialog(reinterpret_cast<QWidget*>(R.Owner)), FRequest(R)
    {
        setWindowTitle(Q(R.Caption));
        auto* Layout = new QVBoxLayout(this);
        // A message box has the size of what it says: the window manager
        // offers no maximise box for it.
        Layout->setSizeConstraint(QLayout::SetFixedSize);
        auto* Message = new QHBoxLayout;
        Layout->addLayout(Message);
        if (const std::optional<QStyle::StandardPixmap> Icon = IconOf(R.Flags)) {
            auto* Image = new QLabel(this);
            Image->setPixmap(style()->standardIcon(*Icon).pixmap(32, 32));
            Message->addWidget(Image, 0, Qt::AlignTop);
        }
        auto* Text = new QLabel(Q(R.Text), this);
        // Without this Qt guesses the format, and a message that contains something like "<b>"
        // could be shown as markup.
        Text->setTextFormat(Qt::PlainText);
        Text->setWordWrap(true);
        // Long text wraps at half the width of the primary screen at most: 960 pixels on a screen
        // 1920 wide.
        if (const QScreen* Screen = QGuiApplication::primaryScreen())
            Text->setMaximumWidth(Screen->geometry().width() / 2);
        Message->addWidget(Text, 1);
        auto* Buttons = new QHBoxLayout;
        Layout->addLayout(Buttons);
        // This stretch and the one after the loop keep the buttons centred.
        Buttons->addStretch();
        for (std::size_t Index = 0; Index < R.Buttons.size(); ++Index) {
            auto* Button = new QPushButton(Q(R.Buttons[Index].Caption), this);
            // DefaultButton is an index into Buttons, not a Result; a value outside the list
            // matches no button here.
            Button->setDefault(static_cast<int>(Index) == R.DefaultButton);
            // Copied into the lambda, since the click comes long after this loop has ended.
            // done(Result) makes exec() return the button's own number instead of Accepted or
            // Rejected.
            const int Result = R.Buttons[Index].Result;
            // Help and the like answer nothing: the box stays open.
            if (Result != 0)
                connect(Button, &QPushButton::clicked, this, [this, Result] { done(Result); });
            Buttons->addWidget(Button);
            FButtons.push_back(Button);
        }
        Buttons->addStretch();
        // A negative coordinate means "not given". With Left 100 and Top -1 the dialog stands at x
        // = 100 and is centred vertically; with both negative the placing is left to Qt.
        if (R.Left >= 0 || R.Top >= 0) {
            // The centring below uses size(), which has its final value only after the layout has
            // been applied.
            adjustSize();
            const QRect Centred = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                                      QGuiApplication::primaryScreen()->availableGeometry());
            move(R.Left >= 0 ? R.Left : Centred.left(), R.Top >= 0 ? R.Top : Centred.top());
        }
    }

    // QDialog calls this for the close box. The override keeps the answer among the request's
    // results, where the base class would end with QDialog::Rejected.
    void reject() override { done(CancelResult().value_or(IDCANCEL)); }

protected:
    void keyPressEvent(QKeyEvent* Event) override
    {
        // The modifiers must be Ctrl exactly; Ctrl+Shift+C goes on to the code below.
        if (Event->key() == Qt::Key_C && Event->modifiers() == Qt::ControlModifier) {
            QApplication::beep();
            QGuiApplication::clipboard()->setText(MessageCopyText(FRequest));
            return;
        }
        // Handled before the base class sees it: QDialog would call reject(), which answers
        // IDCANCEL even when the request has no cancel button.
        if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
            if (const std::optional<int> Result = CancelResult())
                done(*Result);
            return;
        }
        // A plain letter answers the button it marks, as Alt with it does.
        if ((Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && Event->text().size() == 1)
            for (QPushButton* Button : FButtons)
                if (HotKeyOf(Button->text()) == Event->text().toUpper()) {
                    // The first button with the letter wins. click() takes the same path as the
                    // mouse, so a button whose Result is 0 leaves the dialog open here too.
                    Button->click();
                    return;
                }
        // What is left, such as Enter for the default button, is QDialog's to handle.
        QDialog::keyPressEvent(Event);
    }

private:
    // The upper-case letter a caption marks with "&", empty without one.
    static QString HotKeyOf(const QString& Caption)
    {
        // "&&" stands for a plain ampersand and is skipped as a pair: in "Save && &Exit" the scan
        // passes both signs and then finds "E". The loop ends one short of the last character, so
        // a trailing "&" marks nothing.
        for (qsizetype I = 0; I + 1 < Caption.size(); ++I)
            if (Caption[I] == u'&') {
                if (Caption[I + 1] != u'&')
                    return Caption.mid(I + 1, 1).toUpper();
                ++I;
            }
        return {};
    }

    static std::optional<QStyle::StandardPixmap> IconOf(Cardinal Flags)
    {
        switch (Flags & 0xF0) {
        case MB_ICONERROR: return QStyle::SP_MessageBoxCritical;
        case MB_ICONQUESTION: return QStyle::SP_MessageBoxQuestion;
        case MB_ICONWARNING: return QStyle::SP_MessageBoxWarning;
        case MB_ICONINFORMATION: return QStyle::SP_MessageBoxInformation;
        default: return std::nullopt;
        }
    }

    // The Result of the cancel button, or nullopt when CancelButton is not an index into Buttons.
    // Esc and the close box both ask here and differ only in what they do with nullopt.
    std::optional<int> CancelResult() const
    {
        if (FRequest.CancelButton < 0 || FRequest.CancelButton >= static_cast<int>(FRequest.Buttons.size()))
            return std::nullopt;
        return FRequest.Buttons[static_cast<std::size_t>(FRequest.CancelButton)].Result;
    }

    const TPromptRequest& FRequest;
    // In the order of the request's buttons, for the hot-key search; the dialog owns them as its
    // children.
    std::vector<QPushButton*> FButtons;
};

// Asks for one line of text. Value is filled in only together with IDOK; Cancel, Esc and the close
// box all end in reject() and give a bare IDCANCEL.
TPromptAnswer InputQuery(const TPromptRequest& R)
{
    QDialog Dialog(reinterpret_cast<QWidget*>(R.Owner));
    Dialog.setWindowTitle(Q(R.Caption));
    auto* Layout = new QVBoxLayout(&Dialog);
    auto* Prompt = new QLabel(Q(R.Text), &Dialog);
    Prompt->setTextFormat(Qt::PlainText);
    Prompt->setWordWrap(true);
    Layout->addWidget(Prompt);
    auto* Edit = new QLineEdit(Q(R.Value), &Dialog);
    // A MaxLength of zero or less keeps the line edit's own limit.
    if (R.MaxLength > 0)
        Edit->setMaxLength(R.MaxLength);
    Edit->setMinimumWidth(Edit->fontMetrics().averageCharWidth() * 40);
    // With the offered value selected, the first key typed replaces it.
    Edit->selectAll();
    Layout->addWidget(Edit);
    auto* Buttons = new QHBoxLayout;
    Layout->addLayout(Buttons);
    Buttons->addStretch();
    auto* Ok = new QPushButton(QStringLiteral("OK"), &Dialog);
    Ok->setDefault(true);
    QObject::connect(Ok, &QPushButton::clicked, &Dialog, &QDialog::accept);
    Buttons->addWidget(Ok);
    auto* Cancel = new QPushButton(QStringLiteral("Cancel"), &Dialog);
    QObject::connect(Cancel, &QPushButton::clicked, &Dialog, &QDialog::reject);
    Buttons->addWidget(Cancel);
    Buttons->addStretch();
    if (Dialog.exec() != QDialog::Accepted)
        return TPromptAnswer(IDCANCEL);
    TPromptAnswer Answer(IDOK);
    Answer.Value = FromQ(Edit->text());
    return Answer;
}

// Where a file or folder dialog opens: the folder the caller gives, else the
// user's documents folder, else the home folder. Never the working folder: a
// program started from the desktop's menu did not choose it.
QString StartFolder(const TPromptRequest& R)
{
    // isDir() also turns down a path that is gone or names a file, so such a request falls through
    // to the documents folder.
    if (!R.InitialDir.empty() && QFileInfo(Q(R.InitialDir)).isDir())
        return Q(R.InitialDir);
    WideString Documents;
    // The false asks for the path without creating the folder, so it may name one that does not
    // exist; hence the second check.
    if (SHGetSpecialFolderPathW(Documents, CSIDL_PERSONAL, false) && QFileInfo(Q(Documents)).isDir())
        return Q(Documents);
    return QDir::homePath();
}

TPromptAnswer BrowseForFolder(const TPromptRequest& R)
{
    const QString Chosen =
        QFileDialog::getExistingDirectory(reinterpret_cast<QWidget*>(R.Owner), Q(R.Caption), StartFolder(R));
    // An empty path is how Qt reports that the user cancelled.
    if (Chosen.isEmpty())
        return TPromptAnswer(IDCANCEL);
    return TPromptAnswer(IDOK, {FromQ(Chosen)});
}

// "Description|*.a;*.b|..." as Qt's name filters: "Description (*.a *.b)".
// A description that already ends with its masks in brackets, as most do
// ("Databases (*.zel)"), does not get them a second time.
QStringList NameFilters(const WideString& Filter)
{
    // Descriptions and masks alternate, so the loop takes two parts at a time and drops an odd one
    // at the end. An empty filter splits into one empty part and yields no name filters.
    const QStringList Parts = Q(Filter).split(u'|');
    QStringList Filters;
    for (qsizetype I = 0; I + 1 < Parts.size(); I += 2) {
        QString Masks = Parts[I + 1];
        Masks.replace(u';', u' ');
        const QString Shown = QStringLiteral("(") + Masks.simplified() + QLatin1Char(')');
        const QString Description = Parts[I].trimmed();
        // For "Old (*.mdb;*.MDB)" with "*.mdb;*.MDB" both sides become "(*.mdb *.MDB)", and the
        // description's own brackets are replaced by Shown. "Pictures (*.png)" with "*.jpg"
        // differs and becomes "Pictures (*.png) (*.jpg)". Without a bracket Open is -1 and the
        // test below fails at once.
        const qsizetype Open = Description.lastIndexOf(u'(');
        QString ShownInDescription = Description.mid(Open);
        ShownInDescription.replace(u';', u' ');
        ShownInDescription.replace(u',', u' ');
        // Qt reads the masks from the brackets, separated by blanks only.
        if (Open >= 0 && Description.endsWith(u')') && ShownInDescription.simplified() == Shown)
            Filters.append(Description.left(Open) + Shown);
        else
            Filters.append(Parts[I] + QLatin1Char(' ') + Shown);
    }
    return Filters;
}

// Lists only what the request's IncludeItem accepts.
class TIncludeFilter final : public QSortFilterProxyModel {
public:
    explicit TIncludeFilter(std::function<bool(const WideString&)> Include) : FInclude(std::move(Include)) {}

protected:
    // Folders are put to FInclude as well as files. A row that is turned down takes its children
    // with it, so the callback must accept the folders that lead to the one on show.
    bool filterAcceptsRow(int Row, const QModelIndex& Parent) const override
    {
        auto* Files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (Files == nullptr)
            return true;
        return FInclude(FromQ(Files->filePath(Files->index(Row, 0, Parent))));
    }

private:
    std::function<bool(const WideString&)> FInclude;
};

// The preview beside the list: caption, picture area with its note, and
// the preview button.
void AddPreview(QFileDialog& Dialog, const TPromptRequest& R)
{
    // Qt's own dialog lays itself out in a grid. FileDialog() must switch the native dialog off
    // before the call, or there is nothing to attach the panel to.
    auto* Grid = qobject_cast<QGridLayout*>(Dialog.layout());
    if (Grid == nullptr)
        return;
    auto* Panel = new QWidget(&Dialog);
    Panel->setFixedWidth(169);
    auto* Column = new QVBoxLayout(Panel);
    auto* Top = new QHBoxLayout;
    auto* Label = new QLabel(Panel);
    auto* Button = new QToolButton(Panel);
    if (R.PreviewGlyph != nullptr)
        Button->setIcon(QIcon(QPixmap::fromImage(*reinterpret_cast<QImage*>(R.PreviewGlyph))));
    else
        Button->setText(QStringLiteral("Preview"));
    Button->setToolTip(QStringLiteral("Preview"));
    Button->setObjectName(QStringLiteral("PreviewButton"));
    Button->setEnabled(false);
    Top->addWidget(Label, 1);
    Top->addWidget(Button);
    auto* Picture = new QLabel(Panel);
    Picture->setFrameShape(QFrame::Panel);
    Picture->setFrameShadow(QFrame::Sunken);
    Picture->setAlignment(Qt::AlignCenter);
    Picture->setMinimumHeight(145);
    Column->addLayout(Top);
    Column->addWidget(Picture, 1);
    // columnCount() is one past the last column, so the panel gets a new column at the right, over
    // the full height.
    Grid->addWidget(Panel, 0, Grid->columnCount(), Grid->rowCount(), 1);
    // Runs for each path the dialog makes current. The lambda holds its own copy of the Preview
    // callback; the widgets it points to live as long as Panel, the context of the connection
    // below.
    const auto Show = [Label, Button, Picture, Preview = R.Preview](const QString& Path) {
        const TPromptPreview Shown = Preview(FromQ(Path));
        Label->setText(Q(Shown.Label));
        Button->setEnabled(Shown.Image != nullptr);
        if (Shown.Image != nullptr) {
            const QImage& Image = *reinterpret_cast<QImage*>(Shown.Image);
            // Fitted into 157 by 145 with its proportions kept, small pictures enlarged as well:
            // 60 by 40 becomes 157 by 104.
            Picture->setPixmap(QPixmap::fromImage(Image.scaled(157, 145, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        } else {
            Picture->setPixmap(QPixmap());
            Picture->setText(Q(Shown.Note));
        }
    };
    // Fills the panel before anything is chosen; the callback must therefore cope with an empty
    // path.
    Show(QString());
    QObject::connect(&Dialog, &QFileDialog::currentChanged, Panel, Show);
    // An empty std::function would throw when the button is clicked, so it is not connected.
    if (R.PreviewClick)
        QObject::connect(Button, &QToolButton::clicked, Panel, R.PreviewClick);
}

// Serves both OpenFile and SaveFile. The non-native option has to come first, as the proxy model
// and the preview need Qt's own widgets.
TPromptAnswer FileDialog(const TPromptRequest& R)
{
    QFileDialog Dialog(reinterpret_cast<QWidget*>(R.Owner), Q(R.Caption), StartFolder(R));
    if (R.IncludeItem || R.Preview) {
        // Only the toolkit's own dialog takes a filter and a preview.
        Dialog.setOption(QFileDialog::DontUseNativeDialog);
        // The dialog takes ownership of the filter.
        if (R.IncludeItem)
            Dialog.setProxyModel(new TIncludeFilter(R.IncludeItem));
        if (R.Preview)
            AddPreview(Dialog, R);
    }
    const bool Save = R.Kind == TPromptKind::SaveFile;
    Dialog.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // MultiSelect counts only when opening, and then the files must exist whatever FileMustExist
    // says.
    if (R.MultiSelect && !Save)
        Dialog.setFileMode(QFileDialog::ExistingFiles);
    else
        Dialog.setFileMode(R.FileMustExist && !Save ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (Save && !R.OverwritePrompt)
        Dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList Filters = NameFilters(R.Filter);
    if (!Filters.isEmpty()) {
        Dialog.setNameFilters(Filters);
        // FilterIndex counts from 1; a value outside the list leaves the dialog's own choice.
        if (R.FilterIndex >= 1 && R.FilterIndex <= Filters.size())
            Dialog.selectNameFilter(Filters[R.FilterIndex - 1]);
    }
    if (!R.DefaultExt.empty())
        Dialog.setDefaultSuffix(Q(R.DefaultExt));
    if (!R.FileName.empty())
        Dialog.selectFile(Q(R.FileName));
    if (Dialog.exec() != QDialog::Accepted)
        return TPromptAnswer(IDCANCEL);
    TPromptAnswer Answer(IDOK);
    for (const QString& File : Dialog.selectedFiles())
        Answer.Files.push_back(FromQ(File));
    // Back to counting from 1: the second filter is found at 1 and answers 2. A filter that is not
    // in the list gives -1 + 1 = 0, which is raised to 1.
    Answer.FilterIndex = std::max<int>(1, static_cast<int>(Filters.indexOf(Dialog.selectedNameFilter())) + 1);
    return Answer;
}
} // namespace

// Shows the request and returns once the user has answered; the dialogs run modally inside this
// call. A message goes to TMessageDialog if it brings its own buttons, else to MessageBox() with
// its flags.
TPromptAnswer TQtWidgetSet::Prompt(const TPromptRequest& Request)
{
    switch (Request.Kind) {
    case TPromptKind::OpenFile:
    case TPromptKind::SaveFile: return FileDialog(Request);
    case TPromptKind::Folder: return BrowseForFolder(Request);
    case TPromptKind::InputQuery: return InputQuery(Request);
    default:
        if (!Request.Buttons.empty())
            return TPromptAnswer(TMessageDialog(Request).exec());
        return TPromptAnswer(MessageBox(Request));
    }
}

std::optional<WideString> TQtWidgetSet::GetClipboardText()
{
    const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
    // nullopt says that the clipboard holds no text, which differs from holding an empty one.
    if (Data == nullptr || !Data->hasText())
        return std::nullopt;
    return FromQ(Data->text());
}

void TQtWidgetSet::SetClipboardText(const WideString& Text)
{
    QGuiApplication::clipboard()->setText(Q(Text));
}

void QtInstallClipboardImageAccess()
{
    TClipboardImageAccess Access;
    // The handle given out is a QImage newly allocated for the caller; nothing here keeps or frees
    // it. nullptr means there is no image.
    Access.Get = []() -> HBITMAP {
        const QImage Image = QGuiApplication::clipboard()->image();
        return Image.isNull() ? nullptr
                             : reinterpret_cast<HBITMAP>(
                                   new QImage(Image.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
    };
    Access.Set = [](HBITMAP Bitmap) {
        // Reads the handle as a QImage, so it must be one and must not be null.
        QGuiApplication::clipboard()->setImage(*reinterpret_cast<const QImage*>(Bitmap));
    };
    SetClipboardImageAccess(std::move(Access));
}

void QtInstallFontDialog()
{
    // Returns false and leaves Font untouched when the user cancels.
    SetWidgetSetFontDialog([](TFont& Font) {
        QFont Start(Q(Font.Name()), Font.Size());
        Start.setBold((Font.Style() & FontStyle(fsBold)) != 0);
        Start.setItalic((Font.Style() & FontStyle(fsItalic)) != 0);
        Start.setUnderline((Font.Style() & FontStyle(fsUnderline)) != 0);
        bool Chosen = false;
        const QFont Result = QFontDialog::getFont(&Chosen, Start, QApplication::activeWindow());
        if (!Chosen)
            return false;
        Font.SetName(FromQ(Result.family()));
        // pointSize() is -1 for a font whose size is set in pixels; the old size is kept then.
        Font.SetSize(Result.pointSize() > 0 ? Result.pointSize() : Font.Size());
        TFontStyles Style = 0;
        if (Result.bold())
            Style |= FontStyle(fsBold);
        if (Result.italic())
            Style |= FontStyle(fsItalic);
        if (Result.underline())
            Style |= FontStyle(fsUnderline);
        Font.SetStyle(Style);
        return true;
    });
}

void TQtWidgetSet::ClearClipboard()
{
    QGuiApplication::clipboard()->clear();
}
