// The toolkit's dialogs answering the prompt service when no handler is set.
#include "WinUser.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
WideString W(const QString& S)
{
    return WideString(reinterpret_cast<const WideChar*>(S.utf16()), static_cast<std::size_t>(S.size()));
}

// Runs Action on the file dialog once it is open.
void WhenTheFileDialogOpens(std::function<void(QFileDialog*)> Action)
{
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

TEST(QtDialogs, TheFileDialogShowsTheRequestAndAnswersTheChosenFileAndFilter)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    QFile Existing(Folder.filePath(QStringLiteral("Partners.zel")));
    ASSERT_TRUE(Existing.open(QIODevice::WriteOnly));
    Existing.close();

    TPromptRequest Request;
    Request.Kind = TPromptKind::OpenFile;
    Request.Caption = u"\u00D6ffnen";
    Request.Filter = u"Partner databases|*.zel|Old databases|*.mdb;*.MDB";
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
        Dialog->selectNameFilter(Filters.value(0));
        Dialog->selectFile(Existing.fileName());
        static_cast<QDialog*>(Dialog)->accept(); // QFileDialog hides its override
    });
    const TPromptHandler Previous = SetPromptHandler(nullptr);
    const TPromptAnswer Answer = ShowPrompt(Request);
    SetPromptHandler(Previous);

    EXPECT_EQ(W(Title), u"\u00D6ffnen");
    EXPECT_EQ(Filters, (QStringList{QStringLiteral("Partner databases (*.zel)"),
                                    QStringLiteral("Old databases (*.mdb *.MDB)")}));
    EXPECT_EQ(SelectedFilter, Filters.value(1));
    EXPECT_EQ(Directory, QDir(Folder.path()).absolutePath());
    EXPECT_EQ(Answer.Button, IDOK);
    EXPECT_EQ(Answer.Files, std::vector<WideString>{W(Existing.fileName())});
    EXPECT_EQ(Answer.FilterIndex, 1);
}

TEST(QtDialogs, ClosingTheFileDialogIsACancel)
{
    TPromptRequest Request;
    Request.Kind = TPromptKind::SaveFile;
    WhenTheFileDialogOpens([](QFileDialog* Dialog) { Dialog->reject(); });
    const TPromptHandler Previous = SetPromptHandler(nullptr);
    const TPromptAnswer Answer = ShowPrompt(Request);
    SetPromptHandler(Previous);
    EXPECT_EQ(Answer.Button, IDCANCEL);
    EXPECT_TRUE(Answer.Files.empty());
}
