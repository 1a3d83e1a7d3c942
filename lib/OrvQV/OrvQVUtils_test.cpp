/*
 * Checks the foundation library's routines against real files, registry keys, child processes and
 * the screen cursor, comparing exact texts and exception classes instead of mere success. Groups
 * of similar inputs sit in local tables that a loop walks, so a failure inside such a loop needs
 * the streamed text or case number to be traced. Several tests change state that belongs to the
 * whole process, such as the random source, the date format, TMPDIR, the umask and the cursor.
 * They put it back themselves or through scoped objects, because later tests run in the same
 * process.
 */
#include "OrvQVUtils.h"

#include "ClassRegistry.h"
#include "Components.h"
#include "DateUtils.h"
#include "FormatSettings.h"
#include "Forms.h"
#include "OrvQVRegistry.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "TempRegistry.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <typeinfo>
#include <utility>
#include <unistd.h>

namespace {

// Runs action and hands back the message of a TError or of a class derived from it. An exception
// of another class is not caught here, so it leaves the helper and fails the calling test. Without
// an exception the fixed text comes back, which then shows up as a readable mismatch in EXPECT_EQ.
template <class TError>
WideString Raised(const std::function<void()>& action)
{
    try {
        action();
    } catch (const TError& e) {
        return e.Message();
    }
    return u"(nothing raised)";
}

// The virtual destructor makes the type polymorphic. IThing is unrelated to TObject, so a TObject
// pointer reaches it only through a dynamic_cast across the hierarchy.
struct IThing {
    virtual ~IThing() = default;
};
// An object without IThing, for the branch where the cast yields null.
struct TPlain : TObject {};
// An object with both bases; its IThing part lies at another address than its TObject part, so the
// pointer has to be converted and not just reinterpreted.
struct TThing : TObject, IThing {};

TEST(OrvQVUtilsChecksTest, TheForceFamilyRaisesItsClassesAndTexts)
{
    TPlain plain;
    // Check is a stored call, so that building the table raises nothing; the exceptions come when
    // the loop calls it. The two ForceInterface rows differ in the step that fails: a real object
    // lacks the interface, while a null object is already stopped by the assigned check.
    struct Case {
        std::function<void()> Check;
        bool PlainException; // else EOrvInternalError
        WideString Message;
    } cases[] = {
        {[] { Force(false, u"Something failed."); }, true, u"Something failed."},
        {[] { ForceFmt(false, u"%d of %s", {3, u"four"}); }, true, u"3 of four"},
        {[] { ForceAssigned(nullptr, u"GarbageCollectedFolderList"); }, false,
         u"Internal Error: GarbageCollectedFolderList not assigned."},
        {[] { ForceFileExists(u"/no/such/file"); }, false, u"Internal Error: File does not exist: /no/such/file"},
        {[&] { ForceInterface<IThing>(&plain, u"Plain", u"IThing"); }, false,
         u"Internal Error: Plain must support IThing."},
        {[] { ForceInterface<IThing>(static_cast<TObject*>(nullptr), u"Nothing", u"IThing"); }, false,
         u"Internal Error: Nothing not assigned."},
    };
    for (const Case& c : cases) {
        try {
            c.Check();
            ADD_FAILURE() << "nothing raised for " << Utf16ToUtf8(c.Message);
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Message);
            // typeid compares the exact class. EOrvInternalError is an Exception too, so a catch
            // or a dynamic_cast to Exception could not tell the two groups apart.
            EXPECT_EQ(typeid(e) == typeid(Exception), c.PlainException) << Utf16ToUtf8(c.Message);
            EXPECT_EQ(dynamic_cast<const EOrvInternalError*>(&e) != nullptr, !c.PlainException);
        }
    }
    // A condition that holds must return normally; an exception here would end the test.
    Force(true, u"unused");
    TThing thing;
    EXPECT_EQ(ForceGetInterface<IThing>(&thing, u"Thing", u"IThing"), static_cast<IThing*>(&thing));
}

TEST(OrvQVUtilsChecksTest, AMailHandOffThatDidNotReachTheMailProgramTellsTheUserWhy)
{
    // The success value comes first and must return without raising; the table then holds the
    // results that do raise.
    CheckMailHandOff(TMailHandOffResult::HandedOver);
    const std::pair<TMailHandOffResult, WideString> Cases[] = {
        {TMailHandOffResult::NotAvailable, u"The mail program is not available at this time."},
        {TMailHandOffResult::AttachmentNotFound, u"The specified attachment was not found. No message was sent."},
        {TMailHandOffResult::AttachmentUnreadable,
         u"The specified attachment could not be opened. No message was sent."},
        {TMailHandOffResult::Failed, u"The mail program could not take the message."},
    };
    for (const auto& [Result, Text] : Cases) {
        try {
            CheckMailHandOff(Result);
            ADD_FAILURE() << Utf16ToUtf8(Text);
        } catch (const EOrvGeneralError& Error) {
            EXPECT_EQ(Error.Message(), Text);
        }
    }
}

