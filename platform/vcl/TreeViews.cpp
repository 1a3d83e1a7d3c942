/*
 * Keeps a tree of nodes in memory and mirrors it in a native tree window. Nodes own their children
 * and the list owns the roots, so the tree exists with or without a window; while WindowReady
 * holds, changes are also sent to the window as messages. FillItems rebuilds the window's items
 * from the nodes when the window is created and when the outermost update ends. The handles in
 * FItemId belong to one window and are forgotten before it goes. In the other direction, CNNotify
 * turns the window's notifications into node state and events.
 */
#include "TreeViews.h"

#include "ImgList.h"
#include "Strings.h"
#include "WinUser.h"

#include <algorithm>

namespace {
// The window's order after a sort: the items' nodes in their new places.
int CompareBySiblingIndex(LPARAM Param1, LPARAM Param2, LPARAM)
{
    // The parameters are the node pointers that SendItem stored with the items. Index searches the
    // sibling list, so a comparison takes longer the more siblings there are.
    return reinterpret_cast<TTreeNode*>(Param1)->Index() - reinterpret_cast<TTreeNode*>(Param2)->Index();
}

// Walks up from Node, so a node contains itself and a null Node is contained in nothing.
bool Contains(const TTreeNode* Ancestor, const TTreeNode* Node)
{
    for (; Node != nullptr; Node = Node->Parent())
        if (Node == Ancestor)
            return true;
    return false;
}
} // namespace

// ---- nodes ---------------------------------------------------------------------------

TTreeNode::TTreeNode(TTreeNodes* Owner) : FOwner(Owner)
{
}

// Frees the whole subtree, but neither takes the node out of its sibling list nor tells the
// window; Delete and Clear of the list do that beforehand.
TTreeNode::~TTreeNode()
{
    for (TTreeNode* Child : FChildren)
        delete Child;
}

const TClassInfo& TTreeNode::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TTreeNode>(u"TTreeNode", &TPersistent::StaticClassInfo()).Build();
    return Info;
}

