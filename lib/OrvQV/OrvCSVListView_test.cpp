/*
 * Fills a list view with items of different lengths and scripts and compares its CSV text, once
 * for the whole view and once for the selection. Missing arguments are expected to raise.
 */
#include "OrvCSVListView.h"

#include "OrvSysUtils.h"

#include <gtest/gtest.h>

#include <vector>

TEST(OrvCSVListView, ColumnCaptionsComeFirstThenEveryOrEverySelectedItem)
{
    TOrvListView View(nullptr);
    View.SetMultiSelect(true);
    View.Columns()->Add()->SetCaption(u"Name");
    View.Columns()->Add()->SetCaption(u"Ort \"A\"");
    const auto Add = [&](const WideString& Caption, std::vector<WideString> SubItems, bool Selected) {
        TOrvListItem* Item = View.Items()->Add();
        Item->SetCaption(Caption);
        for (const WideString& Text : SubItems)
            Item->SubItems()->Add(Text);
        Item->SetSelected(Selected);
    };
    // The three items have two, one and no sub-items under two columns, so the expected lines have
    // three, two and one cells: neither padded nor cut to the header. The middle item is the
    // unselected one, so a filter that merely stopped early would lose the third.
    Add(u"Ωmega", {u"Αθήνα", u"x,y"}, true);
    Add(u"日本", {u"東京"}, false);
    Add(u"plain", {}, true);

    struct TCase {
        bool SelectedOnly;
        WideString Expected;
    };
    const TCase Cases[] = {
        {false, u"\"Name\",\"Ort \"\"A\"\"\"\r\n\"Ωmega\",\"Αθήνα\",\"x,y\"\r\n\"日本\",\"東京\"\r\n\"plain\"\r\n"},
        {true, u"\"Name\",\"Ort \"\"A\"\"\"\r\n\"Ωmega\",\"Αθήνα\",\"x,y\"\r\n\"plain\"\r\n"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.SelectedOnly ? "selected only" : "all items");
        TOrvStringList Lines;
        // Would head the text if the export did not clear the list.
        Lines.Add(u"left over");
        ExportListViewToCSVStrings(&View, &Lines, Case.SelectedOnly);
        EXPECT_EQ(Lines.Text(), Case.Expected);
    }

    TOrvStringList Lines;
    try {
        ExportListViewToCSVStrings(nullptr, &Lines, false);
        FAIL() << "no list view was taken";
    } catch (const EOrvInternalError& E) {
        EXPECT_EQ(E.Message(), u"Internal Error: ListView not assigned.");
    }
    EXPECT_THROW(ExportListViewToCSVStrings(&View, nullptr, false), EOrvInternalError);
}
