// The native tree view on Qt: a QTreeWidget of one column whose items carry
// their nodes' lParam values. The control changes the items through the
// tree-view messages; what the user changes (the current item, expanding and
// collapsing, an edited label) is told to the control, and while the
// control's own request is carried out (FApplying) nothing is told back.
// An edited label is handed to the control, which decides the item's text.
#include "ImgList.h"
#include "QtWidgetSet.h"
#include "TreeViews.h"

#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <utility>
#include <vector>

namespace {
// Messages enter through QtTreeViewMessage and are answered by TTreeViewWidget::Message, which
// puts the answer in Result and returns whether the message was known. User actions go the other
// way: Qt's signals and the editing overrides fill a notification with Describe and send it with
// Notify. A tree handle is the address of its QTreeWidgetItem, so it holds until that item is
// deleted. Image indexes are stored in the items beside the lParam, so icons can be built anew
// when the image list changes. A label edit starts in edit() and ends in EndEdit, reached from the
// delegate or from closeEditor.
constexpr int ParamRole = Qt::UserRole;
// The item's image indexes, normal and selected (-1: none).
constexpr int ImageRole = Qt::UserRole + 1;
constexpr int SelectedImageRole = Qt::UserRole + 2;

HTREEITEM ToHandle(QTreeWidgetItem* Item)
{
    return reinterpret_cast<HTREEITEM>(Item);
}

// A handle of 0 becomes a null item. TVI_ROOT is a marker and not an address, so callers that may
// receive it must test for it before converting.
QTreeWidgetItem* FromHandle(LPARAM Handle)
{
    return reinterpret_cast<QTreeWidgetItem*>(Handle);
}

// No item gives 0, which lets Describe be called when there is no previous or current item.
LPARAM ParamOf(QTreeWidgetItem* Item)
{
    return Item == nullptr ? 0 : static_cast<LPARAM>(Item->data(0, ParamRole).toLongLong());
}

// Size counts the closing zero: "Node" into a buffer of 3 gives "No" and the zero. The early
// return also keeps Size - 1 from wrapping round to a huge unsigned count.
void CopyText(const QString& Source, WideChar* Buffer, int Size)
{
    if (Buffer == nullptr || Size <= 0)
        return;
    const WideString Text = FromQ(Source);
    const std::size_t Count = std::min<std::size_t>(Text.size(), static_cast<std::size_t>(Size) - 1);
    std::copy_n(Text.data(), Count, Buffer);
    Buffer[Count] = 0;
}

class TTreeViewWidget;

// Hands an edited label to the control instead of writing it into the item.
class TLabelDelegate : public QStyledItemDelegate {
public:
    explicit TLabelDelegate(TTreeViewWidget* View);
    void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override;

private:
    TTreeViewWidget* FView;
};

// The signals that the control's own changes cause arrive before the changing call returns, so
// raising FApplying around that call is enough to silence them.
class TTreeViewWidget : public QTreeWidget {
public:
    TTreeViewWidget(QWidget* Parent, DWORD Style);

    bool Message(TMessage& M);
    // A null Text means that the edit was cancelled.
    void EndEdit(const WideString* Text);

protected:
    bool edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event) override;
    void closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint) override;

private:
    LRESULT Notify(NMHDR& Header);
    static void Describe(QTreeWidgetItem* Item, TVITEMW& Target);
    QTreeWidgetItem* Insert(const TVINSERTSTRUCTW& Insert);
    QTreeWidgetItem* Next(WPARAM Relation, QTreeWidgetItem* Item);
    void SortChildren(QTreeWidgetItem* Parent, const TVSORTCB& Sort, bool Recurse);
    int CountItems(QTreeWidgetItem* Parent) const;
    // Stores an item's image indexes and shows them from the image list.
    void SetImages(QTreeWidgetItem* Item, int Image, int SelectedImage);
    void ShowImages(QTreeWidgetItem* Item);

    // The style given at creation. Insert and edit() read it later to decide whether labels can be
    // edited.
    DWORD FStyle;
    // Belongs to the caller and is not deleted here. It is used whenever an icon is built, so it
    // must be replaced or set to null before the list goes.
    TCustomImageList* FImages = nullptr;
    bool FApplying = false;
    // The item whose label is being edited. It is set once the control has agreed, because EndEdit
    // is not told which item it is for.
    QTreeWidgetItem* FEditItem = nullptr;
};

TLabelDelegate::TLabelDelegate(TTreeViewWidget* View) : QStyledItemDelegate(View), FView(View)
{
}

