// The Unicode tree view: the class library's tree view as a Unicode window,
// with typed nodes, the layer's node class, wide hints and the form storage
// of its nodes in the property "Utf8Data".
//
// The node stream of "Utf8Data" (little-endian): an int32 count of top-level
// nodes, then every node depth first (a node, then its children): an int32
// record size (text bytes + 25), then the record: int32 image index, int32
// selected index, int32 state index, int32 overlay index, int32 data, int32
// number of children, one length byte and the text bytes. Written texts are
// EF BB BF and UTF-8, shortened by whole characters from the end until they
// fit in 255 bytes. A text read that starts with EF BB BF is UTF-8 (bytes
// that are not UTF-8 are taken as ANSI text); any other text is ANSI text,
// as the class library's own node records hold it.
#pragma once

#include "OrvClasses.h"
#include "OrvStdCtrls.h"
#include "TreeViews.h"

class TOrvTreeNodes;
class TOrvCustomTreeView;

class TOrvTreeNode : public TTreeNode {
public:
    explicit TOrvTreeNode(TTreeNodes* Owner) : TTreeNode(Owner) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvTreeNodes* Owner() const;
    TOrvCustomTreeView* TreeView() const;
    TOrvTreeNode* Parent() const { return static_cast<TOrvTreeNode*>(TTreeNode::Parent()); }
    TOrvTreeNode* Item(int Index) const { return static_cast<TOrvTreeNode*>(TTreeNode::Item(Index)); }
    TOrvTreeNode* getFirstChild() const { return static_cast<TOrvTreeNode*>(TTreeNode::getFirstChild()); }
    TOrvTreeNode* getNextSibling() const { return static_cast<TOrvTreeNode*>(TTreeNode::getNextSibling()); }
    TOrvTreeNode* GetNext() const { return static_cast<TOrvTreeNode*>(TTreeNode::GetNext()); }

    // The same text and the same data.
    bool IsEqual(const TOrvTreeNode* Node) const;
};

class TOrvTreeNodes : public TTreeNodes {
public:
    explicit TOrvTreeNodes(TOrvCustomTreeView* Owner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvCustomTreeView* Owner() const;
    TOrvTreeNode* Add(TTreeNode* Sibling, const WideString& S)
    {
        return static_cast<TOrvTreeNode*>(TTreeNodes::Add(Sibling, S));
    }
    TOrvTreeNode* AddChild(TTreeNode* Parent, const WideString& S)
    {
        return static_cast<TOrvTreeNode*>(TTreeNodes::AddChild(Parent, S));
    }
    TOrvTreeNode* GetNodeFromIndex(int Index) const { return static_cast<TOrvTreeNode*>(Item(Index)); }
    TOrvTreeNode* GetFirstNode() const { return static_cast<TOrvTreeNode*>(TTreeNodes::GetFirstNode()); }
    TOrvTreeNode* GetNode(HTREEITEM ItemId) const { return static_cast<TOrvTreeNode*>(TTreeNodes::GetNode(ItemId)); }

    // The node stream (see the top of this file). Reading replaces the
    // nodes; a malformed stream raises EReadError and leaves the nodes read
    // so far.
    void WriteData(TStream* Stream);
    void ReadData(TStream* Stream);

protected:
    // "Utf8Data", written when there are nodes and no ancestor, or when the
    // ancestor's nodes differ in number, text or data.
    void DefineProperties(TFiler* Filer) override;

private:
    bool SameNodes(TOrvTreeNodes* Other);
    void WriteNode(TStream* Stream, TTreeNode* Node);
    void ReadNode(TStream* Stream, TTreeNode* Parent, int Depth);
};

class TOrvCustomTreeView : public TOrvWideTextControl<TCustomTreeView> {
public:
    explicit TOrvCustomTreeView(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvTreeNodes* Items() const { return static_cast<TOrvTreeNodes*>(TCustomTreeView::Items()); }
    void SetItems(TOrvTreeNodes* Value) { TCustomTreeView::SetItems(Value); }
    TOrvTreeNode* Selected() const { return static_cast<TOrvTreeNode*>(TCustomTreeView::Selected()); }
    TOrvTreeNode* TopItem() { return static_cast<TOrvTreeNode*>(TCustomTreeView::TopItem()); }
    TOrvTreeNode* GetNodeAt(int X, int Y) { return static_cast<TOrvTreeNode*>(TCustomTreeView::GetNodeAt(X, Y)); }
    TOrvTreeNode* GetNodeFromItem(const TVITEMW& Item) const
    {
        return static_cast<TOrvTreeNode*>(TCustomTreeView::GetNodeFromItem(Item));
    }

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    // TOrvTreeNode, or the class OnCreateNodeClass chooses, which must
    // inherit from it (else EOrvInternalError "Internal Error:
    // OnCreateNodeClass.ItemClass must inherit from TOrvTreeNode.").
    TTreeNode* CreateNode() override;
};

class TOrvTreeView : public TOrvCustomTreeView {
public:
    using TOrvCustomTreeView::TOrvCustomTreeView;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

void RegisterOrvTreeViewClasses();