// Copies the node's own values, not its children, its expansion or its place in the tree;
// CopyChildren walks the children itself.
void TTreeNode::Assign(TPersistent* Source)
{
    auto* Other = dynamic_cast<TTreeNode*>(Source);
    if (Other == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    SetText(Other->Text());
    FData = Other->Data();
    FImageIndex = Other->ImageIndex();
    FSelectedIndex = Other->SelectedIndex();
    FStateIndex = Other->StateIndex();
    FOverlayIndex = Other->OverlayIndex();
}

// A node without a list has no view; its setters then just store the value.
TCustomTreeView* TTreeNode::TreeView() const
{
    return FOwner == nullptr ? nullptr : FOwner->Owner();
}

void TTreeNode::SetImageIndex(int Value)
{
    FImageIndex = Value;
    if (TCustomTreeView* View = TreeView())
        View->SendImages(this);
}

void TTreeNode::SetSelectedIndex(int Value)
{
    FSelectedIndex = Value;
    if (TCustomTreeView* View = TreeView())
        View->SendImages(this);
}

void TTreeNode::SetText(const WideString& Value)
{
    if (FText == Value)
        return;
    FText = Value;
    if (TCustomTreeView* View = TreeView())
        View->SendText(this);
}

TTreeNode* TTreeNode::Item(int Index) const
{
    if (Index < 0 || Index >= Count())
        ListIndexError(Index);
    return FChildren[static_cast<std::size_t>(Index)];
}

// The list that holds this node: the parent's children, or the roots when there is no parent. It
// is a reference, so TTreeNodes::Delete can erase the node through it.
std::vector<TTreeNode*>& TTreeNode::Siblings() const
{
    return FParent != nullptr ? FParent->FChildren : FOwner->FRoots;
}

// Found by searching, as nodes do not store their place; sorting or deleting siblings therefore
// needs no renumbering.
int TTreeNode::Index() const
{
    const std::vector<TTreeNode*>& List = Siblings();
    return static_cast<int>(std::find(List.begin(), List.end(), this) - List.begin());
}

// The place in the order of GetNext, counted over all levels. With root A, its child C and a
// second root B, the index of B is 2.
int TTreeNode::AbsoluteIndex() const
{
    int Index = 0;
    for (TTreeNode* Node = FOwner->GetFirstNode(); Node != nullptr && Node != this; Node = Node->GetNext())
        ++Index;
    return Index;
}

int TTreeNode::Level() const
{
    int Level = 0;
    for (TTreeNode* Node = FParent; Node != nullptr; Node = Node->FParent)
        ++Level;
    return Level;
}

TTreeNode* TTreeNode::getNextSibling() const
{
    const std::vector<TTreeNode*>& List = Siblings();
    const auto Next = static_cast<std::size_t>(Index()) + 1;
    return Next < List.size() ? List[Next] : nullptr;
}

TTreeNode* TTreeNode::getPrevSibling() const
{
    const int Previous = Index() - 1;
    return Previous >= 0 ? Siblings()[static_cast<std::size_t>(Previous)] : nullptr;
}

// Gives the next node in depth-first order, whether or not its parents are expanded: the first
// child, else the next sibling of this node or of the nearest ancestor that has one. With root A,
// its child C and a second root B, the walk is A, C, B and then null.
TTreeNode* TTreeNode::GetNext() const
{
    if (!FChildren.empty())
        return FChildren.front();
    for (const TTreeNode* Node = this; Node != nullptr; Node = Node->FParent)
        if (TTreeNode* Next = Node->getNextSibling())
            return Next;
    return nullptr;
}

void TTreeNode::SetExpanded(bool Value)
{
    if (FExpanded == Value)
        return;
    // The field is set before the call because SendExpanded reads it to choose between opening and
    // closing.
    FExpanded = Value;
    if (TCustomTreeView* View = TreeView())
        View->SendExpanded(this);
}

void TTreeNode::Expand(bool Recurse)
{
    SetExpanded(true);
    if (Recurse)
        for (TTreeNode* Child : FChildren)
            Child->Expand(true);
}

void TTreeNode::Collapse(bool Recurse)
{
    SetExpanded(false);
    if (Recurse)
        for (TTreeNode* Child : FChildren)
            Child->Collapse(true);
}

bool TTreeNode::Selected() const
{
    TCustomTreeView* View = TreeView();
    return View != nullptr && View->Selected() == this;
}

void TTreeNode::SetSelected(bool Value)
{
    TCustomTreeView* View = TreeView();
    if (View == nullptr)
        return;
    // Clearing acts just on the node that is selected; otherwise it would take the selection away
    // from another node.
    if (Value)
        View->SetSelected(this);
    else if (View->Selected() == this)
        View->SetSelected(nullptr);
}

void TTreeNode::Delete()
{
    FOwner->Delete(this);
}

void TTreeNode::DeleteChildren()
{
    // Delete removes the child from FChildren, so the loop takes the last one anew each time and
    // keeps no iterator. With children a, b, c and c selected, the selection moves to b, to a and
    // then to this node, raising OnChange at each step.
    while (!FChildren.empty())
        FOwner->Delete(FChildren.back());
}

void TTreeNode::EditText()
{
    TCustomTreeView* View = TreeView();
    if (View == nullptr)
        return;
    View->SetFocus();
    // A node added during an update has no item yet, so there is no label to edit.
    if (FItemId != nullptr)
        SendMessageW(View->Handle(), TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(FItemId));
}

// ---- the node list -------------------------------------------------------------------

TTreeNodes::TTreeNodes(TCustomTreeView* Owner) : FOwner(Owner)
{
}

TTreeNodes::~TTreeNodes()
{
    for (TTreeNode* Node : FRoots)
        delete Node;
}

const TClassInfo& TTreeNodes::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TTreeNodes>(u"TTreeNodes", &TPersistent::StaticClassInfo()).Build();
    return Info;
}

