/*
 * Checks how components own, name and watch one another, using small TComponent subclasses that
 * write what happens to them into a log. The log is a vector in the test body, and the helpers
 * hold a pointer or reference to it. It is therefore declared before the components, so that those
 * still alive at the end of a test can write to it as they die. Order matters in these logs: a
 * whole-log comparison pins down who was told of a removal, and when, relative to the destructors.
 */
#include "Components.h"

#include "StreamTestComponents.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// Records what it is told and flags its own destruction.
class TWatcher : public TComponent {
public:
    // A null Log keeps the watcher silent. Otherwise the vector must outlive the watcher, whose
    // destructor still writes to it.
    TWatcher(TComponent* AOwner, std::vector<WideString>* Log = nullptr) : TComponent(AOwner), FLog(Log) {}
    ~TWatcher() override
    {
        // The TComponent part is still whole in this destructor body, so Name() can be read.
        if (FLog != nullptr)
            FLog->push_back(u"freed " + Name());
    }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        // Insertions go unrecorded, so the log holds nothing but removals and deaths.
        if (FLog != nullptr && Operation == opRemove)
            FLog->push_back(Name() + u" told " + AComponent->Name() + u" goes");
    }

private:
    std::vector<WideString>* FLog;
};
} // namespace

TEST(Components, OwnerFreesWhatItOwnsAndForgetsWhatIsFreedFirst)
{
    std::vector<WideString> Log;
    auto* Owner = new TWatcher(nullptr, &Log);
    Owner->SetName(u"Owner");
    auto* A = new TWatcher(Owner, &Log);
    A->SetName(u"A");
    auto* B = new TWatcher(Owner, &Log);
    B->SetName(u"B");
    ASSERT_EQ(Owner->ComponentCount(), 2);
    EXPECT_EQ(B->ComponentIndex(), 1);
    // Moves B from place 1 to place 0, which makes the owner's order B, A.
    B->SetComponentIndex(0);
    EXPECT_EQ(Owner->Components(0), B);

    // Freed without going through the owner, which has to drop A by itself or its own destructor
    // would free A a second time.
    delete A;
    ASSERT_EQ(Owner->ComponentCount(), 1);
    EXPECT_EQ(Owner->Components(0), B);
    // The lookup ignores case, as the OKBUTTON check further down shows, so null here means A is
    // gone and not that the spelling missed.
    EXPECT_EQ(Owner->FindComponent(u"a"), nullptr);

    // Drops the entries of A's death, leaving the comparison below with what deleting Owner
    // causes.
    Log.clear();
    delete Owner;
    // What it owns goes first, announced to the owner and its components
    // while the owner is still whole.
    EXPECT_EQ(Log, (std::vector<WideString>{u"B told B goes", u"Owner told B goes", u"freed B", u"freed Owner"}));
}

namespace {
// An owner whose derived part its owned components use as they go, as a
// connection's client list is used by the clients it owns.
class TClientList : public TComponent {
public:
    using TComponent::TComponent;
    // Part of the derived object, so it exists only until the derived destructor has finished.
    std::vector<TComponent*> Clients;
};

class TListedClient : public TComponent {
public:
    TListedClient(TClientList* AOwner, std::vector<WideString>& Log) : TComponent(AOwner), FListedIn(AOwner), FLog(Log)
    {
        AOwner->Clients.push_back(this);
    }
    ~TListedClient() override
    {
        // Once destruction has reached the TComponent part of the owner, its dynamic type is
        // TComponent and this cast gives null. Clients must not be touched then.
        auto* List = dynamic_cast<TClientList*>(FListedIn);
        FLog.push_back(List != nullptr ? u"left the list" : u"owner half gone");
        if (List != nullptr)
            std::erase(List->Clients, this);
    }

private:
    // Kept as the base type so that the cast in the destructor is a real run-time check. From a
    // TClientList pointer it would always succeed.
    TComponent* FListedIn;
    std::vector<WideString>& FLog;
};
} // namespace