// The model and index are left unused: writing through them would change the item's text before
// the control has had its say.
void TLabelDelegate::setModelData(QWidget* Editor, QAbstractItemModel*, const QModelIndex&) const
{
    auto* Line = qobject_cast<QLineEdit*>(Editor);
    const WideString Text = Line != nullptr ? FromQ(Line->text()) : WideString();
    FView->EndEdit(&Text);
}

TTreeViewWidget::TTreeViewWidget(QWidget* Parent, DWORD Style) : QTreeWidget(Parent), FStyle(Style)
{
    setColumnCount(1);
    // Clicks on the items are the control's mouse messages too.
    QtAddWindowPart(this, viewport());
    setHeaderHidden(true);
    setRootIsDecorated((Style & (TVS_LINESATROOT | TVS_HASBUTTONS)) != 0);
    setSelectionMode(SingleSelection);
    // Without TVS_EDITLABELS no key or click opens an editor.
    setEditTriggers((Style & TVS_EDITLABELS) ? (EditKeyPressed | SelectedClicked) : NoEditTriggers);
    // The view does not take ownership of a delegate it is given; this one is freed as the view's
    // child.
    setItemDelegate(new TLabelDelegate(this));
    QObject::connect(this, &QTreeWidget::currentItemChanged, [this](QTreeWidgetItem* Current, QTreeWidgetItem* Previous) {
        if (FApplying)
            return;
        NMTREEVIEWW Change;
        Change.hdr.code = TVN_SELCHANGEDW;
        // Either item may be null, as when the first item becomes current; it is then described
        // with handle 0 and lParam 0.
        Describe(Previous, Change.itemOld);
        Describe(Current, Change.itemNew);
        Notify(Change.hdr);
    });
    // Shared by the two signals below. They capture it by value, since this local is gone once the
    // constructor ends.
    const auto Expanded = [this](QTreeWidgetItem* Item, WPARAM Action) {
        if (FApplying)
            return;
        NMTREEVIEWW Change;
        Change.hdr.code = TVN_ITEMEXPANDEDW;
        Change.action = Action;
        Describe(Item, Change.itemNew);
        Notify(Change.hdr);
    };
    QObject::connect(this, &QTreeWidget::itemExpanded, [Expanded](QTreeWidgetItem* Item) { Expanded(Item, TVE_EXPAND); });
    QObject::connect(this, &QTreeWidget::itemCollapsed,
                     [Expanded](QTreeWidgetItem* Item) { Expanded(Item, TVE_COLLAPSE); });
}

// The cast to QWidget* comes first, so the handle holds the address of the QWidget part. The
// control's answer is returned, and edit() takes it as permission or refusal.
LRESULT TTreeViewWidget::Notify(NMHDR& Header)
{
    Header.hwndFrom = reinterpret_cast<HWND>(static_cast<QWidget*>(this));
    return SendNotify(Header);
}

// Gives just the handle and the lParam and marks only the latter in the mask; EndEdit adds the
// text itself.
void TTreeViewWidget::Describe(QTreeWidgetItem* Item, TVITEMW& Target)
{
    Target.mask = TVIF_PARAM;
    Target.hItem = ToHandle(Item);
    Target.lParam = ParamOf(Item);
}

bool TTreeViewWidget::edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event)
{
    // Qt also calls this for clicks and keys that open nothing, and while an editor is already
    // open. The control is asked only when an enabled trigger, or a request by program
    // (AllEditTriggers), could open one.
    const bool Opens = Index.isValid() && (FStyle & TVS_EDITLABELS) != 0 && state() != EditingState &&
                       (Trigger == AllEditTriggers || (editTriggers() & Trigger) != 0);
    if (Opens) {
        QTreeWidgetItem* Item = itemFromIndex(Index);
        NMTVDISPINFOW Info;
        Info.hdr.code = TVN_BEGINLABELEDITW;
        Describe(Item, Info.item);
        // A nonzero answer refuses the edit, and FEditItem stays as it was.
        if (Notify(Info.hdr) != 0)
            return false;
        FEditItem = Item;
    }
    return QTreeWidget::edit(Index, Trigger, Event);
}

void TTreeViewWidget::closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint)
{
    QTreeWidget::closeEditor(Editor, Hint);
    // Cancelling closes the editor with this hint and without a call to setModelData, so the end
    // is reported here. An accepted text has already been reported by the delegate, and a report
    // for other hints would be a second one.
    if (Hint == QAbstractItemDelegate::RevertModelCache)
        EndEdit(nullptr);
}

