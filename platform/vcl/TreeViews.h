// The class library's tree view over the native "SysTreeView32": nodes with
// a text, data and images, children, expanding and collapsing, selection,
// sorting with a compare event and label editing.
//
// Invariants:
//  - The control holds its nodes (their texts, data, shape, expanded states
//    and the selection); the window only shows them and is filled from them
//    whenever it is made, so all of it survives RecreateWnd.
//  - While the window exists every node has its window item (ItemId), whose
//    lParam is the node; without a window no node has one.
//  - A node's children are in the order its window item shows them.
//  - While Items is inside BeginUpdate/EndUpdate the window is left alone
//    and refilled once at the end.
#pragma once

#include "CommCtrl.h"
#include "Controls.h"

#include <functional>
#include <vector>

inline constexpr WideStringView NativeTreeView = u"SysTreeView32";

// ---- the native window's interface, with the platform's numbers ------------------

using HTREEITEM = struct TTreeItemHandle*;
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x10000));
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFE));

// Window styles (low word).
inline constexpr DWORD TVS_HASBUTTONS = 0x0001;
inline constexpr DWORD TVS_HASLINES = 0x0002;
inline constexpr DWORD TVS_LINESATROOT = 0x0004;
inline constexpr DWORD TVS_EDITLABELS = 0x0008;
inline constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;

inline constexpr Cardinal TV_FIRST = 0x1100;
inline constexpr Cardinal TVM_DELETEITEM = TV_FIRST + 1;     // LParam: item (TVI_ROOT: all)
inline constexpr Cardinal TVM_EXPAND = TV_FIRST + 2;         // WParam: TVE_, LParam: item
inline constexpr Cardinal TVM_GETCOUNT = TV_FIRST + 5;
inline constexpr Cardinal TVM_SETIMAGELIST = TV_FIRST + 9;  // WParam: TVSIL_NORMAL, LParam: TCustomImageList*
inline constexpr Cardinal TVM_GETNEXTITEM = TV_FIRST + 10;   // WParam: TVGN_, LParam: item
inline constexpr Cardinal TVM_SELECTITEM = TV_FIRST + 11;    // WParam: TVGN_CARET, LParam: item (null: none)
inline constexpr Cardinal TVM_HITTEST = TV_FIRST + 17;       // LParam: TVHITTESTINFO; answers the item
inline constexpr Cardinal TVM_SORTCHILDRENCB = TV_FIRST + 21; // WParam: recurse, LParam: TVSORTCB
inline constexpr Cardinal TVM_INSERTITEMW = TV_FIRST + 50;   // LParam: TVINSERTSTRUCTW; answers the item
inline constexpr Cardinal TVM_GETITEMW = TV_FIRST + 62;      // LParam: TVITEMW
inline constexpr Cardinal TVM_SETITEMW = TV_FIRST + 63;      // LParam: TVITEMW
inline constexpr Cardinal TVM_EDITLABELW = TV_FIRST + 65;    // LParam: item

inline constexpr WPARAM TVE_COLLAPSE = 0x0001;
inline constexpr WPARAM TVE_EXPAND = 0x0002;
inline constexpr WPARAM TVGN_ROOT = 0x0000;
inline constexpr WPARAM TVGN_NEXT = 0x0001;
inline constexpr WPARAM TVGN_PARENT = 0x0003;
inline constexpr WPARAM TVGN_CHILD = 0x0004;
inline constexpr WPARAM TVGN_FIRSTVISIBLE = 0x0005;
inline constexpr WPARAM TVGN_CARET = 0x0009;

inline constexpr WPARAM TVSIL_NORMAL = 0;
inline constexpr Cardinal TVIF_TEXT = 0x0001;
inline constexpr Cardinal TVIF_IMAGE = 0x0002;
inline constexpr Cardinal TVIF_SELECTEDIMAGE = 0x0020;
inline constexpr Cardinal TVIF_PARAM = 0x0004;
inline constexpr Cardinal TVIF_STATE = 0x0008;
inline constexpr Cardinal TVIS_SELECTED = 0x0002;
inline constexpr Cardinal TVIS_EXPANDED = 0x0020;

struct TVITEMW {
    Cardinal mask = 0;
    HTREEITEM hItem = nullptr;
    Cardinal state = 0;
    Cardinal stateMask = 0;
    WideChar* pszText = nullptr;
    int cchTextMax = 0;
    int iImage = -1;
    int iSelectedImage = -1;
    LPARAM lParam = 0;
};

struct TVINSERTSTRUCTW {
    HTREEITEM hParent = nullptr; // TVI_ROOT or null: a top-level item
    HTREEITEM hInsertAfter = nullptr; // TVI_FIRST, TVI_LAST or a sibling
    TVITEMW item;
};

struct TVHITTESTINFO {
    TPoint pt; // client coordinates
    HTREEITEM hItem = nullptr;
};

// Orders two items by their lParam values: below 0, 0 or above 0.
using PFNTVCOMPARE = int (*)(LPARAM Param1, LPARAM Param2, LPARAM SortData);

