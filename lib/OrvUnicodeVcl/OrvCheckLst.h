// The Unicode check list box: wide items, and items, check states, enabled
// flags and header flags that survive the re-creation of its window.
//
// Invariant: between the destruction of a window and the making of the next
// (RecreateWnd) the items and their states are kept in saved lists, which
// exist at no other time.
#pragma once

#include "CheckLst.h"
#include "OrvStdCtrls.h"

#include <vector>

class TOrvCheckListBox : public TOrvWideTextControl<TCheckListBox>, public IWideListControl {
public:
    explicit TOrvCheckListBox(TComponent* AOwner);
    ~TOrvCheckListBox() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvListBoxStrings* Items() const { return FItems.get(); }
    void SetItems(TOrvStrings* Value) { FItems->Assign(Value); }
    void AddItem(const WideString& Item, TObject* AObject) override;
    void CopySelection(TCustomListControl* Destination) override;

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;

private:
    std::unique_ptr<TOrvListBoxStrings> FItems;
    std::unique_ptr<TOrvStringList> FSavedItems;
    std::vector<bool> FSaveEnabled;
    std::vector<TCheckBoxState> FSaveStates;
    std::vector<bool> FSaveHeaders;
    int FSavedItemIndex = -1;
};

void RegisterOrvCheckListClasses();