void TTreeViewWidget::EndEdit(const WideString* Text)
{
    // The notification takes a writable pointer, so it gets a copy, which lives until Notify has
    // returned.
    WideString Copy = Text != nullptr ? *Text : WideString();
    NMTVDISPINFOW Info;
    Info.hdr.code = TVN_ENDLABELEDITW;
    Describe(FEditItem, Info.item);
    Info.item.mask |= TVIF_TEXT;
    Info.item.pszText = Text != nullptr ? Copy.data() : nullptr;
    Notify(Info.hdr);
}

// The item is filled in before it joins the tree, and from then on the tree owns it. A null parent
// or TVI_ROOT means the hidden root, so top-level items take the same path as the rest.
QTreeWidgetItem* TTreeViewWidget::Insert(const TVINSERTSTRUCTW& Insert)
{
    QTreeWidgetItem* Parent = Insert.hParent == nullptr || Insert.hParent == TVI_ROOT
                                  ? invisibleRootItem()
                                  : FromHandle(reinterpret_cast<LPARAM>(Insert.hParent));
    auto* Item = new QTreeWidgetItem;
    // LPSTR_TEXTCALLBACKW is a marker and not the address of a string, so it must be ruled out
    // before the text is read.
    if ((Insert.item.mask & TVIF_TEXT) && Insert.item.pszText != nullptr && Insert.item.pszText != LPSTR_TEXTCALLBACKW)
        Item->setText(0, Q(Insert.item.pszText));
    Item->setData(0, ParamRole, QVariant::fromValue(static_cast<qlonglong>(Insert.item.lParam)));
    if (Insert.item.mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE))
        SetImages(Item, Insert.item.iImage, Insert.item.iSelectedImage);
    if (FStyle & TVS_EDITLABELS)
        Item->setFlags(Item->flags() | Qt::ItemIsEditable);
    // The end is the default place, also when the item to insert after is not a child of this
    // parent.
    int At = Parent->childCount();
    if (Insert.hInsertAfter == TVI_FIRST)
        At = 0;
    else if (Insert.hInsertAfter != nullptr && Insert.hInsertAfter != TVI_LAST) {
        // After the child at index 1 of four, the new item goes to index 2. A result of -1 leaves
        // the place at the end.
        const int After = Parent->indexOfChild(FromHandle(reinterpret_cast<LPARAM>(Insert.hInsertAfter)));
        if (After >= 0)
            At = After + 1;
    }
    Parent->insertChild(At, Item);
    return Item;
}

void TTreeViewWidget::SetImages(QTreeWidgetItem* Item, int Image, int SelectedImage)
{
    Item->setData(0, ImageRole, Image);
    Item->setData(0, SelectedImageRole, SelectedImage);
    ShowImages(Item);
}

// Builds the icon from the stored indexes and the present list, so it can be called again whenever
// either changes.
void TTreeViewWidget::ShowImages(QTreeWidgetItem* Item)
{
    const auto Pixmap = [this](const QVariant& Index) {
        // With three images, 0 to 2 are drawn. No list, no stored index, -1 or 3 gives an empty
        // pixmap.
        if (FImages == nullptr || !Index.isValid() || Index.toInt() < 0 || Index.toInt() >= FImages->Count())
            return QPixmap();
        TBitmap Image;
        FImages->GetBitmap(Index.toInt(), &Image);
        // The bitmap's handle is used as a QImage pointer. The pixmap gets its own pixels, so it
        // outlives the local bitmap.
        return QPixmap::fromImage(*reinterpret_cast<QImage*>(Image.Handle()));
    };
    const QPixmap Normal = Pixmap(Item->data(0, ImageRole));
    // Without a normal image the item has no icon, even if its selected index is a good one.
    if (Normal.isNull()) {
        Item->setIcon(0, QIcon());
        return;
    }
    QIcon Icon(Normal);
    const QPixmap Selected = Pixmap(Item->data(0, SelectedImageRole));
    // A missing selected image falls back to the normal one.
    Icon.addPixmap(Selected.isNull() ? Normal : Selected, QIcon::Selected);
    Item->setIcon(0, Icon);
}

