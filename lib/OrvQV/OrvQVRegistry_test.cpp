/*
 * Checks path handling, moves between keys, reads with defaults and the storing of form places in
 * a temporary registry. Tests that use a registry object create the TTempRegistry before it and
 * open a key before they read or write values. Where a form place is stored, it is loaded into a
 * fresh form whose bounds differ from the stored ones, so a form left alone can be told from one
 * that was moved. Internal errors are compared by their message through RaisedInternal.
 */
#include "OrvQVRegistry.h"

#include "Forms.h"
#include "OrvSysUtils.h"
#include "TempRegistry.h"
#include "UnicodeText.h"
#include "WidgetSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// Returns the message of the EOrvInternalError that action raises. An exception of another type
// passes through and fails the test, and an action that raises nothing gives a text that equals
// none of the expected messages.
WideString RaisedInternal(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EOrvInternalError& e) {
        return e.Message();
    }
    return u"(nothing raised)";
}

TEST(OrvQVRegistryTest, AbsolutePaths)
{
    // The empty path and the lone backslash both mean the root, which the cut of a trailing
    // backslash must not reduce to nothing.
    struct Case {
        WideString Path, Expected;
    } cases[] = {
        {u"Software\\Orv\\", u"\\Software\\Orv"},
        {u"", u"\\"},
        {u"\\", u"\\"},
        {u"\\Software", u"\\Software"},
        {u"Software", u"\\Software"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegAbsolutePath(c.Path), c.Expected) << Utf16ToUtf8(c.Path);
}

TEST(OrvQVRegistryTest, MovingThroughTheKeyTree)
{
    TTempRegistry store;
    TOrvRegistryQV registry;
    // The path lacks its leading backslash and has a trailing one, so GotoKey has to put both ends
    // right.
    registry.GotoKey(u"Software\\Orv\\OrvZel\\", true);
    EXPECT_EQ(registry.NormalizedPath(), u"\\Software\\Orv\\OrvZel");
    registry.Descend(u"OrvZelDB", true);
    EXPECT_EQ(registry.NormalizedPath(), u"\\Software\\Orv\\OrvZel\\OrvZelDB");
    // CanCreate is true here, yet the name is refused before a key is opened or created.
    EXPECT_EQ(RaisedInternal([&] { registry.Descend(u"A\\B", true); }),
              u"Internal Error: Key contains a backslash: A\\B");
    // The message holds the full path, which shows that the subkey was joined to the open key.
    EXPECT_EQ(RaisedInternal([&] { registry.Descend(u"Missing", false); }),
              u"Internal Error: Unable to open key: \\Software\\Orv\\OrvZel\\OrvZelDB\\Missing");
    EXPECT_EQ(registry.NormalizedPath(), u"\\Software\\Orv\\OrvZel\\OrvZelDB"); // unchanged after a failure

    registry.GotoKey(u"\\Software", false);
    // The parent of "\Software" is the root, whose normalised path is empty and not "\".
    registry.Ascend();
    EXPECT_EQ(registry.NormalizedPath(), u"");
    EXPECT_EQ(registry.MakeDescendPath(u"Software"), u"\\Software");
    EXPECT_EQ(RaisedInternal([&] { registry.Ascend(); }), u"Internal Error: Can not ascend any more.");
}

TEST(OrvQVRegistryTest, CanDescendOnlyIntoExistingSubkeys)
{
    TTempRegistry store;
    TOrvRegistryQV registry;
    // Dir is created by going into it; after the step back up the open key is Syncro_0, with Dir
    // below it.
    registry.GotoKey(u"Software\\Orv\\OrvSync\\Syncro_0\\Dir", true);
    registry.Ascend();
    EXPECT_TRUE(registry.CanDescend(u"Dir"));
    // Key names match without regard to case.
    EXPECT_TRUE(registry.CanDescend(u"dir"));
    EXPECT_FALSE(registry.CanDescend(u"Missing"));
    // Neither the successful probes nor the failed one have moved the open key.
    EXPECT_EQ(registry.NormalizedPath(), u"\\Software\\Orv\\OrvSync\\Syncro_0");
}

TEST(OrvQVRegistryTest, ReadsWithDefaults)
{
    TTempRegistry store;
    TOrvRegistryQV registry;
    registry.GotoKey(u"\\Software\\Orv\\OrvZel", true);
    // The stored values differ from the defaults asked for below, so a default returned by mistake
    // would show.
    registry.WriteInteger(u"Top", 120);
    registry.WriteString(u"ZelFolder", u"/home/a/Zel");
    registry.WriteBool(u"AllowInternet", false);
    EXPECT_EQ(registry.ReadIntegerDef(u"Top", 5), 120);
    EXPECT_EQ(registry.ReadIntegerDef(u"Left", 5), 5);
    EXPECT_EQ(registry.ReadStringDef(u"ZelFolder", u"x"), u"/home/a/Zel");
    EXPECT_EQ(registry.ReadStringDef(u"Other", u"x"), u"x");
    EXPECT_FALSE(registry.ReadBoolDef(u"AllowInternet", true));
    EXPECT_TRUE(registry.ReadBoolDef(u"Connected", true));
    // An existing value of another type raises and does not fall back to the default.
    EXPECT_THROW(registry.ReadIntegerDef(u"ZelFolder", 0), ERegistryException);
}

TEST(OrvQVRegistryTest, WindowPlacementIsStoredAs44Bytes)
{
    TTempRegistry store;
    TOrvRegistryQV registry;
    registry.GotoKey(u"\\Software\\Orv\\OrvZel\\TContactsForm", true);
    TStoredWindowPlacement placement;
    placement.Length = 0; // set to 44 on the way in
    placement.ShowCmd = 3; // maximised
    placement.MinPositionX = placement.MinPositionY = -1;
    placement.MaxPositionX = placement.MaxPositionY = -1;
    placement.NormalLeft = 10;
    placement.NormalTop = 20;
    placement.NormalRight = 810;
    placement.NormalBottom = 620;
    registry.WriteWindowPlacement(placement);
    EXPECT_EQ(registry.GetDataSize(u"WindowPlacement"), 44);

    TStoredWindowPlacement back;
    // Zeroed, because the field starts at 44 by itself; the 44 checked below must come from
    // ReadWindowPlacement.
    back.Length = 0;
    ASSERT_TRUE(registry.ReadWindowPlacement(back));
    EXPECT_EQ(back.Length, 44);
    EXPECT_EQ(back.ShowCmd, 3);
    EXPECT_EQ(back.MaxPositionX, -1);
    EXPECT_EQ(back.NormalLeft, 10);
    EXPECT_EQ(back.NormalBottom, 620);

    // A value of another length is no placement: the caller's stays as it was.
    const Byte shortValue[8] = {};
    // This replaces the good 44-byte value under the same name, so the size alone leads to the
    // refusal.
    registry.WriteBinaryData(u"WindowPlacement", shortValue, 8);
    TStoredWindowPlacement untouched;
    untouched.NormalLeft = 77;
    EXPECT_FALSE(registry.ReadWindowPlacement(untouched));
    EXPECT_EQ(untouched.NormalLeft, 77);
}

TEST(OrvQVRegistryTest, FormsComeBackWhereTheyWere)
{
    // KeepsPlacement is true for the border styles that store the whole placement and false for
    // those that store just "Top" and "Left".
    struct Case {
        TFormBorderStyle Border;
        TWindowState State;
        bool KeepsPlacement;
    };
    const Case cases[] = {
        {bsSizeable, wsMaximized, true},
        {bsSizeable, wsNormal, true},
        {bsSizeToolWin, wsMinimized, true},
        {bsDialog, wsNormal, false},
        {bsSingle, wsNormal, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Border));
        // A new store for each case, so that values left by the case before cannot satisfy the
        // checks.
        TTempRegistry store;
        TOrvRegistryQV registry;
        registry.GotoKey(u"\\Software\\Orv\\OrvZel\\TContactsForm", true);
        std::unique_ptr<TForm> saved(new TForm(nullptr));
        saved->SetBorderStyle(c.Border);
        saved->SetBounds(30, 40, 500, 300);
        saved->SetWindowState(c.State);
        registry.SaveForm(saved.get());
        // The two ways of storing exclude each other: a form leaves either the placement or the
        // two coordinates.
        EXPECT_EQ(registry.ValueExists(u"WindowPlacement"), c.KeepsPlacement);
        EXPECT_EQ(registry.ValueExists(u"Top"), !c.KeepsPlacement);

        std::unique_ptr<TForm> loaded(new TForm(nullptr));
        loaded->SetBorderStyle(c.Border);
        // Place and size both differ from the saved form, so a load that did nothing would fail
        // the checks below.
        loaded->SetBounds(1, 2, 640, 480);
        registry.LoadForm(loaded.get());
        EXPECT_EQ(loaded->Left(), 30);
        EXPECT_EQ(loaded->Top(), 40);
        // A fixed-size form keeps its own size; any other form gets its normal
        // rectangle and its state back.
        EXPECT_EQ(loaded->Width(), c.KeepsPlacement ? 500 : 640);
        EXPECT_EQ(loaded->WindowState(), c.KeepsPlacement ? c.State : wsNormal);
    }
}

