/*
 * Round trips through a real module file: resources are written in an update scope, committed, and
 * read back after loading the file as a data module. The first test covers string blocks with
 * gaps, the second text resources and the failures for bad names and missing files.
 */
#include "OrvVynResourceUtils.h"

#include "OrvSysUtils.h"
#include "OrvVynTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(OrvVynResourceUtils, StringTableBlocksKeepEveryStringAtItsIdentifier)
{
    TTempFolder folder;
    const WideString file = folder.WideFile("OrvZel.DEU");
    WriteModule(file, {});
    {
        const HINSTANCE source = CreateResourceModule(u"");
        for (Word id = 160; id <= 165; ++id) // slots 0 to 5 of block 11
            SetStringTableEntry(source, id, u"text " + WideString(1, static_cast<WideChar>(u'0' + id - 160)));
        SetStringTableEntry(source, 1000, u"first");  // block 63, slot 8
        SetStringTableEntry(source, 1002, u"third");  // slot 10, slot 9 stays empty
        TOrvStringTables tables;
        GetResourceStrings(source, tables);
        // The tables hold their own copies of the texts, so the source can be freed before they
        // are used.
        FreeResourceModule(source);
        ASSERT_EQ(tables.size(), 2u);
        UpdateStringTable(tables, 1002, u"dritte");
        // 1001 falls in block 63, whose table exists, so the search reaches the right table and
        // ends there without a match.
        UpdateStringTable(tables, 1001, u"not there"); // no such string: nothing happens
        TResourceUpdateScope update(file, false);
        UpdateResourceFromStringTable(update.Handle(), tables);
        // Must come before the scope ends; otherwise the destructor would discard the block and
        // the checks below would fail.
        update.Commit();
    }
    const TDataModuleFile module(file);
    TOrvStringTables tables;
    GetResourceStrings(module.Handle(), tables);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0]->Count(), 6);
    EXPECT_EQ(StringIDOf(tables[0].get(), 5), 165);
    EXPECT_EQ(tables[0]->Strings(5), u"text 5");
    EXPECT_EQ(tables[1]->Count(), 2);
    EXPECT_EQ(StringIDOf(tables[1].get(), 1), 1002);
    EXPECT_EQ(tables[1]->Strings(1), u"dritte");
    // The unused slot 9 was written with length 0, which keeps 1002 at slot 10 and reads back as
    // no string.
    EXPECT_EQ(LoadStringW(module.Handle(), 1001, nullptr, 0), 0);
}

TEST(OrvVynResourceUtils, TextResourcesNeedUpperCaseNamesAndAMissingOneReadsEmpty)
{
    TTempFolder folder;
    const WideString file = folder.WideFile("OrvZel.DEU");
    WriteModule(file, {});
    TResourceUpdateScope update(file, false);
    try {
        SaveRcText(update.Handle(), u"Orv.xrs", u".");
        FAIL();
    } catch (const EOrvInternalError& error) {
        EXPECT_EQ(error.Message(), u"Internal Error: SaveRcText.ResName must be upper case.");
    }
    // The same update is still usable, because the refused name raised before any write.
    SaveRcText(update.Handle(), u"ORV_VYN_XRC", u".");
    update.Commit();
    const TDataModuleFile module(file);
    EXPECT_EQ(GetRcText(module.Handle(), u"ORV_VYN_XRC"), u".");
    EXPECT_EQ(GetRcText(module.Handle(), u"ORV.XRS"), u"");
    EXPECT_FALSE(HasRcResource(module.Handle(), u"ORV.XRS"));
    EXPECT_FALSE(FileIsResourceModule(folder.WideFile("missing")));
    EXPECT_THROW(TDataModuleFile(folder.WideFile("missing")), EOSError);
}

} // namespace