QTreeWidgetItem* TTreeViewWidget::Next(WPARAM Relation, QTreeWidgetItem* Item)
{
    switch (Relation) {
    case TVGN_ROOT: return topLevelItem(0);
    case TVGN_NEXT: {
        if (Item == nullptr)
            return nullptr;
        // Qt reports no parent for a top-level item; its siblings are the children of the hidden
        // root.
        QTreeWidgetItem* Parent = Item->parent() != nullptr ? Item->parent() : invisibleRootItem();
        // After the last sibling the index is out of range and child() returns null, which ends
        // the caller's walk.
        return Parent->child(Parent->indexOfChild(Item) + 1);
    }
    case TVGN_PARENT: return Item == nullptr ? nullptr : Item->parent();
    case TVGN_CHILD: return Item == nullptr ? topLevelItem(0) : Item->child(0);
    case TVGN_FIRSTVISIBLE: {
        QTreeWidgetItem* First = itemAt(0, 0);
        // When no item lies at the top left corner of the viewport, the first top-level item is
        // given, or null for an empty tree.
        return First != nullptr ? First : topLevelItem(0);
    }
    case TVGN_CARET: {
        QTreeWidgetItem* Current = currentItem();
        // Qt can have a current item that is not selected; that counts as no selection here.
        return Current != nullptr && Current->isSelected() ? Current : nullptr;
    }
    default: return nullptr;
    }
}

// The children are taken out, sorted and put back, which loses view state that the caller must
// save and restore. The comparison sees the lParam values, not the items, and those that compare
// equal keep their order.
void TTreeViewWidget::SortChildren(QTreeWidgetItem* Parent, const TVSORTCB& Sort, bool Recurse)
{
    QList<QTreeWidgetItem*> Children = Parent->takeChildren();
    std::stable_sort(Children.begin(), Children.end(), [&](QTreeWidgetItem* A, QTreeWidgetItem* B) {
        return Sort.lpfnCompare(ParamOf(A), ParamOf(B), Sort.lParam) < 0;
    });
    Parent->addChildren(Children);
    if (Recurse)
        for (QTreeWidgetItem* Child : Children)
            SortChildren(Child, Sort, true);
}

// Counts everything below Parent but not Parent itself: two top-level items, one with three
// children, give 2 + 3 = 5.
int TTreeViewWidget::CountItems(QTreeWidgetItem* Parent) const
{
    int Count = Parent->childCount();
    for (int I = 0; I < Parent->childCount(); ++I)
        Count += CountItems(Parent->child(I));
    return Count;
}

