// Message boxes, the folder chooser and the clipboard on Qt.
#include "QtWidgetSet.h"
#include "WinUser.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>

namespace {
QString Q(const WideString& S)
{
    return QString::fromUtf16(S.data(), static_cast<qsizetype>(S.size()));
}
} // namespace

std::optional<WideString> TQtWidgetSet::BrowseForFolder(HWND Owner, const WideString& Title)
{
    const QString Chosen = QFileDialog::getExistingDirectory(reinterpret_cast<QWidget*>(Owner), Q(Title));
    if (Chosen.isEmpty())
        return std::nullopt;
    return WideString(reinterpret_cast<const WideChar*>(Chosen.utf16()), static_cast<std::size_t>(Chosen.size()));
}

int TQtWidgetSet::MessageBox(HWND Owner, const WideString& Text, const WideString& Caption, Cardinal Flags)
{
    QMessageBox Box(reinterpret_cast<QWidget*>(Owner));
    Box.setText(Q(Text));
    Box.setWindowTitle(Q(Caption));
    switch (Flags & 0xF0) {
    case MB_ICONERROR: Box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: Box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: Box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: Box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (Flags & 0x0F) {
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

std::optional<WideString> TQtWidgetSet::GetClipboardText()
{
    const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
    if (Data == nullptr || !Data->hasText())
        return std::nullopt;
    const QString Text = Data->text();
    return WideString(reinterpret_cast<const WideChar*>(Text.utf16()), static_cast<std::size_t>(Text.size()));
}

void TQtWidgetSet::SetClipboardText(const WideString& Text)
{
    QGuiApplication::clipboard()->setText(Q(Text));
}

void TQtWidgetSet::ClearClipboard()
{
    QGuiApplication::clipboard()->clear();
}