TEST(OrvQVUtilsTextTest, SmallRoutines)
{
    // Matches may not overlap: "aaaa" holds "aa" at 0 and 2, while in "aaa" the search goes on at
    // 2 and finds just one "a" left.
    EXPECT_EQ(CountWord(u"aa", u"aaaa"), 2);
    EXPECT_EQ(CountWord(u"aa", u"aaa"), 1);
    EXPECT_EQ(CountWord(u"", u"anything"), 0);
    EXPECT_EQ(CompareInts(-5, 3), -1);
    EXPECT_EQ(CompareInts(3, 3), 0);
    // Ampersands are doubled one by one without looking at neighbours, so an existing "&&" becomes
    // "&&&&" and is shown as two.
    EXPECT_EQ(CleanCaption(u"Birthday & Anniversary && more"), u"Birthday && Anniversary &&&& more");

    struct UniqueCase {
        WideString Text, OldWord, NewWord;
        bool Result;
        WideString After;
    } unique[] = {
        {u"Bob and Sue", u"Bob", u"Robert", true, u"Robert and Sue"},
        {u"Bob and Bob", u"Bob", u"Robert", false, u"Bob and Bob"},
        {u"Sue", u"Bob", u"Robert", false, u"Sue"},
        {u"Sue", u"", u"Robert", true, u"Sue"},
        {u"Bob", u"Bob", u"Bob", true, u"Bob"},
    };
    // The case is copied because UpdateUniqueNameWord edits its first argument in place. After
    // then shows both outcomes: "Bob and Bob" is refused and must come back unchanged, not half
    // replaced.
    for (UniqueCase c : unique) {
        EXPECT_EQ(UpdateUniqueNameWord(c.Text, c.OldWord, c.NewWord), c.Result);
        EXPECT_EQ(c.Text, c.After);
    }

    WideString list;
    ListAddItem(list, u"a", u", ");
    // A blank item must add neither text nor separator; otherwise the result below would be "a, ,
    // b".
    ListAddNonBlankItem(list, u"", u", ");
    ListAddItem(list, u"b", u", ");
    EXPECT_EQ(list, u"a, b");
    EXPECT_EQ(IntArrayAsCommaText({1, -2, 3}), u"1, -2, 3");
    EXPECT_EQ(Tabs(3), u"\t\t\t");
    EXPECT_EQ(ExtractNumbers(u"+1 (555) 010-2030"), u"15550102030");
    EXPECT_EQ(StripSpaces(u" a\tb\r\nc "), u"abc");

    WideString text = u"Smith|John|Mr";
    EXPECT_EQ(GrabTil(text, u"|", u"last name"), u"Smith");
    EXPECT_EQ(text, u"John|Mr");
    // A missing delimiter raises and names the part the caller was reading. The check after it
    // shows that the text is not consumed on failure, so "John|Mr" is still whole.
    EXPECT_EQ(Raised<EOrvInternalError>([&] { GrabTil(text, u";", u"title"); }),
              u"Internal Error: Unexpected format, couldn't find \";\" in \r\n\"John|Mr\".\r\n"
              u"This corresponded to part: title.");
    EXPECT_EQ(text, u"John|Mr");
}

TEST(OrvQVUtilsTextTest, RichTextBecomesItsLinesAndOtherTextStays)
{
    // The escape \'e9 becomes U+00E9, and the closing \par adds no empty third line. The line
    // break in the RTF source itself is not text either.
    EXPECT_EQ(RTFToPlainText(u"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Caf\\'e9\\par 2nd line\\par\r\n}"),
              u"Caf\u00E9\r\n2nd line");
    EXPECT_EQ(RTFToPlainText(u"{\\RTF1 upper case}"), u"upper case");
    // Near misses that must not be taken for RTF: an unfinished header, a header after a blank,
    // and a control word without the opening group.
    for (const WideString plain : {u"", u"a\r\nb\n", u"{\\rt", u" {\\rtf1 x}", u"\\par {x}"})
        EXPECT_EQ(RTFToPlainText(plain), plain);
}

TEST(OrvQVUtilsTextTest, RandomIntegerDrawsFromAnInstalledSourceUntilItIsRemoved)
{
    Integer next = 41;
    // The source holds a reference to the local next, so it has to be replaced before this test
    // returns. It increments first, which makes 42 the first value drawn from 41.
    auto previous = SetRandomIntegerSource([&] { return ++next; });
    EXPECT_EQ(RandomInteger(), 42);
    EXPECT_EQ(RandomInteger(), 43);
    // A source may itself draw from the generator it replaces (no deadlock).
    SetRandomIntegerSource([] {
        // Installing an empty source returns this very lambda and brings the generator back for
        // one draw; the lambda then puts itself in place again. It answers 8 when the draw was 7
        // and otherwise 7, so a result outside these two would mean the source was bypassed.
        auto self = SetRandomIntegerSource({});
        const Integer drawn = RandomInteger();
        SetRandomIntegerSource(self);
        return drawn == 7 ? 8 : 7;
    });
    const Integer wrapped = RandomInteger();
    EXPECT_TRUE(wrapped == 7 || wrapped == 8);
    // Puts back what was installed before the first replacement, not the lambda that came in
    // between.
    SetRandomIntegerSource(previous);
    // The generator again: a run of draws is not one repeated value.
    const Integer first = RandomInteger();
    bool varied = false;
    // Stops at the first differing draw. A single equal pair is legitimate for a random generator,
    // so the test fails only if eight further draws all repeat the first.
    for (int i = 0; i < 8 && !varied; ++i)
        varied = RandomInteger() != first;
    EXPECT_TRUE(varied);
}