struct TVSORTCB {
    HTREEITEM hParent = nullptr; // TVI_ROOT: the top-level items
    PFNTVCOMPARE lpfnCompare = nullptr;
    LPARAM lParam = 0;
};

// Notifications (CN_NOTIFY, see CommCtrl.h).
inline constexpr int TVN_FIRST = -400;
inline constexpr int TVN_SELCHANGEDW = TVN_FIRST - 51;     // NMTREEVIEWW
inline constexpr int TVN_ITEMEXPANDEDW = TVN_FIRST - 55;   // NMTREEVIEWW, action TVE_ and itemNew
inline constexpr int TVN_BEGINLABELEDITW = TVN_FIRST - 59; // NMTVDISPINFOW; a result of 1 refuses
inline constexpr int TVN_ENDLABELEDITW = TVN_FIRST - 60;   // NMTVDISPINFOW; no text: cancelled

struct NMTREEVIEWW {
    NMHDR hdr;
    WPARAM action = 0;
    TVITEMW itemOld;
    TVITEMW itemNew;
};

struct NMTVDISPINFOW {
    NMHDR hdr;
    TVITEMW item;
};

// ---- the class library's tree view ----------------------------------------------

class TTreeNode;
class TTreeNodes;
class TCustomTreeView;
class TCustomImageList;

// A node class: its description and how one is made for a node list.
struct TTreeNodeClass {
    const TClassInfo& (*Info)();
    TTreeNode* (*Create)(TTreeNodes* Owner);
};

template <class T>
const TTreeNodeClass& TreeNodeClassOf()
{
    static const TTreeNodeClass Class{&T::StaticClassInfo, [](TTreeNodes* Owner) -> TTreeNode* { return new T(Owner); }};
    return Class;
}

class TTreeNode : public TPersistent {
public:
    explicit TTreeNode(TTreeNodes* Owner);
    // Frees the children first.
    ~TTreeNode() override;
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Another node's text, data and image indexes (not its children).
    void Assign(TPersistent* Source) override;

    TTreeNodes* Owner() const { return FOwner; }
    TCustomTreeView* TreeView() const;
    TTreeNode* Parent() const { return FParent; }

    const WideString& Text() const { return FText; }
    void SetText(const WideString& Value);
    void* Data() const { return FData; }
    void SetData(void* Value) { FData = Value; }
    // The images of the view's image list the node shows, normally and
    // while it is selected (-1: none).
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    int SelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(int Value);
    int StateIndex() const { return FStateIndex; }
    void SetStateIndex(int Value) { FStateIndex = Value; }
    int OverlayIndex() const { return FOverlayIndex; }
    void SetOverlayIndex(int Value) { FOverlayIndex = Value; }

    int Count() const { return static_cast<int>(FChildren.size()); }
    TTreeNode* Item(int Index) const;
    bool HasChildren() const { return !FChildren.empty(); }
    // The place among the siblings.
    int Index() const;
    // The place in the whole tree, counted depth first.
    int AbsoluteIndex() const;
    // 0 for a top-level node.
    int Level() const;
    TTreeNode* getFirstChild() const { return FChildren.empty() ? nullptr : FChildren.front(); }
    TTreeNode* GetLastChild() const { return FChildren.empty() ? nullptr : FChildren.back(); }
    TTreeNode* getNextSibling() const;
    TTreeNode* getPrevSibling() const;
    // The next node depth first (children first).
    TTreeNode* GetNext() const;

    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool Value);
    void Expand(bool Recurse);
    void Collapse(bool Recurse);
    bool Selected() const;
    void SetSelected(bool Value);
    // The node's window item, nullptr without a window.
    HTREEITEM ItemId() const { return FItemId; }
    bool Deleting() const { return FDeleting; }

    // Removes the node (and its children) from the tree and frees it.
    void Delete();
    void DeleteChildren();
    // Starts editing the text in the window.
    void EditText();

private:
    friend class TTreeNodes;
    friend class TCustomTreeView;
    std::vector<TTreeNode*>& Siblings() const;

    TTreeNodes* FOwner;
    TTreeNode* FParent = nullptr;
    std::vector<TTreeNode*> FChildren;
    WideString FText;
    void* FData = nullptr;
    int FImageIndex = -1;
    int FSelectedIndex = -1;
    int FStateIndex = -1;
    int FOverlayIndex = -1;
    bool FExpanded = false;
    bool FDeleting = false;
    HTREEITEM FItemId = nullptr;
};

class TTreeNodes : public TPersistent {
public:
    explicit TTreeNodes(TCustomTreeView* Owner);
    ~TTreeNodes() override;
    TTreeNodes(const TTreeNodes&) = delete;
    TTreeNodes& operator=(const TTreeNodes&) = delete;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Another list's whole tree: every node's text, data and image indexes.
    void Assign(TPersistent* Source) override;