TEST(OrvQVRegistryTest, AStoredPlaceComesBackWithinTheScreenAndAnImpossibleOneIsIgnored)
{
    // The expected places are worked out from the present work area, so the test does not depend
    // on one screen size.
    const TRect work = WidgetSet().GetWorkArea();
    const Integer most = std::numeric_limits<Integer>::max();
    const Integer least = std::numeric_limits<Integer>::min();
    struct Case {
        TRect Stored; // as left, top, right, bottom
        TRect Expected;
    };
    // In the second case a window 200 wide starts 10 inside the right edge and is moved left until
    // it fits, with its size kept. In the third the width is 4294967295, past the coordinate
    // range. The fourth has its right edge left of its left one, so its width is -50. The last
    // measures an ordinary 5 by 100, but its left edge is out of range.
    const Case cases[] = {
        // Saved on a larger screen: shrunk and moved onto this one.
        {TRect{work.Left - 40, work.Top - 30, work.Right + 900, work.Bottom + 700}, work},
        {TRect{work.Right - 10, work.Top + 5, work.Right + 190, work.Top + 105},
         Bounds(work.Right - 200, work.Top + 5, 200, 100)},
        // No window has these: the form stays as it was.
        {TRect{least, least, most, most}, Bounds(5, 6, 200, 100)},
        {TRect{100, 100, 50, 300}, Bounds(5, 6, 200, 100)},
        {TRect{most - 5, 0, most, 100}, Bounds(5, 6, 200, 100)},
    };
    for (const Case& c : cases) {
        TTempRegistry store;
        TOrvRegistryQV registry;
        registry.GotoKey(u"\\Software\\Orv\\OrvZel\\TContactsForm", true);
        TStoredWindowPlacement placement;
        placement.ShowCmd = SW_SHOWNORMAL;
        placement.NormalLeft = c.Stored.Left;
        placement.NormalTop = c.Stored.Top;
        placement.NormalRight = c.Stored.Right;
        placement.NormalBottom = c.Stored.Bottom;
        registry.WriteWindowPlacement(placement);
        std::unique_ptr<TForm> form(new TForm(nullptr));
        // The cases that are turned down expect exactly these bounds back.
        form->SetBounds(5, 6, 200, 100);
        registry.LoadForm(form.get());
        EXPECT_EQ(form->BoundsRect(), c.Expected) << c.Stored.Left << "," << c.Stored.Top;
    }
}

TEST(OrvQVRegistryTest, LoadFormWithoutAStoredPlaceLeavesTheForm)
{
    TTempRegistry store;
    TOrvRegistryQV registry;
    registry.GotoKey(u"\\Software\\Orv\\OrvZel\\TNewForm", true);
    // One border style of each kind, since LoadForm looks for the placement with the first and for
    // "Top" and "Left" with the second.
    for (TFormBorderStyle border : {bsSizeable, bsDialog}) {
        std::unique_ptr<TForm> form(new TForm(nullptr));
        form->SetBorderStyle(border);
        form->SetBounds(5, 6, 200, 100);
        registry.LoadForm(form.get());
        EXPECT_EQ(form->BoundsRect(), Bounds(5, 6, 200, 100));
        EXPECT_EQ(form->WindowState(), wsNormal);
    }
    // Both directions check the form before they touch the registry.
    EXPECT_EQ(RaisedInternal([&] { registry.SaveForm(nullptr); }), u"Internal Error: Form not assigned.");
    EXPECT_EQ(RaisedInternal([&] { registry.LoadForm(nullptr); }), u"Internal Error: Form not assigned.");
}

} // namespace
