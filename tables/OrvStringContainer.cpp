/*
 * Ties a shared string list to its links through raw pointers held on both sides. A link's
 * SetStringContainer is where the two sides change together: it edits the container's FLinks
 * through RemoveLink and AddLink and sets its own pointer. A change of the strings travels from
 * the list's OnChange to StringsChanged, and from there to each link's Changed and its handler.
 */
#include "OrvStringContainer.h"

#include "OrvClasses.h"

#include <algorithm>

// ---- TOrvStringContainer ----

TOrvStringContainer::TOrvStringContainer(TComponent* AOwner)
    : TComponent(AOwner), FStrings(std::make_unique<TOrvStringList>())
{
    FStrings->SetSorted(true);
    FStrings->SetDuplicates(dupIgnore);
    FStrings->OnChange = [this](TObject* Sender) { StringsChanged(Sender); };
}

TOrvStringContainer::~TOrvStringContainer()
{
    Destroying();
    // Each call makes the link remove itself from FLinks, which shortens the vector; an iterator
    // held across it would be invalid.
    while (!FLinks.empty())
        FLinks.back()->SetStringContainer(nullptr);
    FStrings->OnChange = nullptr;
}

const TClassInfo& TOrvStringContainer::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvStringContainer>(u"TOrvStringContainer", &TComponent::StaticClassInfo())
            .Property(
                u"Strings", ClassTypeInfo<TPersistent>(),
                [](const TOrvStringContainer& Container) -> TOrvStrings* { return Container.Strings(); },
                &TOrvStringContainer::SetStrings)
            .Build();
    return Info;
}

void TOrvStringContainer::SetStrings(TOrvStrings* Value) { FStrings->Assign(Value); }

void TOrvStringContainer::AddLink(TOrvStringContainerLink* Link) { FLinks.push_back(Link); }

void TOrvStringContainer::RemoveLink(TOrvStringContainerLink* Link) { std::erase(FLinks, Link); }

// With three links n runs 2, 1, 0. If the handler at 2 detaches two links, the size drops to 1, so
// 1 is skipped and 0 is still told.
void TOrvStringContainer::StringsChanged(TObject*)
{
    // A handler may detach links, so the list is re-read at every step.
    for (std::size_t n = FLinks.size(); n-- > 0;)
        if (n < FLinks.size())
            FLinks[n]->Changed();
}

// ---- TOrvStringContainerLink ----

TOrvStringContainerLink::TOrvStringContainerLink(TComponent* AOwner) : TComponent(AOwner) {}

TOrvStringContainerLink::~TOrvStringContainerLink()
{
    Destroying();
    SetStringContainer(nullptr);
}

const TClassInfo& TOrvStringContainerLink::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvStringContainerLink>(u"TOrvStringContainerLink", &TComponent::StaticClassInfo())
            .Property(u"StringContainer", ClassTypeInfo<TOrvStringContainer>(),
                      &TOrvStringContainerLink::StringContainer, &TOrvStringContainerLink::SetStringContainer)
            .Event(u"OnChange", &TOrvStringContainerLink::OnChange)
            .Build();
    return Info;
}

void TOrvStringContainerLink::SetStringContainer(TOrvStringContainer* Value)
{
    // Setting the same container again also removes and re-adds the link, which moves it to the
    // end of FLinks.
    if (FStringContainer)
        FStringContainer->RemoveLink(this);
    FStringContainer = Value;
    if (FStringContainer)
        FStringContainer->AddLink(this);
    if (!(ComponentState() & csDestroying))
        Changed();
}

void TOrvStringContainerLink::Changed()
{
    if (OnChange)
        OnChange(FStringContainer);
}
