/*
 * Checks the wire format by round trips and hand-built bad frames, the framing over a real socket
 * pair, and how RunAutomationCall turns exceptions into results. No server or thread is started:
 * the functions are called directly, and one test holds both ends of the socket pair.
 */
#include "AutomationWire.h"

#include "AutomationServer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/socket.h>
#include <unistd.h>

namespace {

TEST(AutomationWireTest, CallsAndAnswersTravelWhole)
{
    // Covers each tag. Of the two texts, one holds a character beyond ASCII; the other is empty
    // and must come back as a text, not as an empty variant.
    const TAutomationCall Call{202, {Variant(u"/tmp/s\u00e9t.ini.orvcrypt"), Variant(WideString()), Variant(false),
                                     Variant(Integer(-7)), Variant()}};
    const std::optional<TAutomationCall> Read = DecodeAutomationCall(EncodeAutomationCall(Call));
    ASSERT_TRUE(Read);
    EXPECT_EQ(Read->DispId, 202);
    ASSERT_EQ(Read->Arguments.size(), 5u);
    EXPECT_EQ(Read->Arguments[0].AsWideString(), u"/tmp/s\u00e9t.ini.orvcrypt");
    EXPECT_TRUE(VarIsStr(Read->Arguments[1]));
    EXPECT_EQ(VarType(Read->Arguments[2]), varBoolean);
    EXPECT_FALSE(Read->Arguments[2].AsBoolean());
    EXPECT_EQ(Read->Arguments[3].AsInteger(), -7);
    EXPECT_TRUE(VarIsEmpty(Read->Arguments[4]));

    const std::optional<TAutomationAnswer> Answer =
        DecodeAutomationAnswer(EncodeAutomationAnswer({E_UNEXPECTED, u"Operation aborted", Variant(true)}));
    ASSERT_TRUE(Answer);
    EXPECT_EQ(Answer->Result, E_UNEXPECTED);
    EXPECT_EQ(Answer->Description, u"Operation aborted");
    EXPECT_TRUE(Answer->Value.AsBoolean());

    // 1.5 is a floating-point variant, which has no tag, so the encoder throws instead of
    // returning bytes.
    EXPECT_THROW(EncodeAutomationCall({1, {Variant(1.5)}}), EVariantTypeCastError);
}

TEST(AutomationWireTest, FramesThatAreNotWholeAreRefused)
{
    // 43 bytes: 4 for the identifier, 4 for the argument count, 1 for the tag, 4 for the text's
    // length and 30 for its 15 units. Short leaves 29 bytes for the text, room for only 14 units;
    // Long leaves one byte unread at the end.
    const std::vector<Byte> Good = EncodeAutomationCall({203, {Variant(u"ann@example.org")}});
    const std::vector<Byte> Short(Good.begin(), Good.end() - 1);
    std::vector<Byte> Long(Good.size() + 1, 0);
    std::copy(Good.begin(), Good.end(), Long.begin());
    // Huge claims 0x7FFFFFFF arguments, BadTag uses the unassigned tag 9, and TextTooLong claims
    // 65535 units but brings one.
    std::vector<Byte> Huge = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};
    std::vector<Byte> BadTag = {1, 0, 0, 0, 1, 0, 0, 0, 9};
    std::vector<Byte> TextTooLong = {1, 0, 0, 0, 1, 0, 0, 0, 3, 0xFF, 0xFF, 0, 0, 'a', 0};
    const std::vector<Byte>* Refused[] = {&Short, &Long, &Huge, &BadTag, &TextTooLong};
    for (const std::vector<Byte>* Frame : Refused)
        EXPECT_FALSE(DecodeAutomationCall(*Frame));
    // Read as an answer, 203 is the result, the count's bytes become a Boolean description and an
    // empty value, and bytes are left over.
    EXPECT_FALSE(DecodeAutomationAnswer(Good));

    int Pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, Pair), 0);
    const Byte Oversized[] = {0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(::write(Pair[0], Oversized, 4), 4);
    std::vector<Byte> Frame;
    EXPECT_FALSE(ReadAutomationFrame(Pair[1], Frame)) << "refused unread";
    // The small frame waits in the socket's buffer, so one thread can write it and still read it
    // after the writing end is closed.
    ASSERT_TRUE(WriteAutomationFrame(Pair[0], Good));
    ::close(Pair[0]);
    // Only the refused header was read: the next frame reads whole.
    ASSERT_TRUE(ReadAutomationFrame(Pair[1], Frame));
    EXPECT_EQ(Frame, Good);
    EXPECT_FALSE(ReadAutomationFrame(Pair[1], Frame)) << "the peer is gone";
    ::close(Pair[1]);
}

TEST(AutomationServerTest, FailuresBecomeResultsWithTheirMessages)
{
    const TAutomationDispatch Dispatch = [](const TAutomationCall& Call) -> Variant {
        switch (Call.DispId) {
        case 1:
            return Variant(Call.Arguments.at(0).AsWideString() + u"!");
        case 2:
            throw EOleSysError(u"Member not found.", DISP_E_MEMBERNOTFOUND);
        case 3:
            Abort();
        default:
            throw Exception(u"The file is damaged.");
        }
    };
    TAutomationAnswer Answer = RunAutomationCall(Dispatch, {1, {Variant(u"hi")}});
    EXPECT_EQ(Answer.Result, S_OK);
    EXPECT_EQ(Answer.Value.AsWideString(), u"hi!");
    Answer = RunAutomationCall(Dispatch, {2, {}});
    EXPECT_EQ(Answer.Result, DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Answer.Description, u"Member not found.");
    Answer = RunAutomationCall(Dispatch, {3, {}});
    EXPECT_EQ(Answer.Result, E_UNEXPECTED) << "a refusal of the user is a failure too";
    Answer = RunAutomationCall(Dispatch, {4, {}});
    EXPECT_EQ(Answer.Result, E_UNEXPECTED);
    EXPECT_EQ(Answer.Description, u"The file is damaged.");
}

} // namespace
