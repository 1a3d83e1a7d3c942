// A sorted list of strings that several components share (the user statuses
// and church names of a database), and the links through which they hear
// of its changes.
//
// Invariants:
//  - Every change of the strings reaches every attached link, the last
//    attached first.
//  - A link hears of being attached or detached unless it is being
//    destroyed; a container that goes detaches its links first, so no link
//    ever refers to a freed container.
#pragma once

#include "Components.h"
#include "NotifyEvent.h"

#include <memory>
#include <vector>

class TOrvStringContainerLink;
class TOrvStringList;
class TOrvStrings;

class TOrvStringContainer : public TComponent {
public:
    explicit TOrvStringContainer(TComponent* AOwner);
    ~TOrvStringContainer() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Sorted, each string once.
    TOrvStringList* Strings() const { return FStrings.get(); }
    // Copies the given strings.
    void SetStrings(TOrvStrings* Value);

    // Only TOrvStringContainerLink calls these.
    void AddLink(TOrvStringContainerLink* Link);
    void RemoveLink(TOrvStringContainerLink* Link);

private:
    void StringsChanged(TObject* Sender);

    std::unique_ptr<TOrvStringList> FStrings;
    std::vector<TOrvStringContainerLink*> FLinks;
};

class TOrvStringContainerLink : public TComponent {
public:
    explicit TOrvStringContainerLink(TComponent* AOwner);
    ~TOrvStringContainerLink() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvStringContainer* StringContainer() const { return FStringContainer; }
    // Leaves the old container, joins the new one and, unless being
    // destroyed, fires OnChange.
    void SetStringContainer(TOrvStringContainer* Value);

    // Calls OnChange, when assigned, with the container as Sender.
    void Changed();

    TNotifyEvent OnChange;

private:
    TOrvStringContainer* FStringContainer = nullptr;
};
