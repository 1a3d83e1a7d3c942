// The translatable form, frame and data module: the bases of every window,
// frame and data module of the suite.
//
// Each carries two lists that its form description fills: the properties of
// its components whose texts are translated (OrvTranslatableProps: OKBtn.Caption,
// Grid1.Columns[0].Title.Caption, or Caption for the form's own), and the
// classes of the frames placed inline on it (OrvInlineClasses). They do
// nothing in the window itself; the translation table reads them from the
// form resource to know which texts become rows and how they are named.
#pragma once

#include "Guid.h"
#include "OrvClasses.h"
#include "OrvForms.h"
#include "OrvQVForms.h"

#include <memory>

// Sorted; adding an entry that is there already does nothing.
class TOrvVynStringList : public TOrvStringList {
public:
    TOrvVynStringList();
};

class TOrvVynTranslatableProps : public TOrvVynStringList {
public:
    // Every entry whose component part (before the last ".") is OldName,
    // without regard to case, is renamed to NewName; empty names change nothing.
    void VerifyRename(const WideString& OldName, const WideString& NewName);
};

class TOrvVynInlineClasses : public TOrvVynStringList {};

// The path without its last dotted part, and the last part alone.
WideString GetCompName(const WideString& Path);
WideString GetPropName(const WideString& Path);

inline constexpr TGUID IID_ITranslatable{0x4333CDA8, 0xD21F, 0x4701, {0x99, 0xDC, 0xCD, 0x84, 0x47, 0xE5, 0x3B, 0xF2}};

class ITranslatable {
public:
    virtual ~ITranslatable() = default;
    // The owned lists; they stay the component's.
    virtual TOrvVynTranslatableProps* GetTranslatableProps() = 0;
    virtual TOrvVynInlineClasses* GetInlineClasses() = 0;
};

// The two lists and what the three classes do with them.
class TOrvVynTranslatableLists : public ITranslatable {
public:
    TOrvVynTranslatableLists();
    ~TOrvVynTranslatableLists() override;
    TOrvVynTranslatableProps* GetTranslatableProps() override { return FTranslatableProps.get(); }
    TOrvVynInlineClasses* GetInlineClasses() override { return FInlineClasses.get(); }
    TOrvVynTranslatableProps* OrvTranslatableProps() const { return FTranslatableProps.get(); }
    TOrvVynInlineClasses* OrvInlineClasses() const { return FInlineClasses.get(); }
    // Assigning replaces the content; the owned list stays.
    void SetOrvTranslatableProps(TOrvStrings* Value);
    void SetOrvInlineClasses(TOrvStrings* Value);

private:
    std::unique_ptr<TOrvVynTranslatableProps> FTranslatableProps;
    std::unique_ptr<TOrvVynInlineClasses> FInlineClasses;
};

class TOrvVynForm : public TOrvFormQV, public TOrvVynTranslatableLists {
public:
    // An empty form; a descendant loads its form resource with
    // ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo()).
    explicit TOrvVynForm(TComponent* AOwner) : TOrvFormQV(AOwner) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    void ValidateRename(TComponent* AComponent, const WideString& CurName, const WideString& NewName) override;
};

class TOrvVynFrame : public TOrvFrame, public TOrvVynTranslatableLists {
public:
    explicit TOrvVynFrame(TComponent* AOwner) : TOrvFrame(AOwner) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    void ValidateRename(TComponent* AComponent, const WideString& CurName, const WideString& NewName) override;
};

class TOrvVynDataModule : public TDataModule, public TOrvVynTranslatableLists {
public:
    explicit TOrvVynDataModule(TComponent* AOwner) : TDataModule(AOwner) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    void ValidateRename(TComponent* AComponent, const WideString& CurName, const WideString& NewName) override;
};
