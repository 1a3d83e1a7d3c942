// The prompts (message boxes, file dialogs, the folder chooser) and the
// clipboard on Qt.
#include "QtWidgetSet.h"
#include "WinUser.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>

#include <algorithm>

namespace {
int MessageBox(const TPromptRequest& R)
{
    QMessageBox Box(reinterpret_cast<QWidget*>(R.Owner));
    Box.setText(Q(R.Text));
    Box.setWindowTitle(Q(R.Caption));
    switch (R.Flags & 0xF0) {
    case MB_ICONERROR: Box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: Box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: Box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: Box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (R.Flags & 0x0F) {
    case MB_OKCANCEL: Box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNOCANCEL: Box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case MB_YESNO: Box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: Box.setStandardButtons(QMessageBox::Ok); break;
    }
    switch (Box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;
    }
}

TPromptAnswer BrowseForFolder(const TPromptRequest& R)
{
    const QString Chosen = QFileDialog::getExistingDirectory(reinterpret_cast<QWidget*>(R.Owner), Q(R.Caption));
    if (Chosen.isEmpty())
        return TPromptAnswer(IDCANCEL);
    return TPromptAnswer(IDOK, {FromQ(Chosen)});
}

// "Description|*.a;*.b|..." as Qt's name filters: "Description (*.a *.b)".
QStringList NameFilters(const WideString& Filter)
{
    const QStringList Parts = Q(Filter).split(u'|');
    QStringList Filters;
    for (qsizetype I = 0; I + 1 < Parts.size(); I += 2) {
        QString Masks = Parts[I + 1];
        Masks.replace(u';', u' ');
        Filters.append(Parts[I] + QStringLiteral(" (") + Masks.simplified() + QLatin1Char(')'));
    }
    return Filters;
}

TPromptAnswer FileDialog(const TPromptRequest& R)
{
    QFileDialog Dialog(reinterpret_cast<QWidget*>(R.Owner), Q(R.Caption), Q(R.InitialDir));
    const bool Save = R.Kind == TPromptKind::SaveFile;
    Dialog.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (R.MultiSelect && !Save)
        Dialog.setFileMode(QFileDialog::ExistingFiles);
    else
        Dialog.setFileMode(R.FileMustExist && !Save ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (Save && !R.OverwritePrompt)
        Dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList Filters = NameFilters(R.Filter);
    if (!Filters.isEmpty()) {
        Dialog.setNameFilters(Filters);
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
    Answer.FilterIndex = std::max<int>(1, static_cast<int>(Filters.indexOf(Dialog.selectedNameFilter())) + 1);
    return Answer;
}
} // namespace

TPromptAnswer TQtWidgetSet::Prompt(const TPromptRequest& Request)
{
    switch (Request.Kind) {
    case TPromptKind::OpenFile:
    case TPromptKind::SaveFile: return FileDialog(Request);
    case TPromptKind::Folder: return BrowseForFolder(Request);
    default: return TPromptAnswer(MessageBox(Request));
    }
}

std::optional<WideString> TQtWidgetSet::GetClipboardText()
{
    const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
    if (Data == nullptr || !Data->hasText())
        return std::nullopt;
    return FromQ(Data->text());
}

void TQtWidgetSet::SetClipboardText(const WideString& Text)
{
    QGuiApplication::clipboard()->setText(Q(Text));
}

void TQtWidgetSet::ClearClipboard()
{
    QGuiApplication::clipboard()->clear();
}
