/*
 * Checks the item list from its state file up to its default actions. The file tests save a list,
 * look at the raw bytes or load them into a second list, and compare what survives: ids and
 * last-sync stamps do, current stamps do not. Names that a record cannot hold in full must find
 * their items again through a scan. The remaining tests cover the sorted range, which ignores
 * appended items and shrinks on deletion, and the settling or dropping of items once both sides
 * are stamped.
 */
#include "SyncItemList.h"

#include "OrvSysUtils.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

std::string ReadAll(const std::string& Path)
{
    // Binary mode keeps line-end translation from altering the bytes under test.
    std::ifstream File(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(File), {}};
}

TEST(SyncItemList, StateFileByteForByte)
{
    TTempFolder Temp;
    TSyncItemList List;
    List.Add(new TSyncItem(List.Tolerances, 7, u"sub/Caf\u00e9.txt", 45000.25, 45000.5));
    List.Add(new TSyncItem(List.Tolerances, -2, u"", 0, 0));
    List.Add(new TSyncItem(List.Tolerances, 0, WideString(300, u'n'), 1.5, 2.5));
    const WideString Name = Temp.WideFile("a.snc");
    List.SaveToFile(Name);
    const std::string Bytes = ReadAll(Temp.File("a.snc"));
    // Three records of 280 bytes, starting at 0, 280 and 560.
    ASSERT_EQ(Bytes.size(), 3u * 280);
    EXPECT_EQ(Bytes.substr(0, 4), std::string("\x07\0\0\0", 4));
    // Twelve characters, each one byte in the code page, with the accented letter as E9. The test
    // relies on a system code page that maps it so.
    EXPECT_EQ(static_cast<unsigned char>(Bytes[4]), 12);
    EXPECT_EQ(Bytes.substr(5, 12), "sub/Caf\xe9.txt");
    double Stamp = 0;
    std::memcpy(&Stamp, Bytes.data() + 264, 8);
    EXPECT_EQ(Stamp, 45000.25);
    std::memcpy(&Stamp, Bytes.data() + 272, 8);
    EXPECT_EQ(Stamp, 45000.5);
    // -2 in two's complement, lowest byte first.
    EXPECT_EQ(Bytes.substr(280, 4), std::string("\xfe\xff\xff\xff", 4));
    // The id of 300 letters is cut to the 255 bytes the field holds.
    EXPECT_EQ(static_cast<unsigned char>(Bytes[560 + 4]), 255);

    TSyncItemList Loaded;
    Loaded.LoadFromFile(Name);
    ASSERT_EQ(Loaded.Count(), 3);
    EXPECT_EQ(Loaded.GetSyncItem(0)->StringID(), u"sub/Caf\u00e9.txt");
    EXPECT_EQ(Loaded.GetSyncItem(1)->NumberID(), -2);
    EXPECT_EQ(Loaded.GetSyncItem(2)->StringID(), WideString(255, u'n'));
    EXPECT_EQ(Loaded.GetSyncItem(2)->GetLastSync(sdRemote), 2.5);
    EXPECT_EQ(Loaded.GetSyncItem(0)->GetTimeStamp(sdLocal), 0);
    // Loading leaves the list unsorted, so a search is refused rather than answered with -1.
    EXPECT_THROW(Loaded.IndexOfStringID(u"x"), EOrvInternalError);
    // Saved again, the file is the same byte for byte.
    Loaded.SaveToFile(Temp.WideFile("b.snc"));
    // The cut third item writes back its loaded hash; a hash of the shortened name would change
    // the file here.
    EXPECT_EQ(ReadAll(Temp.File("b.snc")), Bytes);

    TSyncItemList Empty;
    Empty.SaveToFile(Name);
    EXPECT_EQ(ReadAll(Temp.File("a.snc")).size(), 0u);
    // One whole record and 20 bytes left over, which are dropped.
    std::ofstream(Temp.File("c.snc"), std::ios::binary) << std::string(300, '\0');
    Loaded.LoadFromFile(Temp.WideFile("c.snc"));
    EXPECT_EQ(Loaded.Count(), 1);
    EXPECT_THROW(Loaded.LoadFromFile(Temp.WideFile("missing.snc")), EFOpenError);
}