bool TTreeViewWidget::Message(TMessage& M)
{
    switch (M.Msg) {
    case TVM_INSERTITEMW:
        M.Result = reinterpret_cast<LRESULT>(Insert(*reinterpret_cast<const TVINSERTSTRUCTW*>(M.LParam)));
        return true;
    case TVM_DELETEITEM: {
        // Deleting can move the current item to another one, and the control must not take that
        // for the user's choice.
        FApplying = true;
        if (M.LParam == 0 || reinterpret_cast<HTREEITEM>(M.LParam) == TVI_ROOT)
            clear();
        else
            delete FromHandle(M.LParam);
        FApplying = false;
        M.Result = 1;
        return true;
    }
    case TVM_SETIMAGELIST: {
        // The answer is the list that was set before, or 0.
        M.Result = reinterpret_cast<LRESULT>(std::exchange(FImages, reinterpret_cast<TCustomImageList*>(M.LParam)));
        if (FImages != nullptr)
            setIconSize(QSize(FImages->Width(), FImages->Height()));
        // Icons hold finished pictures, so those of existing items are built again; with no list
        // they are cleared.
        for (QTreeWidgetItemIterator It(this); *It != nullptr; ++It)
            ShowImages(*It);
        return true;
    }
    case TVM_SETITEMW: {
        const auto& Item = *reinterpret_cast<const TVITEMW*>(M.LParam);
        if ((Item.mask & TVIF_TEXT) && Item.hItem != nullptr)
            FromHandle(reinterpret_cast<LPARAM>(Item.hItem))
                ->setText(0, Item.pszText != nullptr ? Q(Item.pszText) : QString());
        // Either flag stores both indexes, so the sender has to fill in both fields.
        if ((Item.mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE)) && Item.hItem != nullptr)
            SetImages(FromHandle(reinterpret_cast<LPARAM>(Item.hItem)), Item.iImage, Item.iSelectedImage);
        M.Result = 1;
        return true;
    }
    case TVM_GETITEMW: {
        auto& Item = *reinterpret_cast<TVITEMW*>(M.LParam);
        QTreeWidgetItem* Source = FromHandle(reinterpret_cast<LPARAM>(Item.hItem));
        // For a null handle the message counts as answered, but Result and the structure are left
        // as they came.
        if (Source == nullptr)
            return true;
        if (Item.mask & TVIF_TEXT)
            CopyText(Source->text(0), Item.pszText, Item.cchTextMax);
        if (Item.mask & TVIF_PARAM)
            Item.lParam = ParamOf(Source);
        if (Item.mask & TVIF_STATE)
            Item.state = (Source->isExpanded() ? TVIS_EXPANDED : 0) | (Source->isSelected() ? TVIS_SELECTED : 0);
        M.Result = 1;
        return true;
    }
    case TVM_EXPAND: {
        FApplying = true;
        // A WParam without the TVE_EXPAND bit collapses the item.
        if (QTreeWidgetItem* Item = FromHandle(M.LParam))
            Item->setExpanded((M.WParam & TVE_EXPAND) != 0);
        FApplying = false;
        M.Result = 1;
        return true;
    }
    case TVM_GETCOUNT: M.Result = CountItems(invisibleRootItem()); return true;
    case TVM_GETNEXTITEM: M.Result = reinterpret_cast<LRESULT>(Next(M.WParam, FromHandle(M.LParam))); return true;
    case TVM_SELECTITEM: {
        QTreeWidgetItem* Item = FromHandle(M.LParam);
        // This request just scrolls, so it returns before the selection is touched.
        if (M.WParam == TVGN_FIRSTVISIBLE) {
            if (Item != nullptr)
                scrollToItem(Item, QAbstractItemView::PositionAtTop);
            M.Result = Item != nullptr ? 1 : 0;
            return true;
        }
        FApplying = true;
        if (Item == nullptr) {
            // The selection is cleared as well as the current item, so that no item stays
            // highlighted.
            clearSelection();
            setCurrentItem(nullptr);
        } else
            setCurrentItem(Item);
        FApplying = false;
        M.Result = 1;
        return true;
    }
    case TVM_HITTEST: {
        auto& Test = *reinterpret_cast<TVHITTESTINFO*>(M.LParam);
        // The point is relative to the whole widget, while itemAt counts from the viewport inside
        // its frame. A point over no item gives a null handle.
        Test.hItem = ToHandle(itemAt(viewport()->mapFrom(this, QPoint(Test.pt.X, Test.pt.Y))));
        M.Result = reinterpret_cast<LRESULT>(Test.hItem);
        return true;
    }
    case TVM_SORTCHILDRENCB: {
        const auto& Sort = *reinterpret_cast<const TVSORTCB*>(M.LParam);
        QTreeWidgetItem* Parent = Sort.hParent == nullptr || Sort.hParent == TVI_ROOT
                                      ? invisibleRootItem()
                                      : FromHandle(reinterpret_cast<LPARAM>(Sort.hParent));
        // Taking items out forgets their expanded state and the current item.
        std::vector<QTreeWidgetItem*> Open;
        // The walk covers the whole tree, not just the branch to be sorted. The saved pointers
        // stay good because sorting moves items and deletes none.
        for (QTreeWidgetItemIterator It(this); *It != nullptr; ++It)
            if ((*It)->isExpanded())
                Open.push_back(*It);
        QTreeWidgetItem* Current = currentItem();
        // Taking out and restoring items changes the current item and the expanded states, none of
        // which the user did.
        FApplying = true;
        SortChildren(Parent, Sort, M.WParam != 0);
        for (QTreeWidgetItem* Item : Open)
            Item->setExpanded(true);
        if (Current != nullptr)
            setCurrentItem(Current);
        FApplying = false;
        M.Result = 1;
        return true;
    }
    case TVM_EDITLABELW: {
        QTreeWidgetItem* Item = FromHandle(M.LParam);
        M.Result = 0;
        if (Item != nullptr) {
            FApplying = true;
            setCurrentItem(Item);
            // Lowered before the editor opens, so what the user does from then on is reported
            // again.
            FApplying = false;
            // AllEditTriggers marks this as a request by program, which edit() accepts whatever
            // triggers are set. The result is 0 if the control refuses or the tree's style does
            // not allow editing.
            M.Result = edit(indexFromItem(Item), AllEditTriggers, nullptr) ? 1 : 0;
        }
        return true;
    }
    default: return false;
    }
}
} // namespace

QWidget* QtCreateTreeView(QWidget* Parent, DWORD Style)
{
    return new TTreeViewWidget(Parent, Style);
}

// Returns false for a null widget or one that is not a tree view, so the caller can offer the
// message elsewhere.
bool QtTreeViewMessage(QWidget* Widget, TMessage& Message)
{
    auto* View = dynamic_cast<TTreeViewWidget*>(Widget);
    return View != nullptr && View->Message(Message);
}