TEST(OrvQVUtilsTextTest, ComponentsTravelAsFormText)
{
    // TextToComponent finds the class by the name in the text, so the class must be registered
    // before the text is read back.
    RegisterClass(TComponent::StaticClassInfo());
    TComponent original(nullptr);
    original.SetName(u"Thing");
    original.SetTag(42);
    const WideString text = ComponentToText(&original);
    EXPECT_EQ(text, u"object Thing: TComponent\r\n  Tag = 42\r\nend\r\n");
    // The returned component is new and has no owner here, so the unique_ptr takes charge of
    // deleting it.
    std::unique_ptr<TComponent> copy(TextToComponent(text));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), u"Thing");
    EXPECT_EQ(copy->Tag(), 42);
}

TEST(OrvQVUtilsDateTest, WholeDayDates)
{
    // EncodeDate gives a date-time; the cast drops to the whole-day number that the routines under
    // test use. 31 February is clamped to 28 in 2001 and to 29 in the leap year 2004.
    const TOrvDate feb28 = static_cast<TOrvDate>(EncodeDate(2001, 2, 28));
    EXPECT_EQ(SafeEncodeDate(2001, 2, 31), feb28);
    EXPECT_EQ(SafeEncodeDate(2004, 2, 31), static_cast<TOrvDate>(EncodeDate(2004, 2, 29)));
    EXPECT_EQ(SafeSetDay(static_cast<TOrvDate>(EncodeDate(2001, 2, 3)), 30), feb28);

    // A leap day with a time of 10:30, which is the fraction 0.4375. One year on there is no 29
    // February, so the day falls to 28 while the fraction must survive.
    const TDateTime leap = EncodeDate(2004, 2, 29) + EncodeTime(10, 30, 0, 0);
    EXPECT_DOUBLE_EQ(IncYear(1, leap), EncodeDate(2005, 2, 28) + EncodeTime(10, 30, 0, 0));
    EXPECT_EQ(DIncYear(static_cast<TOrvDate>(leap), 4), static_cast<TOrvDate>(EncodeDate(2008, 2, 29)));
    EXPECT_EQ(DIncMonth(static_cast<TOrvDate>(EncodeDate(2005, 1, 31)), 1), static_cast<TOrvDate>(EncodeDate(2005, 2, 28)));
    // Two months before January 2005 is November 2004, so the year has to be borrowed, and day 31
    // is clamped to 30.
    EXPECT_EQ(DIncMonth(static_cast<TOrvDate>(EncodeDate(2005, 1, 31)), -2),
              static_cast<TOrvDate>(EncodeDate(2004, 11, 30)));
    EXPECT_EQ(DIncWeek(10, 2), 24);
    // Day numbers below zero are ordinary dates before 30 December 1899; 10 - 20 gives -10 and not
    // an error.
    EXPECT_EQ(DIncDay(10, -20), -10);
    // Both sums leave 32 bits: 2147483647 + 1 at the top, and -2147483647 - 7 at the bottom, as a
    // week counts seven days.
    EXPECT_THROW(DIncDay(2147483647, 1), ERangeError);
    EXPECT_THROW(DIncWeek(-2147483647, -1), ERangeError);

    EXPECT_EQ(FirstOfMonth(EncodeDate(2005, 3, 17) + 0.5), static_cast<TOrvDate>(EncodeDate(2005, 3, 1)));
    EXPECT_EQ(LastOfMonth(EncodeDate(2004, 2, 3)), static_cast<TOrvDate>(EncodeDate(2004, 2, 29)));
    // December is the month whose successor lies in another year, so it gets its own check.
    EXPECT_EQ(LastOfMonth(EncodeDate(2004, 12, 3)), static_cast<TOrvDate>(EncodeDate(2004, 12, 31)));
    EXPECT_EQ(FirstOfYear(EncodeDate(2005, 3, 17)), static_cast<TOrvDate>(EncodeDate(2005, 1, 1)));
    // The two dates are one day apart yet a month apart by number: (2005 * 12 + 3) - (2005 * 12 +
    // 2) = 1.
    EXPECT_EQ(RealMonthDiff(EncodeDate(2005, 3, 1), EncodeDate(2005, 2, 28)), 1);
    EXPECT_EQ(RealMonthDiff(EncodeDate(2005, 2, 1), EncodeDate(2005, 1, 31)), 1);
    // (2004 * 12 + 1) - (2005 * 12 + 12) = -23; the order of the arguments decides the sign.
    EXPECT_EQ(RealMonthDiff(EncodeDate(2004, 1, 1), EncodeDate(2005, 12, 31)), -23);

    // A date-time is truncated toward zero, not rounded, and not "today".
    EXPECT_EQ(GetOrvDate(38000.99), 38000);
    // Truncation and rounding down differ below zero: -1.5 gives -1, where rounding down would
    // give -2. The next value, 3e9, is larger than a 32-bit integer can hold.
    EXPECT_EQ(GetOrvDate(-1.5), -1);
    EXPECT_THROW(GetOrvDate(3e9), ERangeError);
}

