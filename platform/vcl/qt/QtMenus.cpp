// Native menus on Qt: an HMENU is a QMenu (popups and sub-menus) or a
// QMenuBar; each item is a QAction that reports its command to the menu's
// target.
#include "QtWidgetSet.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QMenu>
#include <QMenuBar>

#include <unordered_map>

namespace {
struct TMenuData {
    bool Bar = false;
    TWindowProcedure Target;
};

std::unordered_map<QWidget*, TMenuData> GMenus;

QWidget* M(HMENU Menu)
{
    return reinterpret_cast<QWidget*>(Menu);
}

TMenuData& Need(HMENU Menu)
{
    auto It = GMenus.find(M(Menu));
    if (It == GMenus.end())
        throw EInvalidOperation(u"Invalid menu handle");
    return It->second;
}

void Send(HMENU Menu, Cardinal Msg, WPARAM WParam, LPARAM LParam)
{
    auto It = GMenus.find(M(Menu));
    if (It == GMenus.end() || !It->second.Target)
        return;
    TMessage Message{Msg, WParam, LParam, 0};
    TWindowProcedure Target = It->second.Target;
    Target(Message);
}
// The entries leave the menu at once; the one whose click is being handled
// lives on until that click is done.
void ClearEntries(QWidget* Menu)
{
    for (QAction* Action : Menu->actions()) {
        Menu->removeAction(Action);
        QtDispose(Action);
    }
}
} // namespace

HMENU TQtWidgetSet::CreateMenu(bool MenuBar)
{
    QWidget* Widget = MenuBar ? static_cast<QWidget*>(new QMenuBar) : static_cast<QWidget*>(new QMenu);
    GMenus[Widget] = {MenuBar, {}};
    const HMENU Handle = reinterpret_cast<HMENU>(Widget);
    if (auto* Menu = qobject_cast<QMenu*>(Widget)) {
        QObject::connect(Menu, &QMenu::aboutToShow, [Handle] { Send(Handle, WM_ENTERMENULOOP, 0, 0); });
        // A closed menu is reported as flags 0xFFFF with no menu.
        QObject::connect(Menu, &QMenu::aboutToHide, [Handle] { Send(Handle, WM_MENUSELECT, MakeLong(0, 0xFFFF), 0); });
    }
    return Handle;
}

void TQtWidgetSet::DestroyMenu(HMENU Menu)
{
    auto It = GMenus.find(M(Menu));
    if (It == GMenus.end())
        return;
    GMenus.erase(It);
    ClearEntries(M(Menu));
    QtDispose(M(Menu));
}

void TQtWidgetSet::ClearMenu(HMENU Menu)
{
    Need(Menu);
    ClearEntries(M(Menu));
}

void TQtWidgetSet::AppendMenuItem(HMENU Menu, const TMenuItemData& Item)
{
    Need(Menu);
    QWidget* Widget = M(Menu);
    auto* Action = new QAction(Widget);
    if (Item.Separator)
        Action->setSeparator(true);
    else {
        QString Text = Q(Item.Caption);
        if (!Item.ShortCutText.empty())
            Text += u'\t' + Q(Item.ShortCutText);
        Action->setText(Text);
        Action->setCheckable(Item.Checked || Item.RadioItem);
        Action->setChecked(Item.Checked);
        Action->setEnabled(Item.Enabled);
        if (Item.Default) {
            QFont Bold = Action->font();
            Bold.setBold(true);
            Action->setFont(Bold);
        }
        if (Item.Image != nullptr)
            Action->setIcon(QIcon(QPixmap::fromImage(*reinterpret_cast<QImage*>(Item.Image))));
        if (Item.SubMenu != nullptr)
            Action->setMenu(qobject_cast<QMenu*>(M(Item.SubMenu)));
    }
    Action->setVisible(Item.Visible);
    const Cardinal Command = Item.Command;
    const bool Popup = Item.SubMenu != nullptr;
    // The command arrives once the menu has closed and its click is done, as
    // a posted command does: a command that opens a dialog may rebuild or
    // free the very menu, and Qt's menu code still runs below the click.
    // A menu freed before then takes its command with it.
    QObject::connect(
        Action, &QAction::triggered, Widget,
        [Menu, Command, Popup] {
            if (!Popup)
                Send(Menu, WM_COMMAND, Command, 0);
        },
        Qt::QueuedConnection);
    QObject::connect(Action, &QAction::hovered, [Menu, Action, Command, Popup] {
        const auto Index = static_cast<Word>(M(Menu)->actions().indexOf(Action));
        const Word Id = Popup ? Index : static_cast<Word>(Command);
        Send(Menu, WM_MENUSELECT, MakeLong(Id, Popup ? MF_POPUP : 0), reinterpret_cast<LPARAM>(Menu));
    });
    Widget->addAction(Action);
}

int TQtWidgetSet::GetMenuItemCount(HMENU Menu)
{
    Need(Menu);
    return static_cast<int>(M(Menu)->actions().size());
}

HMENU TQtWidgetSet::GetSubMenu(HMENU Menu, int Index)
{
    Need(Menu);
    const auto Actions = M(Menu)->actions();
    if (Index < 0 || Index >= Actions.size() || Actions[Index]->menu() == nullptr)
        return nullptr;
    return reinterpret_cast<HMENU>(static_cast<QWidget*>(Actions[Index]->menu()));
}

WideString TQtWidgetSet::GetMenuItemText(HMENU Menu, int Index)
{
    Need(Menu);
    const auto Actions = M(Menu)->actions();
    if (Index < 0 || Index >= Actions.size())
        return {};
    const QString Text = Actions[Index]->text();
    return WideString(reinterpret_cast<const WideChar*>(Text.utf16()), static_cast<std::size_t>(Text.size()));
}

void TQtWidgetSet::SetMenuItemText(HMENU Menu, int Index, const WideString& Text)
{
    Need(Menu);
    const auto Actions = M(Menu)->actions();
    if (Index >= 0 && Index < Actions.size())
        Actions[Index]->setText(Q(Text));
}

void TQtWidgetSet::SetMenuTarget(HMENU Menu, TWindowProcedure Target)
{
    Need(Menu).Target = std::move(Target);
}

void TQtWidgetSet::PopupMenu(HMENU Menu, int X, int Y)
{
    Need(Menu);
    if (auto* Popup = qobject_cast<QMenu*>(M(Menu)))
        Popup->popup(QPoint(X, Y));
}
