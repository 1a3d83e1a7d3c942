/*
 * Exercises the container and its links from both ends: notification order, copying of strings,
 * destruction of either side, and access through the published properties. A shared log gives each
 * link a handler that records its name and the Sender, so the tests can compare the exact sequence
 * of calls.
 */
#include "OrvStringContainer.h"

#include "OrvClasses.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Links that write their name into a shared log when they hear a change.
struct LinkLog {
    // A handler appends to both vectors, so equal positions describe the same call only while the
    // two are cleared together.
    std::vector<WideString> Heard;
    std::vector<TObject*> Senders;

    std::unique_ptr<TOrvStringContainerLink> NewLink(const WideString& Name)
    {
        auto link = std::make_unique<TOrvStringContainerLink>(nullptr);
        // The handler keeps a pointer to this log, so the log has to outlive its links; the tests
        // declare it before them.
        link->OnChange = [this, Name](TObject* Sender) {
            Heard.push_back(Name);
            Senders.push_back(Sender);
        };
        return link;
    }
};

TEST(StringContainerTest, LinksHearEveryChangeTheLastAttachedFirst)
{
    TOrvStringContainer container(nullptr);
    LinkLog log;
    auto first = log.NewLink(u"first");
    auto second = log.NewLink(u"second");
    first->SetStringContainer(&container);
    second->SetStringContainer(&container);
    EXPECT_EQ(log.Heard, (std::vector<WideString>{u"first", u"second"})); // each heard its attachment
    EXPECT_EQ(log.Senders[0], &container);

    log.Heard.clear();
    container.Strings()->Add(u"Member");
    EXPECT_EQ(log.Heard, (std::vector<WideString>{u"second", u"first"}));

    log.Heard.clear();
    TOrvStringList given;
    for (const char16_t* text : {u"Visitor", u"Elder", u"Visitor"})
        given.Add(text);
    container.SetStrings(&given);
    EXPECT_EQ(container.Strings()->CommaText(), u"Elder,Visitor"); // copied, sorted, each once
    // Only some notification is required here, since how many Assign sends is not what this test
    // fixes.
    EXPECT_FALSE(log.Heard.empty());
    EXPECT_EQ(given.Count(), 3);

    log.Heard.clear();
    // Cleared along with Heard so that position 0 below is the detachment and not the first
    // attachment.
    log.Senders.clear();
    first->SetStringContainer(nullptr);
    EXPECT_EQ(log.Heard, (std::vector<WideString>{u"first"}));
    EXPECT_EQ(log.Senders[0], nullptr);
    log.Heard.clear();
    container.Strings()->Clear();
    EXPECT_EQ(log.Heard, (std::vector<WideString>{u"second"}));
}

TEST(StringContainerTest, NeitherSideOutlivesTheOther)
{
    LinkLog log;
    auto link = log.NewLink(u"link");
    {
        TOrvStringContainer container(nullptr);
        link->SetStringContainer(&container);
        log.Heard.clear();
        {
            auto going = log.NewLink(u"going");
            going->SetStringContainer(&container);
            // Drops the entry from attaching, so anything in the log after the block would come
            // from the destructor.
            log.Heard.clear();
        } // a link being destroyed leaves silently
        EXPECT_TRUE(log.Heard.empty());
        // The destroyed link must have left the container's list, or this change would call into
        // freed memory.
        container.Strings()->Add(u"x");
        EXPECT_EQ(log.Heard, (std::vector<WideString>{u"link"}));
        log.Heard.clear();
    } // the container detaches its link first
    // The link outlives its container, and its pointer was reset by the container's destructor.
    EXPECT_EQ(link->StringContainer(), nullptr);
    EXPECT_EQ(log.Heard, (std::vector<WideString>{u"link"}));
}

TEST(StringContainerTest, PublishedProperties)
{
    TOrvStringContainer container(nullptr);
    TOrvStringContainerLink link(nullptr);
    const TPropInfo* strings = GetPropInfo(&container, u"Strings");
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(strings->GetObject(&container), container.Strings());
    TOrvStringList given;
    given.Add(u"Deacon");
    strings->SetObject(&container, &given);
    // Writing the property copies into the container's own list, as SetStrings does.
    EXPECT_EQ(container.Strings()->CommaText(), u"Deacon");

    const TPropInfo* reference = GetPropInfo(&link, u"StringContainer");
    ASSERT_NE(reference, nullptr);
    reference->SetObject(&link, &container);
    EXPECT_EQ(link.StringContainer(), &container);
    EXPECT_NE(GetPropInfo(&link, u"OnChange"), nullptr);
}

} // namespace
