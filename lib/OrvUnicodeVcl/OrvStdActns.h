// The layer's standard actions: the exit action, the hint action that carries the
// application's wide hint to hint targets such as status bars, and the edit
// actions (cut, copy, paste, select all, undo) with wide captions and hints.
#pragma once

#include "OrvActnList.h"
#include "OrvFormStreaming.h"
#include "StdActns.h"

// A standard action of the class library with the layer's wide caption and
// hint: their form-stream companions, and Assign from a wide source.
template <class TBase>
class TOrvStandardAction : public TBase, public IWideCustomAction {
public:
    using TBase::TBase;

    void Assign(TPersistent* Source) override
    {
        TBase::Assign(Source);
        OrvAction_AfterInherited_Assign(this, Source);
    }

protected:
    void DefineProperties(TFiler* Filer) override
    {
        TBase::DefineProperties(Filer);
        OrvPersistent_AfterInherited_DefineProperties(Filer, this);
    }
};

class TOrvFileExit : public TOrvStandardAction<TFileExit> {
public:
    using TOrvStandardAction::TOrvStandardAction;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

class TOrvHintAction : public TOrvStandardAction<THintAction> {
public:
    using TOrvStandardAction::TOrvStandardAction;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

class TOrvEditCut : public TOrvStandardAction<TEditCut> {
public:
    using TOrvStandardAction::TOrvStandardAction;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

class TOrvEditCopy : public TOrvStandardAction<TEditCopy> {
public:
    using TOrvStandardAction::TOrvStandardAction;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

class TOrvEditPaste : public TOrvStandardAction<TEditPaste> {
public:
    using TOrvStandardAction::TOrvStandardAction;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

class TOrvEditSelectAll : public TOrvStandardAction<TEditSelectAll> {
public:
    using TOrvStandardAction::TOrvStandardAction;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

class TOrvEditUndo : public TOrvStandardAction<TEditUndo> {
public:
    using TOrvStandardAction::TOrvStandardAction;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

void RegisterOrvStandardActionClasses();