// The calendar runs from 1 January 0001 to 31 December 9999: its last month
// keeps its last day, and a date or a part outside it is a range error, never
// a wrapped year, a zero or a read past the month table.
TEST(OrvQVUtilsDateTest, TheCalendarsEndsHoldAndWhatLiesBeyondRaises)
{
    // The month after this one is outside the calendar, so the last day cannot be had by stepping
    // to the next month's first day and going back.
    const TOrvDate lastDay = static_cast<TOrvDate>(EncodeDate(9999, 12, 31));
    EXPECT_EQ(LastOfMonth(EncodeDate(9999, 12, 5) + 0.5), lastDay);
    EXPECT_EQ(LastOfMonth(lastDay), lastDay);
    EXPECT_EQ(LastOfMonth(EncodeDate(1, 1, 1)), static_cast<TOrvDate>(EncodeDate(1, 1, 31)));

    const TOrvDate day = static_cast<TOrvDate>(EncodeDate(2024, 2, 29));
    // Each entry is a stored call that must raise. The extreme years would overflow a plain int
    // addition. Year 65636 is chosen because cut to a 16-bit Word it would look like the valid
    // year 100, and 1e300 does not fit any integer type.
    const std::function<void()> refused[] = {
        [&] { DIncYear(day, std::numeric_limits<int>::max()); },
        [&] { DIncYear(day, std::numeric_limits<int>::min()); },
        [&] { IncYear(std::numeric_limits<int>::max(), day + 0.5); },
        [&] { DIncYear(lastDay, 1); },
        [&] { SafeEncodeDate(2024, 0, 1); },
        [&] { SafeEncodeDate(2024, 13, 1); },
        [&] { SafeEncodeDate(2023, 65535, 1); },
        [&] { GetYear(lastDay + 1); },
        [&] { GetMonth(23279463); }, // 31 December 65636
        [&] { GetDay(-693594); },    // the day before 1 January 0001
        [&] { GetDay(1e300); },
        [&] { FirstOfMonth(lastDay + 1); },
        [&] { LastOfMonth(lastDay + 1); },
        [&] { SafeSetDay(lastDay + 1, 1); },
        [&] { DIncMonth(lastDay + 1, -1); },
    };
    for (std::size_t i = 0; i < std::size(refused); ++i)
        EXPECT_THROW(refused[i](), ERangeError) << "case " << i;
}

TEST(OrvQVUtilsDateTest, DayNumbersShowInTheShortDateAndZeroIsNoDate)
{
    // FormatSettings is shared by the whole process, so it is copied here and written back at the
    // end. The EXPECT checks in between do not leave the function on failure, so the restore is
    // still reached.
    TFormatSettings saved = FormatSettings;
    FormatSettings.ShortDateFormat = u"M/d/yy";
    FormatSettings.DateSeparator = u'/';
    EXPECT_EQ(OrvDateToStr(0), u"");
    EXPECT_EQ(OrvDateToStr(38357), u"1/5/05");              // 5 January 2005
    EXPECT_EQ(OrvDateToStr(static_cast<TOrvDate>(EncodeDate(1949, 12, 31))), u"12/31/49");
    EXPECT_EQ(OrvDateToStr(-1), u"12/29/99");                // the day before day 0, in 1899
    FormatSettings = saved;
}

TEST(OrvQVUtilsTextTest, DbCompareStringWithOptions)
{
    // In the partial rows "Smithers" is cut to the five characters of the other text. The cut
    // works on A alone: "Sm" is already shorter than "Smith", stays as it is and sorts before it.
    struct Case {
        WideString A, B;
        TDbCompareOptions Options;
        int Sign;
    } cases[] = {
        {u"Smithers", u"smith", dcoPartial | dcoCaseInsensitive, 0},
        {u"Smithers", u"smith", dcoCaseInsensitive, 1},
        {u"Smithers", u"Smith", dcoPartial, 0},
        {u"Sm", u"Smith", dcoPartial, -1},
        {u"abc", u"ABC", dcoCaseInsensitive, 0},
        {u"abc", u"abd", 0, -1},
    };
    for (const Case& c : cases) {
        int result = DbCompareString(c.A, c.B, c.Options);
        // Only the sign of the result is promised, so it is reduced to -1, 0 or 1 before
        // comparing.
        EXPECT_EQ((result > 0) - (result < 0), c.Sign) << Utf16ToUtf8(c.A) << " / " << Utf16ToUtf8(c.B);
    }
}