TEST(SyncItemList, CutAndUnmappableNamesFindTheirItemsAgain)
{
    TTempFolder Temp;
    // The two long names differ only after character 260, so both are stored as the same 255
    // letters and only the hash separates them.
    const WideString Long1 = WideString(260, u'a') + u"/one.txt";
    const WideString Long2 = WideString(260, u'a') + u"/two.txt";
    const WideString Greek = u"\u03b1\u03b2.txt";
    const WideString Greek2 = u"\u03b3\u03b4.txt"; // the same stored form "??.txt"
    TSyncItemList List;
    List.Add(new TSyncItem(List.Tolerances, 0, Long1, 10, 11));
    List.Add(new TSyncItem(List.Tolerances, 0, Long2, 20, 21));
    List.Add(new TSyncItem(List.Tolerances, 0, Greek, 30, 31));
    List.Add(new TSyncItem(List.Tolerances, 0, Greek2, 40, 41));
    List.SaveToFile(Temp.WideFile("s.snc"));

    TSyncItemList Loaded;
    Loaded.LoadFromFile(Temp.WideFile("s.snc"));
    // The names come in another order than the items, and new.txt matches none, so it must not
    // take an item away.
    Loaded.ResolveStoredNames({Greek2, Long2, u"new.txt", Greek, Long1});
    for (auto [Name, LastSync] : {std::pair{Long1, 10.0}, {Long2, 20.0}, {Greek, 30.0}, {Greek2, 40.0}}) {
        const int Index = Loaded.IndexOfStringID(Name);
        ASSERT_NE(Index, -1);
        EXPECT_EQ(Loaded.GetSyncItem(Index)->GetLastSync(sdLocal), LastSync);
    }
    // Saved again after resolving, the names still resolve at the run after.
    Loaded.SaveToFile(Temp.WideFile("s.snc"));
    TSyncItemList Again;
    Again.LoadFromFile(Temp.WideFile("s.snc"));
    // With one name scanned, the other items keep their stored forms.
    Again.ResolveStoredNames({Long1});
    EXPECT_NE(Again.IndexOfStringID(Long1), -1);
}

TEST(SyncItemList, SortedSearches)
{
    TSyncItemList List;
    // Sorting puts the largest first: 9, 5, 1.
    for (Integer Id : {5, 9, 1})
        List.Add(new TSyncItem(List.Tolerances, Id, u""));
    List.SortByNumberID();
    EXPECT_EQ(List.GetSyncItem(0)->NumberID(), 9);
    EXPECT_EQ(List.IndexOfNumberID(5), 1);
    // 7 falls between two items, while 10 would sort before the first one and is turned away by
    // the check of the ends.
    EXPECT_EQ(List.IndexOfNumberID(7), -1);
    EXPECT_EQ(List.IndexOfNumberID(10), -1);
    EXPECT_THROW(List.IndexOfStringID(u"a"), EOrvInternalError);
    // The first call appends 4 behind the sorted range, so the second does not find it and appends
    // another: three items become five.
    List.UpdateTimeStampForNumberID(sdLocal, 4, 1.0);
    List.UpdateTimeStampForNumberID(sdLocal, 4, 1.0);
    EXPECT_EQ(List.Count(), 5);
    // Without 9 the list is 5, 1, 4, 4 with only the first two searchable, and 1 is found at index
    // 1.
    List.Delete(0);
    EXPECT_EQ(List.IndexOfNumberID(1), 1);
}

TEST(SyncItemList, DefaultActionsDropAndSettle)
{
    TSyncItemList List;
    // Sorting the empty list sets the key, without which the stamping by string id below would
    // raise.
    List.SortByStringID();
    // A stamp of 0 means absent; with nothing on the remote side either, the item is dropped.
    List.UpdateTimeStampForStringID(sdLocal, u"gone", 0);
    const TDateTime Stamp = 45000.0;
    List.Add(new TSyncItem(List.Tolerances, 0, u"same", 1, 1));
    // Both sides move from 1 to the same new stamp, so it becomes the last-sync stamp and no
    // action remains.
    List.GetSyncItem(1)->SetTimeStamp(sdLocal, Stamp);
    List.GetSyncItem(1)->SetTimeStamp(sdRemote, Stamp);
    List.SetDefaultActions();
    ASSERT_EQ(List.Count(), 1);
    EXPECT_EQ(List.GetSyncItem(0)->Action, saNone);
    EXPECT_EQ(List.GetSyncItem(0)->GetLastSync(sdLocal), Stamp);
}

} // namespace