void TTreeNodes::Assign(TPersistent* Source)
{
    auto* Other = dynamic_cast<TTreeNodes*>(Source);
    if (Other == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    // Clear would empty the source as well if a list were assigned to itself.
    if (Other == this)
        return;
    // The guard keeps the window out of the copying; when it ends, the window is filled once,
    // unless an outer update is still open.
    TUpdateGuard<TTreeNodes> Update(this);
    Clear();
    CopyChildren(nullptr, Other->FRoots);
}

void TTreeNodes::CopyChildren(TTreeNode* Target, const std::vector<TTreeNode*>& Source)
{
    // A parent's copy is made before its children, which need it as their target; InsertNode
    // appends, so the order of siblings is kept.
    for (TTreeNode* Node : Source) {
        TTreeNode* Copy = AddChild(Target, Node->Text());
        Copy->Assign(Node);
        CopyChildren(Copy, Node->FChildren);
    }
}

int TTreeNodes::Count() const
{
    int Count = 0;
    for (TTreeNode* Node = GetFirstNode(); Node != nullptr; Node = Node->GetNext())
        ++Count;
    return Count;
}

// Index counts nodes of all levels in the order of GetNext. The walk starts at the first node on
// each call, so to visit the whole tree use GetFirstNode and GetNext. A negative index takes the
// same error path as one past the end.
TTreeNode* TTreeNodes::Item(int Index) const
{
    TTreeNode* Node = Index >= 0 ? GetFirstNode() : nullptr;
    for (int I = 0; I < Index && Node != nullptr; ++I)
        Node = Node->GetNext();
    if (Node == nullptr)
        ListIndexError(Index);
    return Node;
}

TTreeNode* TTreeNodes::GetNode(HTREEITEM ItemId) const
{
    // Nodes without a window item have a null FItemId, so a null handle would otherwise match the
    // first of them.
    if (ItemId == nullptr)
        return nullptr;
    for (TTreeNode* Node = GetFirstNode(); Node != nullptr; Node = Node->GetNext())
        if (Node->FItemId == ItemId)
            return Node;
    return nullptr;
}

// Sibling just names the parent: the new node goes to the end of that parent's children, not next
// to Sibling. A null Sibling adds a root.
TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const WideString& S)
{
    return InsertNode(Sibling != nullptr ? Sibling->FParent : nullptr, S);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const WideString& S)
{
    return InsertNode(Parent, S);
}

TTreeNode* TTreeNodes::InsertNode(TTreeNode* Parent, const WideString& S)
{
    // CreateNode can raise when the event chose an unsuitable class; the tree is still unchanged
    // then.
    TTreeNode* Node = FOwner->CreateNode();
    Node->FParent = Parent;
    Node->FText = S;
    (Parent != nullptr ? Parent->FChildren : FRoots).push_back(Node);
    // Comes last because SendItem reads the parent, the text and the place among the siblings from
    // the node.
    FOwner->InsertItem(Node);
    return Node;
}

// Frees Node with its subtree, so pointers into it are invalid afterwards. A null node or one from
// another list is ignored. If the selection lies in that subtree, it moves to the next sibling of
// Node, else the previous one, else the parent.
void TTreeNodes::Delete(TTreeNode* Node)
{
    if (Node == nullptr || Node->FOwner != this)
        return;
    TTreeNode* NextSelected = nullptr;
    const bool LosesSelection = Contains(Node, FOwner->FSelected);
    if (LosesSelection) {
        // The choice is made as if the node going were the one selected.
        FOwner->FSelected = Node;
        NextSelected = FOwner->FindNextToSelect();
        // Cleared before the node is freed, so that FSelected does not point at freed memory and
        // SetSelected below sees a change.
        FOwner->FSelected = nullptr;
        if (Contains(Node, NextSelected))
            NextSelected = nullptr;
    }
    Node->FDeleting = true;
    // Must come before the node is freed, as the window is addressed by the handle stored in it.
    FOwner->DeleteItem(Node);
    std::erase(Node->Siblings(), Node);
    delete Node;
    if (LosesSelection) {
        FOwner->SetSelected(NextSelected);
        // FSelected is already null here, so SetSelected(nullptr) returns early and OnChange has
        // to be raised by hand.
        if (NextSelected == nullptr && FOwner->OnChange)
            FOwner->OnChange(FOwner, nullptr);
    }
}

void TTreeNodes::Clear()
{
    if (FRoots.empty())
        return;
    // During an update no message is sent; the refill at its end removes the old items.
    if (FOwner->WindowReady())
        SendMessageW(FOwner->Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    const bool HadSelection = FOwner->FSelected != nullptr;
    FOwner->FSelected = nullptr;
    std::vector<TTreeNode*> Gone;
    // The roots are moved out before they are freed, so code that walks the list meanwhile finds
    // it empty instead of meeting freed nodes.
    Gone.swap(FRoots);
    for (TTreeNode* Node : Gone) {
        Node->FDeleting = true;
        delete Node;
    }
    if (HadSelection && FOwner->OnChange)
        FOwner->OnChange(FOwner, nullptr);
}

void TTreeNodes::BeginUpdate()
{
    ++FUpdateCount;
}

// Closes one level of update; the last one rebuilds the window from the nodes. An extra call
// without BeginUpdate is ignored, so the count does not go below 0. The count drops before
// WindowReady is asked, since that gives false while it is above 0.
void TTreeNodes::EndUpdate()
{
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0 && FOwner->WindowReady())
        FOwner->FillItems();
}