TEST(OrvQVUtilsFileTest, NamesAndForcedFileOperations)
{
    // A trailing slash leaves no file name, hence the empty root for "/a/b/". Only the last
    // extension is dropped, so "report.final.csv" keeps "report.final".
    struct Case {
        WideString In, Path, Dir, Root;
    } cases[] = {
        {u"/a/b", u"/a/b/", u"/a/b", u"b"},
        {u"/a/b/", u"/a/b/", u"/a/b", u""},
        {u"/a/report.final.csv", u"/a/report.final.csv/", u"/a/report.final.csv", u"report.final"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakePath(c.In), c.Path);
        EXPECT_EQ(MakeDir(c.In), c.Dir);
        EXPECT_EQ(ExtractFileRoot(c.In), c.Root);
    }

    TTempFolder folder;
    const WideString source = folder.WideFile("source.txt");
    const WideString target = folder.WideFile("target.txt");
    std::ofstream(folder.File("source.txt")) << "new";
    std::ofstream(folder.File("target.txt")) << "old";
    ASSERT_TRUE(Orv_SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    ForceDeleteFile(target); // read-only: cleared and deleted on the second try
    EXPECT_FALSE(WideFileExists(target));
    std::ofstream(folder.File("target.txt")) << "old";
    ForceCopyFile(source, target);
    // Reads the content back, because the target existed before the copy and its mere existence
    // would prove nothing.
    std::ifstream copied(folder.File("target.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "new");
    // The two IfExists routines accept a missing file quietly; the plain delete below raises the
    // system's error for the same name.
    UndoReadOnlyIfExists(folder.WideFile("missing.txt"));
    ForceDeleteFileIfExists(folder.WideFile("missing.txt"));
    EXPECT_THROW(ForceDeleteFile(folder.WideFile("missing.txt")), EOSError);

    // source is an ordinary file, so no folder can be made beneath it.
    EXPECT_EQ(Raised<EOrvGeneralError>([&] { OrvForceDirectories(source + u"/sub"); }),
              u"Could not create " + source + u"/sub");
    OrvForceDirectories(folder.WideFile("x/y/z"));
    EXPECT_TRUE(WideDirectoryExists(folder.WideFile("x/y/z")));
    EXPECT_EQ(GetExpandedFileName(folder.WideFile("x/y/../y/z")), folder.WideFile("x/y/z"));
    EXPECT_EQ(GetExpandedFileName(u""), u"");

    // The folder still holds y/z, so the whole tree must go, and the trailing slash in the name
    // must be accepted. The second call finds nothing to delete and ends in the silent abort.
    ShDeleteItem(folder.WideFile("x/"), FOF_NOCONFIRMATION | FOF_NOERRORUI, u"");
    EXPECT_FALSE(WideDirectoryExists(folder.WideFile("x")));
    EXPECT_THROW(ShDeleteItem(folder.WideFile("x"), FOF_NOCONFIRMATION, u""), EAbort);
}

TEST(OrvQVUtilsFileTest, TemporaryFilesAreCreatedUnderFreshNames)
{
    TTempFolder folder;
    // TMPDIR must point here before the first temporary name is asked for. It is declared after
    // folder and therefore destroyed before it.
    TScopedEnv tmp("TMPDIR", folder.Path());
    EXPECT_EQ(WideGetTempPath(), folder.WidePath() + u"/");

    std::set<WideString> names;
    // The folder "state" does not exist yet, so the first pass also shows that it is created.
    // Folder, prefix and extension stay the same for twenty passes, which leaves the random part
    // to keep the names apart.
    for (int i = 0; i < 20; ++i) {
        WideString name = GetTempFileWithExt(u".snc", folder.WideFile("state"), u"SNC");
        EXPECT_TRUE(WideFileExists(name)) << "the name is taken at once";
        // rfind with start position 0 can match only at the beginning, which makes it a prefix
        // test; the same form is used in other tests here.
        EXPECT_EQ(name.rfind(folder.WideFile("state/SNC-"), 0), 0u);
        EXPECT_EQ(WideExtractFileExt(name), u".snc");
        names.insert(name);
    }
    // The set drops duplicates, so twenty entries mean twenty different names.
    EXPECT_EQ(names.size(), 20u);
    const WideString inTemp = GetTempFileWithExt(u".csv", WideString(TempPathMarker), u"mdb");
    EXPECT_EQ(WideExtractFilePath(inTemp), folder.WidePath() + u"/");

    // Private to the user whatever the umask lets through for other files.
    for (const WideString& name : {*names.begin(), inTemp, GetGarbageCollectedTempFile(u".mdb")}) {
        struct stat info;
        ASSERT_EQ(::stat(Utf16ToUtf8(name).c_str(), &info), 0);
        // The mask 07777 keeps the permission bits together with set-user, set-group and sticky
        // bits, and removes the file type.
        EXPECT_EQ(info.st_mode & 07777, 0600u) << Utf16ToUtf8(name);
    }
}

TEST(OrvQVUtilsFileTest, GarbageCollectedItemsGoAtTheLatestWhenTheProgramEnds)
{
    TTempFolder folder;
    TScopedEnv tmp("TMPDIR", folder.Path());
    // The folder is the user's alone, whatever the umask would let through.
    const mode_t savedMask = ::umask(0);
    // With a umask of 0 the system removes no bits, so the mode 0700 seen below has to come from
    // the routine itself.
    const WideString now = CreateGarbageCollectedTempPath();
    ::umask(savedMask);
    EXPECT_TRUE(WideDirectoryExists(now));
    struct stat info;
    ASSERT_EQ(::stat(Utf16ToUtf8(now).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    // A file inside makes a plain directory removal fail, so the contents have to be deleted as
    // well.
    std::ofstream(Utf16ToUtf8(now + u"inside.txt")) << "x";
    DeleteGarbageCollectedFolder(now);
    EXPECT_FALSE(WideDirectoryExists(now));

    // A child program registers items and ends normally; they must be gone,
    // also the file its user already removed.
    int pipeFds[2];
    // The pipe is made before the fork so that both processes hold its ends; the child reports its
    // names through it, since its memory is no longer shared with the parent.
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        WideString file = GetGarbageCollectedTempFile(u".doc");
        WideString removed = GetGarbageCollectedTempFile(u".doc");
        // The file is gone but still registered, so the cleanup at the end meets a missing name
        // and must carry on with the other items.
        DeleteFileW(removed.c_str());
        WideString path = CreateGarbageCollectedTempPath();
        std::ofstream(Utf16ToUtf8(path + u"a.txt")) << "a";
        std::string report = Utf16ToUtf8(file + u"\n" + path + u"\n");
        if (::write(pipeFds[1], report.data(), report.size()) != static_cast<ssize_t>(report.size()))
            ::_exit(2);
        // std::exit runs the exit handlers and static destructors, where registered items are
        // removed, while _exit above skips them. It does not destroy the child's local objects, so
        // the child's copy of folder does not remove the directory the parent still uses.
        // Returning instead would let the child run the remaining tests.
        std::exit(0);
    }
    ::close(pipeFds[1]);
    std::string report;
    char buffer[4096];
    // Reads until the end of the pipe, which comes only when no write end is open any more; that
    // is why the parent closes its own first.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    // The names arrive before the child has cleaned up. Waiting for its end makes the existence
    // checks below meaningful.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string file = report.substr(0, report.find('\n'));
    // The report is two names, each ended by a line feed. The length leaves out the first name and
    // both line feeds: for "F\nP/\n" the size is 5 and the first break is at 1, so 5 - 1 - 2 = 2
    // characters from position 2 give "P/".
    const std::string path = report.substr(report.find('\n') + 1, report.size() - report.find('\n') - 2);
    EXPECT_EQ(file.rfind(folder.Path() + "/tmp-", 0), 0u);
    EXPECT_EQ(path.rfind(folder.Path() + "/Temp", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(path));
    // An empty folder also covers the file that was removed early and the folder deleted at the
    // start of the test.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST(OrvQVUtilsShellTest, ShellResultsBecomeReadableErrors)
{
    // Code 31 appears twice because its text depends on the operation: printing gets its own
    // message. Code 7 stands for the codes without a known text, which become an internal error
    // naming the code and the file.
    struct Case {
        std::intptr_t Code;
        WideString Operation;
        bool General; // else internal
        WideString Message;
    } cases[] = {
        {31, u"Print", true, u"The specified file is not printable."},
        {31, u"open", true, u"There is no application associated with the given file name extension."},
        {2, u"open", true, u"The specified file was not found."},
        {11, u"open", true, u"The .exe file is invalid (non-Microsoft Win32\u00AE .exe or error in .exe image)."},
        {7, u"open", false, u"Internal Error: ShellExecute() returned code 7 for \"/x.doc\"."},
    };
    for (const Case& c : cases) {
        if (c.General)
            EXPECT_EQ(Raised<EOrvGeneralError>([&] { CheckShellExecute(c.Code, c.Operation, u"/x.doc"); }), c.Message);
        else
            EXPECT_EQ(Raised<EOrvInternalError>([&] { CheckShellExecute(c.Code, c.Operation, u"/x.doc"); }), c.Message);
    }
    // Success starts above 32, so 33 is the lowest code that must pass.
    CheckShellExecute(33, u"open", u"/x.doc");
    EXPECT_EQ(Raised<EOrvGeneralError>([] { ShellOpenFile(u"/no/such/file.pdf", u"", u"", SW_SHOW); }),
              u"The specified path was not found.");
}

TEST(OrvQVUtilsShellTest, StartProcessRunsTheCommandLineOrRaises)
{
    PROCESS_INFORMATION info;
    // The quotes keep "exit 3" together as one argument of -c. An exit code other than 0 shows
    // that the child's own result is passed on.
    StartProcess(u"/bin/sh -c \"exit 3\"", STARTF_USESHOWWINDOW, SW_SHOWNORMAL, info, NORMAL_PRIORITY_CLASS);
    // The exit code is final only after the process has ended, so the wait comes first; ten
    // seconds bound it if the child hangs.
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, 3u);
    // The caller owns the handle, and closing it does not affect the finished process.
    CloseHandle(info.hProcess);
    EXPECT_THROW(StartProcess(u"/no/such/program", 0, 0, info, 0), EOSError);
}

TEST(OrvQVUtilsShellTest, StartProgramRunsTheFileItselfInItsFolderOrSaysWhyNot)
{
    TTempFolder folder;
    // Blanks in the path: the program must not be split into arguments.
    const std::string program = folder.File("Orv Sync");
    const std::string report = folder.File("report");
    // The script writes relative names, so report appears in folder only if that became the
    // working folder. Writing to report.tmp and renaming it lets the reader see either no report
    // or a complete one.
    std::ofstream(program) << "#!/bin/sh\n{ pwd; echo \"$#\"; } > report.tmp && mv report.tmp report\n";
    chmod(program.c_str(), 0700);
    StartProgram(Utf8ToUtf16(program), folder.WidePath());
    std::string text;
    // StartProgram does not wait, so the report is polled: 500 passes of 10 milliseconds, about
    // five seconds at most. A missing file leaves text empty and the loop goes on.
    for (int i = 0; i < 500 && text.empty(); ++i) {
        usleep(10000);
        std::ifstream in(report);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The first line is the working folder, the second the number of arguments; a name split at
    // its blank would not give 0.
    EXPECT_EQ(text, folder.Path() + "\n0\n");

    const std::string missing = folder.File("OrvCrypt");
    EXPECT_EQ(Raised<EOrvGeneralError>([&] { StartProgram(Utf8ToUtf16(missing), folder.WidePath()); }),
              u"\"" + Utf8ToUtf16(missing) + u"\" could not be started.\r\nThe system cannot find the file specified.");
    // The file exists but has no execute permission, so the reason differs from the one for a
    // missing file.
    const std::string notRunnable = folder.File("notes.txt");
    std::ofstream(notRunnable) << "text\n";
    EXPECT_EQ(Raised<EOrvGeneralError>([&] { StartProgram(Utf8ToUtf16(notRunnable), folder.WidePath()); }),
              u"\"" + Utf8ToUtf16(notRunnable) + u"\" could not be started.\r\nAccess is denied.");
}

TEST(OrvQVUtilsLocaleTest, LocaleNamesCodePagesAndSizes)
{
    EXPECT_EQ(GetEngLocaleName(0x0409), u"English (United States)");
    EXPECT_EQ(GetLocaleString(0x7777, LOCALE_SENGLANGUAGE), u"???");
    struct Case {
        Cardinal CodePage;
        WideString Text;
    } cases[] = {
        {1252, u"ISO 8859-1,  Latin 1 (ANSI)"},
        {1257, u"ISO 8859-4,  Scandinavia and Baltic Rim"},
        {437, u"(Unknown ISO equivalent)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsoCodePage(c.CodePage), c.Text);
    // 512 * 8 * 1048576 / 2^20 = 4096. In the next line the product is 2^70, which no longer fits
    // 64 bits although the quotient 2^50 would, so the multiplication itself must be checked.
    EXPECT_EQ(KBSPace(512, 8, 1048576), 4096);
    EXPECT_THROW(KBSPace(Int64(1) << 40, Int64(1) << 20, 1 << 10), ERangeError);
    EXPECT_GE(CountWord(u"/", GetExePath()), 1);
    EXPECT_EQ(WideLastChar(GetExePath()), u'/');
    EXPECT_FALSE(WideGetUserName().empty());
    EXPECT_FALSE(WideGetComputerName().empty());
}

TEST(OrvQVUtilsLocaleTest, OfficeVersionsComeFromTheMachineKeys)
{
    TTempRegistry store;
    TTempFolder folder;
    // An empty file is enough, as the lookup tests for existence and does not run or read the
    // program.
    std::ofstream(folder.File("WINWORD.EXE")) << "";
    // The newer version is tried first. Its key is present but leads to no program, so the search
    // must go on to 10.0 instead of trusting the key.
    for (const WideString version : {u"11.0", u"10.0"}) {
        TOrvRegistryQV registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        registry.GotoKey(u"\\Software\\Microsoft\\Office\\" + version + u"\\Word\\InstallRoot", true);
        // 11.0 points at a folder without the program; 10.0 at the right one.
        registry.WriteString(u"Path", version == u"11.0" ? folder.WideFile("none/") : folder.WidePath() + u"/");
    }
    EXPECT_EQ(GetOfficeAppVersion(u"Word", u"WINWORD.EXE"), u"10.0");
    EXPECT_EQ(GetOfficeAppVersion(u"Excel", u"EXCEL.EXE"), u"");
}

TEST(OrvQVUtilsCursorTest, CursorsNestAndAnExtraEndShowsTheDefault)
{
    // The first call pushes the cursor in use and shows the hourglass; the second pushes the
    // hourglass and shows the hand. The two ends take them back in reverse order.
    BeginCursor(crHourGlass);
    BeginCursor(crHandPoint);
    EXPECT_EQ(Screen()->Cursor(), crHandPoint);
    EndCursor();
    EXPECT_EQ(Screen()->Cursor(), crHourGlass);
    EndCursor();
    EXPECT_EQ(Screen()->Cursor(), crDefault);
    // Nothing is pushed at this point, so the extra end must show the default cursor and not leave
    // the one set directly.
    Screen()->SetCursor(crIBeam);
    EndCursor();
    EXPECT_EQ(Screen()->Cursor(), crDefault);
}

TEST(OrvQVUtilsSystemTest, LibrariesAndTheirErrorTexts)
{
    const WideString libc = GetLibraryFullName(u"libc.so.6");
    EXPECT_EQ(libc.front(), u'/');
    EXPECT_TRUE(WideFileExists(libc));
    EXPECT_EQ(GetLibraryFullName(u"wininet"), u"");

    // Code 5 is in the system's table and gets its text. Code 12002 is not, so the fallback text
    // names the code and the library.
    EXPECT_EQ(GetLibraryErrorMsg(u"kernel32", 5), u"Access is denied.");
    EXPECT_EQ(GetWinInetErrorMsg(12002), u"Unspecified error (12002) from library (wininet).");
}

TEST(OrvQVUtilsSystemTest, ClassesAreFoundThroughTheClassesRoot)
{
    TTempRegistry store;
    TTempFolder folder;
    std::ofstream(folder.File("server.so")) << "";
    const TGUID clsID{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
    // The text form of clsID: the first two of the eight bytes form the fourth group, 0102, and
    // the other six the last one.
    const WideString clsText = u"{12345678-9ABC-DEF0-0102-030405060708}";
    {
        TOrvRegistryQV registry;
        registry.SetRootKey(HKEY_CLASSES_ROOT);
        registry.GotoKey(u"\\Orv.Server\\CLSID", true);
        registry.WriteString(u"", clsText);
        // This name leads to a class that has no key of its own, so the lookup fails at its second
        // step; Orv.Unknown below fails at the first. Both must give an empty path and not an
        // error.
        registry.GotoKey(u"\\Orv.Missing\\CLSID", true);
        registry.WriteString(u"", u"{00000000-0000-0000-0000-000000000001}");
        registry.GotoKey(u"\\CLSID\\" + clsText + u"\\InprocServer32", true);
        registry.WriteString(u"", folder.WideFile("server.so"));
    }
    EXPECT_EQ(DllPathFromClsID(clsID), folder.WideFile("server.so"));
    EXPECT_EQ(DllPathFromProgID(u"Orv.Server"), folder.WideFile("server.so"));
    EXPECT_EQ(DllPathFromProgID(u"Orv.Missing"), u"");
    EXPECT_EQ(DllPathFromProgID(u"Orv.Unknown"), u"");
    // A registered library without a version block, and no library at all.
    EXPECT_EQ(ProgIDVersion(u"Orv.Server"), 0);
    EXPECT_EQ(ProgIDVersion(u"Orv.Unknown"), 0);
}

TEST(OrvQVUtilsSystemTest, WindowsComponentsAreAbsentAndTheKernelIsLinux)
{
    TTempRegistry store;
    for (Int64 version : {WinInetVersion(), MapiVersion(), CapiComVersion(), MdacVersion(), JetOleDBVersion(),
                          DaoVersion(), SqlDmoVersion(), CrpeVersion(), CrpeSQLVersion(), CrpeUFLVersion(),
                          CrpeXLSVersion()})
        EXPECT_EQ(version, 0);
    // Starts with a text so that a routine that leaves its output untouched is noticed.
    WideString company = u"x";
    EXPECT_EQ(RpaWinetVersion(company), 0);
    EXPECT_EQ(company, u"");
    EXPECT_EQ(MapiVendor(), u"");

    WideString product;
    const Int64 kernel = GetKernelVersion(product);
    EXPECT_EQ(product, u"Linux");
    // The major number sits in the top 16 bits of the full version, so a release 6.1.0 gives 6
    // here.
    EXPECT_GT(kernel >> 48, 0);
    EXPECT_EQ(GetWindowsDir(), u"/etc");
    const WideString platform = GetSysPlatformStr();
    EXPECT_EQ(platform.rfind(u"Linux ", 0), 0u);
    EXPECT_NE(platform.find(u" (Build "), WideString::npos);
}

TEST(OrvQVUtilsSystemTest, PlatformNames)
{
    // The value 3 has no name and takes the fallback to plain digits.
    const std::pair<Cardinal, const char16_t*> cases[] = {{0, u"Win32s"}, {1, u"Win9x"}, {2, u"NT"}, {3, u"3"}};
    for (const auto& [platform, text] : cases)
        EXPECT_EQ(Win32PlatformStr(platform), text);
}

TEST(OrvQVUtilsTest, FolderListingsSkipDotFoldersAndRecurseOnlyWhenAsked)
{
    TTempFolder Folder;
    std::filesystem::create_directories(Folder.File("sub/deeper"));
    std::filesystem::create_directories(Folder.File(".hidden"));
    for (const char* Name : {"a.txt", "b.log", "sub/c.txt", "sub/deeper/d.txt", ".hidden/e.txt"})
        std::ofstream(Folder.File(Name)) << "x";
    TOrvStringList Dirs;
    // An entry from before shows that GetDirsInPath clears the list. Of the folders made above
    // just "sub" may remain: ".hidden" begins with a dot, and "deeper" is one level further down.
    Dirs.Add(u"stale");
    GetDirsInPath(Folder.WidePath(), &Dirs);
    ASSERT_EQ(Dirs.Count(), 1);
    EXPECT_EQ(Dirs.Get(0), Folder.WideFile("sub"));

    TOrvStringList Files;
    GetFilesInPath(Folder.WidePath(), &Files, u"*.txt", false);
    ASSERT_EQ(Files.Count(), 1);
    EXPECT_EQ(Files.Get(0), Folder.WideFile("a.txt"));
    // The folder is passed with its slash this time; the names expected below still hold a single
    // one, so no second slash is added.
    GetFilesInPath(Folder.WidePath() + u"/", &Files, u"*.txt", true);
    // The file system decides the order of the entries, so they are compared as a set.
    std::set<WideString> Found;
    for (int Index = 0; Index < Files.Count(); ++Index)
        Found.insert(Files.Get(Index));
    EXPECT_EQ(Found, (std::set<WideString>{Folder.WideFile("a.txt"), Folder.WideFile("sub/c.txt"),
                                           Folder.WideFile("sub/deeper/d.txt")}));
    try {
        GetFilesInPath(Folder.WideFile("gone"), &Files, u"*", false);
        ADD_FAILURE() << "a missing folder was listed";
    } catch (const EOrvGeneralError& E) {
        // The message shows the folder with the slash that was added before the check, not as the
        // caller wrote it.
        EXPECT_EQ(E.Message(), u"Directory \"" + Folder.WideFile("gone") + u"/\" doesn't exist.");
    }
}

} // namespace

TEST(OrvQVUtilsTextTest, NoKeyOrButtonIsHeldOnAnOffscreenDisplay)
{
    // The casts give the list one element type, as the key constants and the character literal may
    // differ. A letter's upper-case character code is also its key value.
    for (int key : {int(VK_SHIFT), int(VK_CONTROL), int(VK_LBUTTON), int('A')})
        EXPECT_FALSE(KeyIsDown(key)) << key;
    EXPECT_FALSE(MouseIsDown());
}