TEST(Components, OwnedComponentsGoWhileTheDerivedOwnerIsWhole)
{
    std::vector<WideString> Log;
    auto* List = new TClientList(nullptr);
    // No pointer is kept, because List owns the client and frees it.
    new TListedClient(List, Log);
    new TListedClient(List, Log);
    std::unique_ptr<TComponent> AsBase(List); // freed through a base pointer
    AsBase.reset();
    EXPECT_EQ(Log, (std::vector<WideString>{u"left the list", u"left the list"}));
}

TEST(Components, FreeNotificationIsMutualAcrossOwners)
{
    std::vector<WideString> Log;
    TWatcher FormA(nullptr, &Log);
    TWatcher FormB(nullptr, &Log);
    auto* Source = new TWatcher(&FormA, &Log);
    Source->SetName(u"Source");
    auto* Grid = new TWatcher(&FormB, &Log);
    Grid->SetName(u"Grid");
    // Asked of Grid, yet the test then frees Source: one request has to link both ways.
    Grid->FreeNotification(Source);

    delete Source;
    // Looks for this one entry instead of comparing the whole log, since other watchers may record
    // the same removal.
    EXPECT_NE(std::find(Log.begin(), Log.end(), u"Grid told Source goes"), Log.end());

    // The other way round, and a reference that clears itself.
    TTestControl Holder(nullptr);
    auto* Buddy = new TTestControl(&FormA);
    // Buddy belongs to FormA, so ownership alone would not tell Holder that it goes.
    Holder.SetBuddy(Buddy);
    delete Buddy;
    EXPECT_EQ(Holder.Buddy(), nullptr);
}

TEST(Components, NamesAreValidatedAndUniqueWithinTheOwner)
{
    TComponent Owner(nullptr);
    auto* First = new TComponent(&Owner);
    First->SetName(u"OKBtn");
    auto* Second = new TComponent(&Owner);
    Second->SetName(u"CancelBtn");

    try {
        // Differs from First's name in case alone, which shows that case does not make a name
        // unique.
        Second->SetName(u"okbtn");
        FAIL() << "a name taken by another component of the owner must be refused";
    } catch (const EComponentError& E) {
        EXPECT_EQ(E.Message(), u"A component named okbtn already exists");
    }
    EXPECT_EQ(Second->Name(), u"CancelBtn");

    // Each breaks another rule: a leading digit, a space, letters outside ASCII.
    for (const char16_t* Bad : {u"1st", u"OK Btn", u"Größe"}) {
        try {
            Second->SetName(Bad);
            FAIL() << "an invalid name must be refused";
        } catch (const EComponentError& E) {
            EXPECT_EQ(E.Message(), u"\"" + WideString(Bad) + u"\" is not a valid component name");
        }
    }

    First->SetName(u"OKButton"); // a component may change its own name's case or spelling
    // Ignoring case, the name before and after might clash with First itself, so the check for
    // duplicates has to leave out the component being renamed.
    First->SetName(u"okbutton");
    Second->SetName(u"");        // and names may be empty, any number of them
    auto* Third = new TComponent(&Owner);
    EXPECT_NO_THROW(Third->SetName(u""));
    EXPECT_EQ(Owner.FindComponent(u"OKBUTTON"), First);
}

TEST(Components, PublishedFieldFollowsTheComponentOfItsName)
{
    TTestForm Form(nullptr);
    auto* Button = new TTestControl(&Form);
    EXPECT_EQ(Form.Button1, nullptr);
    Button->SetName(u"Button1");
    EXPECT_EQ(Form.Button1, Button);
    // The field must be cleared on renaming, or it would point to a component of another name.
    Button->SetName(u"Other");
    EXPECT_EQ(Form.Button1, nullptr);
    // Bound once more, so that this time the deletion has to clear the field.
    Button->SetName(u"Button1");
    delete Button;
    EXPECT_EQ(Form.Button1, nullptr);
}

TEST(Components, DestroyingMarksOwnedComponents)
{
    TComponent Owner(nullptr);
    auto* Child = new TComponent(&Owner);
    // Called directly, this marks without freeing. Child is freed later, when Owner goes out of
    // scope.
    Owner.Destroying();
    EXPECT_NE(Owner.ComponentState() & csDestroying, 0u);
    EXPECT_NE(Child->ComponentState() & csDestroying, 0u);
}