// ---- the view ------------------------------------------------------------------------

TCustomTreeView::TCustomTreeView(TComponent* AOwner) : TWinControl(AOwner), FItems(new TTreeNodes(this))
{
    SetBounds(Left(), Top(), 121, 97);
    SetTabStop(true);
}

TCustomTreeView::~TCustomTreeView()
{
    Destroying();
    // DestroyWnd walks the nodes to forget their handles, so the window must go before FItems is
    // deleted.
    DestroyHandle();
    delete FItems;
}

const TClassInfo& TCustomTreeView::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TCustomTreeView>(u"TCustomTreeView", &TWinControl::StaticClassInfo())
            .Property(u"HideSelection", TypeInfoBoolean(), &TCustomTreeView::HideSelection,
                      &TCustomTreeView::SetHideSelection)
            .Default(true)
            .Property(u"Items", ClassTypeInfo<TTreeNodes>(), &TCustomTreeView::Items, &TCustomTreeView::SetItems)
            .Property(u"Images", ClassTypeInfo<TCustomImageList>(), &TCustomTreeView::Images, &TCustomTreeView::SetImages)
            .Property(u"ReadOnly", TypeInfoBoolean(), &TCustomTreeView::ReadOnly, &TCustomTreeView::SetReadOnly)
            .Default(false)
            .Property(u"ShowButtons", TypeInfoBoolean(), &TCustomTreeView::ShowButtons, &TCustomTreeView::SetShowButtons)
            .Default(true)
            .Property(u"ShowLines", TypeInfoBoolean(), &TCustomTreeView::ShowLines, &TCustomTreeView::SetShowLines)
            .Default(true)
            .Property(u"ShowRoot", TypeInfoBoolean(), &TCustomTreeView::ShowRoot, &TCustomTreeView::SetShowRoot)
            .Default(true)
            .Event(u"OnCancelEdit", &TCustomTreeView::OnCancelEdit)
            .Event(u"OnChange", &TCustomTreeView::OnChange)
            .Event(u"OnCompare", &TCustomTreeView::OnCompare)
            .Event(u"OnEdited", &TCustomTreeView::OnEdited)
            .Event(u"OnEditing", &TCustomTreeView::OnEditing)
            .Build();
    return Info;
}

// Takes ownership of Items and frees the old list with all its nodes. The window and FSelected are
// left as they are, so call it while the tree is still empty.
void TCustomTreeView::ReplaceItems(TTreeNodes* Items)
{
    delete FItems;
    FItems = Items;
}

void TCustomTreeView::SetSelected(TTreeNode* Node)
{
    if (FSelected == Node)
        return;
    // Set before the message is sent: the window answers with TVN_SELCHANGEDW, and CNNotify then
    // finds no difference and does not raise OnChange a second time.
    FSelected = Node;
    if (WindowReady())
        SendMessageW(Handle(), TVM_SELECTITEM, TVGN_CARET,
                     reinterpret_cast<LPARAM>(Node != nullptr ? Node->FItemId : nullptr));
    if (OnChange)
        OnChange(this, Node);
}