    TCustomTreeView* Owner() const { return FOwner; }
    // Every node of the tree.
    int Count() const;
    // The node at a place counted depth first (GetNodeFromIndex).
    TTreeNode* Item(int Index) const;
    TTreeNode* GetFirstNode() const { return FRoots.empty() ? nullptr : FRoots.front(); }
    // The node of a window item; nullptr when none has it.
    TTreeNode* GetNode(HTREEITEM ItemId) const;
    // A new last sibling of Sibling (nullptr: a new last top-level node).
    TTreeNode* Add(TTreeNode* Sibling, const WideString& S);
    // A new last child of Parent (nullptr: a new last top-level node).
    TTreeNode* AddChild(TTreeNode* Parent, const WideString& S);
    void Delete(TTreeNode* Node);
    void Clear();

    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }

private:
    friend class TTreeNode;
    friend class TCustomTreeView;
    TTreeNode* InsertNode(TTreeNode* Parent, const WideString& S);
    void CopyChildren(TTreeNode* Target, const std::vector<TTreeNode*>& Source);

    TCustomTreeView* FOwner;
    std::vector<TTreeNode*> FRoots;
    int FUpdateCount = 0;
};

using TTVChangedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVEditingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowEdit)>;
using TTVEditedEvent = std::function<void(TObject* Sender, TTreeNode* Node, WideString& S)>;
using TTVCompareEvent =
    std::function<void(TObject* Sender, TTreeNode* Node1, TTreeNode* Node2, int Data, int& Compare)>;
using TTVCreateNodeClassEvent = std::function<void(TCustomTreeView* Sender, const TTreeNodeClass*& NodeClass)>;

class TCustomTreeView : public TWinControl {
public:
    explicit TCustomTreeView(TComponent* AOwner);
    ~TCustomTreeView() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TTreeNodes* Items() const { return FItems; }
    void SetItems(TTreeNodes* Value) { FItems->Assign(Value); }
    TTreeNode* Selected() const { return FSelected; }
    void SetSelected(TTreeNode* Node);
    // The first node the window shows (the first node without a window).
    TTreeNode* TopItem();
    // Scrolls the window so that Node is the first node it shows (nothing
    // without a window).
    void SetTopItem(TTreeNode* Node);
    // The node at a point of the client area, nullptr when none is there.
    TTreeNode* GetNodeAt(int X, int Y);
    // The node a window item structure names (by its item, else its lParam).
    TTreeNode* GetNodeFromItem(const TVITEMW& Item) const;

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    bool ShowButtons() const { return FShowButtons; }
    void SetShowButtons(bool Value);
    bool ShowLines() const { return FShowLines; }
    void SetShowLines(bool Value);
    bool ShowRoot() const { return FShowRoot; }
    void SetShowRoot(bool Value);
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    // The nodes' images; nullptr: none.
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value);

    // Orders the top-level nodes (and, with Recurse, every node's children)
    // by OnCompare, else by their texts (lstrcmpW).
    void AlphaSort(bool Recurse = true);
    void FullExpand();
    void FullCollapse();

    TTVChangedEvent OnChange;
    TTVEditingEvent OnEditing;
    TTVEditedEvent OnEdited;
    TTVChangedEvent OnCancelEdit;
    TTVCompareEvent OnCompare;
    TTVCreateNodeClassEvent OnCreateNodeClass;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    void DestroyWnd() override;
    void Dispatch(TMessage& Message) override;
    bool NativePaint() const override { return true; }
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // The node class that OnCreateNodeClass chooses (TTreeNode without it).
    const TTreeNodeClass* ChooseNodeClass(const TTreeNodeClass& Default);
    // Makes a node for Items (the chosen class).
    virtual TTreeNode* CreateNode();
    // OnEditing, refused for a read-only view.
    virtual bool CanEdit(TTreeNode* Node);
    // A label edit ended: with a text OnEdited may change it, then it becomes
    // the node's text; without one OnCancelEdit.
    virtual void Edit(const TVITEMW& Item);
    // The node to select when the selected one goes: its next sibling, else
    // its previous one, else its parent.
    virtual TTreeNode* FindNextToSelect();

    // For descendants' constructors: replaces the empty node list with one
    // of their own class.
    void ReplaceItems(TTreeNodes* Items);

private:
    friend class TTreeNode;
    friend class TTreeNodes;

    void CNNotify(TMessage& Message);
    int CompareNodes(TTreeNode* Node1, TTreeNode* Node2);
    void SortSiblings(std::vector<TTreeNode*>& Nodes, bool Recurse);
    bool WindowReady() const;
    // Window traffic (each does nothing without a window).
    void InsertItem(TTreeNode* Node);
    void SendItem(TTreeNode* Node);
    void SendText(TTreeNode* Node);
    void SendImages(TTreeNode* Node);
    void SendExpanded(TTreeNode* Node);
    void DeleteItem(TTreeNode* Node);
    void FillItems();
    void ForgetItems(const std::vector<TTreeNode*>& Nodes);

    TTreeNodes* FItems;
    TTreeNode* FSelected = nullptr;
    bool FReadOnly = false;
    bool FShowButtons = true;
    bool FShowLines = true;
    bool FShowRoot = true;
    bool FHideSelection = true;
    TCustomImageList* FImages = nullptr;
};

class TTreeView : public TCustomTreeView {
public:
    using TCustomTreeView::TCustomTreeView;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};