TTreeNode* TCustomTreeView::TopItem()
{
    if (!HandleAllocated())
        return FItems->GetFirstNode();
    const auto Item = reinterpret_cast<HTREEITEM>(SendMessageW(Handle(), TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
    return FItems->GetNode(Item);
}

void TCustomTreeView::SetTopItem(TTreeNode* Node)
{
    if (Node != nullptr && WindowReady())
        SendMessageW(Handle(), TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(Node->FItemId));
}

// X and Y are client coordinates of the window; where no item lies, the handle is null and so is
// the result.
TTreeNode* TCustomTreeView::GetNodeAt(int X, int Y)
{
    TVHITTESTINFO Test;
    Test.pt = {X, Y};
    SendMessageW(Handle(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&Test));
    return FItems->GetNode(Test.hItem);
}

// Looks the handle up first. While TVM_INSERTITEMW is still running, the node has not received its
// handle, so a notification sent then can be resolved through lParam, which holds the node if the
// mask says it is filled in.
TTreeNode* TCustomTreeView::GetNodeFromItem(const TVITEMW& Item) const
{
    if (TTreeNode* Node = FItems->GetNode(Item.hItem))
        return Node;
    return (Item.mask & TVIF_PARAM) ? reinterpret_cast<TTreeNode*>(Item.lParam) : nullptr;
}

void TCustomTreeView::SetReadOnly(bool Value)
{
    if (FReadOnly == Value)
        return;
    FReadOnly = Value;
    // Window styles are chosen in CreateParams, so the change needs a new window; the nodes
    // survive and CreateWnd fills it from them. The setters for buttons, lines, root and hidden
    // selection work the same way.
    RecreateWnd();
}

void TCustomTreeView::SetShowButtons(bool Value)
{
    if (FShowButtons == Value)
        return;
    FShowButtons = Value;
    RecreateWnd();
}

void TCustomTreeView::SetShowLines(bool Value)
{
    if (FShowLines == Value)
        return;
    FShowLines = Value;
    RecreateWnd();
}

void TCustomTreeView::SetShowRoot(bool Value)
{
    if (FShowRoot == Value)
        return;
    FShowRoot = Value;
    RecreateWnd();
}

void TCustomTreeView::SetHideSelection(bool Value)
{
    if (FHideSelection == Value)
        return;
    FHideSelection = Value;
    RecreateWnd();
}

// A negative result puts Node1 first. A handler that leaves Compare alone gives 0, which counts as
// equal.
int TCustomTreeView::CompareNodes(TTreeNode* Node1, TTreeNode* Node2)
{
    if (OnCompare) {
        int Compare = 0;
        OnCompare(this, Node1, Node2, 0, Compare);
        return Compare;
    }
    return lstrcmpW(Node1->Text().c_str(), Node2->Text().c_str());
}

void TCustomTreeView::SortSiblings(std::vector<TTreeNode*>& Nodes, bool Recurse)
{
    // Nodes that compare equal keep their order. The sort needs consistent answers, so an
    // OnCompare handler must not contradict itself between calls.
    std::stable_sort(Nodes.begin(), Nodes.end(), [this](TTreeNode* A, TTreeNode* B) { return CompareNodes(A, B) < 0; });
    if (Recurse)
        for (TTreeNode* Node : Nodes)
            SortSiblings(Node->FChildren, true);
}

void TCustomTreeView::AlphaSort(bool Recurse)
{
    // The nodes are sorted first, and the window then follows their new indexes without asking
    // OnCompare again. If b, a became a, b, the window compares a with b as 0 - 1 = -1 and puts a
    // first. During an update this step is enough, as the refill sends the nodes in their new
    // order.
    SortSiblings(FItems->FRoots, Recurse);
    if (!WindowReady())
        return;
    TVSORTCB Sort;
    Sort.hParent = TVI_ROOT;
    Sort.lpfnCompare = &CompareBySiblingIndex;
    SendMessageW(Handle(), TVM_SORTCHILDRENCB, Recurse ? 1 : 0, reinterpret_cast<LPARAM>(&Sort));
}

void TCustomTreeView::FullExpand()
{
    for (TTreeNode* Node : FItems->FRoots)
        Node->Expand(true);
}

void TCustomTreeView::FullCollapse()
{
    for (TTreeNode* Node : FItems->FRoots)
        Node->Collapse(true);
}

const TTreeNodeClass* TCustomTreeView::ChooseNodeClass(const TTreeNodeClass& Default)
{
    // The handler may replace this pointer, even with null; CreateNode checks the choice.
    const TTreeNodeClass* Class = &Default;
    if (OnCreateNodeClass)
        OnCreateNodeClass(this, Class);
    return Class;
}

TTreeNode* TCustomTreeView::CreateNode()
{
    const TTreeNodeClass* Class = ChooseNodeClass(TreeNodeClassOf<TTreeNode>());
    if (Class == nullptr || !Class->Info().InheritsFrom(TTreeNode::StaticClassInfo()))
        throw EInvalidOperation(u"OnCreateNodeClass must choose a tree-node class");
    return Class->Create(FItems);
}

bool TCustomTreeView::CanEdit(TTreeNode* Node)
{
    // A read-only view refuses without asking OnEditing, so a handler cannot allow the edit there.
    bool Allow = !FReadOnly;
    if (Allow && OnEditing)
        OnEditing(this, Node, Allow);
    return Allow;
}

void TCustomTreeView::Edit(const TVITEMW& Item)
{
    TTreeNode* Node = GetNodeFromItem(Item);
    if (Node == nullptr)
        return;
    // The window reports a cancelled edit by a null text; the node then keeps its text.
    if (Item.pszText == nullptr) {
        if (OnCancelEdit)
            OnCancelEdit(this, Node);
        return;
    }
    WideString Text(Item.pszText);
    // Called before the node changes, so the handler still finds the old text in Node.
    if (OnEdited)
        OnEdited(this, Node, Text);
    Node->SetText(Text);
}

// The node to select once FSelected is gone. For children a, b, c with b selected it is c, without
// c it is a, and without both the parent; a lone root gives null.
TTreeNode* TCustomTreeView::FindNextToSelect()
{
    if (FSelected == nullptr)
        return nullptr;
    if (TTreeNode* Next = FSelected->getNextSibling())
        return Next;
    if (TTreeNode* Previous = FSelected->getPrevSibling())
        return Previous;
    return FSelected->Parent();
}

// ---- notifications -------------------------------------------------------------------

void TCustomTreeView::Dispatch(TMessage& Message)
{
    if (Message.Msg == CN_NOTIFY)
        CNNotify(Message);
    else
        TWinControl::Dispatch(Message);
}

void TCustomTreeView::CNNotify(TMessage& Message)
{
    auto* Header = reinterpret_cast<NMHDR*>(Message.LParam);
    switch (Header->code) {
    case TVN_SELCHANGEDW: {
        TTreeNode* Node = GetNodeFromItem(reinterpret_cast<NMTREEVIEWW*>(Header)->itemNew);
        // Equal when SetSelected caused the notification, as it stores the node first; a choice
        // made in the window differs and raises OnChange.
        if (Node != FSelected) {
            FSelected = Node;
            if (OnChange)
                OnChange(this, Node);
        }
        return;
    }
    case TVN_ITEMEXPANDEDW: {
        const auto& Change = *reinterpret_cast<NMTREEVIEWW*>(Header);
        if (TTreeNode* Node = GetNodeFromItem(Change.itemNew))
            Node->FExpanded = (Change.action & TVE_EXPAND) != 0;
        return;
    }
    case TVN_BEGINLABELEDITW: {
        TTreeNode* Node = GetNodeFromItem(reinterpret_cast<NMTVDISPINFOW*>(Header)->item);
        // A result of 0 lets the edit begin and 1 cancels it; an item that no node belongs to
        // cannot be edited.
        Message.Result = Node != nullptr && CanEdit(Node) ? 0 : 1;
        return;
    }
    case TVN_ENDLABELEDITW: Edit(reinterpret_cast<NMTVDISPINFOW*>(Header)->item); return;
    default: TWinControl::Dispatch(Message);
    }
}

// ---- the window ----------------------------------------------------------------------

bool TCustomTreeView::WindowReady() const
{
    // Tells whether changes may go to the window at once. If not, they stay in the nodes, and
    // FillItems catches up when the window is created or the update ends.
    return HandleAllocated() && FItems->FUpdateCount == 0;
}

void TCustomTreeView::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    if (FShowButtons)
        Params.Style |= TVS_HASBUTTONS;
    if (FShowLines)
        Params.Style |= TVS_HASLINES;
    if (FShowRoot)
        Params.Style |= TVS_LINESATROOT;
    // Label editing and the lasting selection are styles that say the opposite of their
    // properties, so both tests are negated.
    if (!FReadOnly)
        Params.Style |= TVS_EDITLABELS;
    if (!FHideSelection)
        Params.Style |= TVS_SHOWSELALWAYS;
}

void TCustomTreeView::CreateWindowHandle(const TCreateParams& Params)
{
    SetWindowHandle(WidgetSet().CreateWindow(Params, NativeTreeView, MakeWindowProcedure()));
}

void TCustomTreeView::CreateWnd()
{
    TWinControl::CreateWnd();
    SendMessageW(Handle(), TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(FImages));
    // The nodes may have been added before any window existed or have outlived an earlier one, so
    // all of them are sent now.
    FillItems();
}

void TCustomTreeView::SetImages(TCustomImageList* Value)
{
    // The view does not own the image list. It registers to be told when the list is freed and
    // must sign off from the old one before taking the new one; Notification then sets the images
    // to null.
    if (FImages != nullptr)
        FImages->RemoveFreeNotification(this);
    FImages = Value;
    if (FImages != nullptr)
        FImages->FreeNotification(this);
    if (HandleAllocated())
        SendMessageW(Handle(), TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(FImages));
}

void TCustomTreeView::Notification(TComponent* AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages)
        SetImages(nullptr);
}

void TCustomTreeView::DestroyWnd()
{
    // The handles mean nothing to the next window. Text, expansion and selection stay in the
    // nodes, and FillItems gives them to the new window.
    ForgetItems(FItems->FRoots);
    TWinControl::DestroyWnd();
}

void TCustomTreeView::FillItems()
{
    SendMessageW(Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    for (TTreeNode* Node : FItems->FRoots)
        SendItem(Node);
    // Expansion waits until all items are in, because the window does not open an item that has no
    // children yet.
    for (TTreeNode* Node = FItems->GetFirstNode(); Node != nullptr; Node = Node->GetNext())
        if (Node->FExpanded)
            SendExpanded(Node);
    if (FSelected != nullptr)
        SendMessageW(Handle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(FSelected->FItemId));
}

// Inserts Node and then its subtree. The parent and the previous sibling must already have their
// handles, so siblings are sent in order and parents before children.
void TCustomTreeView::SendItem(TTreeNode* Node)
{
    TVINSERTSTRUCTW Insert;
    Insert.hParent = Node->FParent != nullptr ? Node->FParent->FItemId : TVI_ROOT;
    TTreeNode* Previous = Node->getPrevSibling();
    Insert.hInsertAfter = Previous != nullptr ? Previous->FItemId : TVI_FIRST;
    Insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    // The message needs a writable character pointer; a local copy keeps the node's own string out
    // of its reach.
    WideString Text = Node->FText;
    Insert.item.pszText = Text.data();
    Insert.item.iImage = Node->FImageIndex;
    Insert.item.iSelectedImage = Node->FSelectedIndex;
    // Links the item back to its node; sorting and GetNodeFromItem rely on it.
    Insert.item.lParam = reinterpret_cast<LPARAM>(Node);
    Node->FItemId = reinterpret_cast<HTREEITEM>(SendMessageW(Handle(), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&Insert)));
    for (TTreeNode* Child : Node->FChildren)
        SendItem(Child);
}

void TCustomTreeView::InsertItem(TTreeNode* Node)
{
    if (WindowReady())
        SendItem(Node);
}

void TCustomTreeView::SendText(TTreeNode* Node)
{
    // A node without an item needs no message, since SendItem will send its current text;
    // SendImages relies on the same.
    if (!WindowReady() || Node->FItemId == nullptr)
        return;
    TVITEMW Item;
    Item.mask = TVIF_TEXT;
    Item.hItem = Node->FItemId;
    WideString Text = Node->FText;
    Item.pszText = Text.data();
    SendMessageW(Handle(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&Item));
}

void TCustomTreeView::SendImages(TTreeNode* Node)
{
    if (!WindowReady() || Node->FItemId == nullptr)
        return;
    TVITEMW Item;
    Item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    Item.hItem = Node->FItemId;
    Item.iImage = Node->FImageIndex;
    Item.iSelectedImage = Node->FSelectedIndex;
    SendMessageW(Handle(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&Item));
}

void TCustomTreeView::SendExpanded(TTreeNode* Node)
{
    if (WindowReady() && Node->FItemId != nullptr)
        SendMessageW(Handle(), TVM_EXPAND, Node->FExpanded ? TVE_EXPAND : TVE_COLLAPSE,
                     reinterpret_cast<LPARAM>(Node->FItemId));
}

void TCustomTreeView::DeleteItem(TTreeNode* Node)
{
    if (WindowReady() && Node->FItemId != nullptr)
        SendMessageW(Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(Node->FItemId));
    // Deleting an item also removes the items below it, so the handles of the whole subtree are
    // forgotten, also when an update held the message back.
    ForgetItems({Node});
}

void TCustomTreeView::ForgetItems(const std::vector<TTreeNode*>& Nodes)
{
    for (TTreeNode* Node : Nodes) {
        Node->FItemId = nullptr;
        ForgetItems(Node->FChildren);
    }
}

const TClassInfo& TTreeView::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TTreeView>(u"TTreeView", &TCustomTreeView::StaticClassInfo()).Build();
    return Info;
}
