/*
 * Gives the class library's string grid and draw grid wide text while the cells stay byte strings
 * underneath. A wide cell is encoded to UTF-8 on its way in and decoded on its way out, whether it
 * is reached by column and row or through a list over one column or row. Those lists hold no text
 * of their own: they turn a signed code into the inherited column or row and forward to it. The
 * grid makes them on demand, files them in two sorted lists and deletes them in its destructor.
 * Editing and drawing use the same decoded cells.
 */
#include "OrvGrids.h"

#include "ClassRegistry.h"
#include "ClassesErrors.h"
#include "OrvSystem.h"

#include <cstring>

namespace {
// The keys are compared as text, so "10" files before "2". That order serves only the search;
// nothing reads the lists as a numeric sequence.
AnsiString ListKey(int Index)
{
    return std::to_string(Index);
}

int CompareBytes(const AnsiString& A, const AnsiString& B)
{
    // memcmp compares unsigned bytes, so no locale or case rule can make two different strings
    // equal.
    const int C = std::memcmp(A.data(), B.data(), std::min(A.size(), B.size()));
    if (C != 0)
        return C < 0 ? -1 : 1;
    // With the common part equal the shorter string comes first: "1" against "10" compares one
    // byte, finds it equal, and gives -1 by size.
    return A.size() < B.size() ? -1 : A.size() > B.size() ? 1 : 0;
}
} // namespace

// ---- TBinaryCompareAnsiStringList ---------------------------------------------------------

bool TBinaryCompareAnsiStringList::Find(const AnsiString& S, int& Index)
{
    // A binary search that relies on the list staying in CompareBytes order. With "1", "10", "2"
    // stored, "11" is looked for at 1 ("10" is less, Low becomes 2) and then at 2 ("2" is greater,
    // High becomes 1).
    int Low = 0;
    int High = GetCount() - 1;
    while (Low <= High) {
        const int Mid = (Low + High) / 2;
        const int C = CompareBytes(Get(Mid), S);
        if (C == 0) {
            Index = Mid;
            return true;
        }
        if (C < 0)
            Low = Mid + 1;
        else
            High = Mid - 1;
    }
    // On a miss Low is the first place whose string is greater than S, or the count if there is
    // none, so inserting there keeps the order. In an empty list it is 0.
    Index = Low;
    return false;
}

int TBinaryCompareAnsiStringList::Add(const AnsiString& S)
{
    return AddObject(S, nullptr);
}

int TBinaryCompareAnsiStringList::AddObject(const AnsiString& S, TObject* AObject)
{
    int Index = 0;
    if (Find(S, Index))
        RaiseStringListError(SDuplicateString, 0);
    // The qualified call is needed, since this class's own InsertObject raises for every caller.
    TStringList::InsertObject(Index, S, AObject);
    return Index;
}

void TBinaryCompareAnsiStringList::Put(int, const AnsiString&)
{
    RaiseStringListError(SSortedListError, 0);
}

void TBinaryCompareAnsiStringList::Insert(int, const AnsiString&)
{
    RaiseStringListError(SSortedListError, 0);
}

void TBinaryCompareAnsiStringList::InsertObject(int, const AnsiString&, TObject*)
{
    RaiseStringListError(SSortedListError, 0);
}

// ---- TOrvInplaceEdit ----------------------------------------------------------------------

const TClassInfo& TOrvInplaceEdit::StaticClassInfo()
{
    // Built on the first call, so a derived class's info can ask for its parent's whatever the
    // order in which files are initialised.
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvInplaceEdit>(u"TOrvInplaceEdit", &TInplaceEdit::StaticClassInfo()).Build();
    return Info;
}

void TOrvInplaceEdit::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, NativeEdit);
}

// ---- TOrvCustomDrawGrid, TOrvDrawGrid -----------------------------------------------------

const TClassInfo& TOrvCustomDrawGrid::StaticClassInfo()
{
    // The parent named here is the class library's grid, so the wide Hint is declared at this
    // level, with IsHintStored deciding whether it is streamed.
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCustomDrawGrid>(u"TOrvCustomDrawGrid", &TCustomDrawGrid::StaticClassInfo())
            .Property(u"Hint", TypeInfoWideString(), &TOrvCustomDrawGrid::Hint, &TOrvCustomDrawGrid::SetHint)
            .Stored(&TOrvCustomDrawGrid::IsHintStored)
            .Build();
    return Info;
}

void TOrvCustomDrawGrid::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, NativeGrid);
}

TInplaceEdit* TOrvCustomDrawGrid::CreateEditor()
{
    return new TOrvInplaceEdit(this);
}

void TOrvCustomDrawGrid::WMChar(TMessage& Message)
{
    // A character held in the high word comes back before the grid sees it.
    RestoreWMCharMsg(Message);
    TCustomDrawGrid::WMChar(Message);
}

const TClassInfo& TOrvDrawGrid::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvDrawGrid>(u"TOrvDrawGrid", &TOrvCustomDrawGrid::StaticClassInfo()).Build();
    return Info;
}

// ---- TOrvStringGridStrings ----------------------------------------------------------------

TStrings* TOrvStringGridStrings::Ansi()
{
    // Column 0 has code -1 and column 2 code -3, which gives -(-3) - 1 = 2; row 0 has code 1. The
    // inherited Cols and Rows are named explicitly because the grid's own return the wide lists,
    // which would lead back here. The list is looked up on each call, so no pointer to it is kept.
    return FCode <= 0 ? FGrid->TStringGrid::Cols(-FCode - 1) : FGrid->TStringGrid::Rows(FCode - 1);
}

WideString TOrvStringGridStrings::Get(int Index)
{
    return UTF8ToWideString(Ansi()->Get(Index));
}

void TOrvStringGridStrings::Put(int Index, const WideString& S)
{
    Ansi()->Put(Index, WideStringToUTF8(S));
}

TObject* TOrvStringGridStrings::GetObject(int Index)
{
    return Ansi()->GetObject(Index);
}

void TOrvStringGridStrings::PutObject(int Index, TObject* AObject)
{
    Ansi()->PutObject(Index, AObject);
}

int TOrvStringGridStrings::GetCount()
{
    return Ansi()->GetCount();
}

int TOrvStringGridStrings::Add(const WideString& S)
{
    return Ansi()->Add(WideStringToUTF8(S));
}

void TOrvStringGridStrings::Clear()
{
    Ansi()->Clear();
}

void TOrvStringGridStrings::Delete(int Index)
{
    Ansi()->Delete(Index);
}

void TOrvStringGridStrings::Insert(int Index, const WideString& S)
{
    Ansi()->Insert(Index, WideStringToUTF8(S));
}

void TOrvStringGridStrings::SetUpdateState(bool Updating)
{
    if (Updating)
        Ansi()->BeginUpdate();
    else
        Ansi()->EndUpdate();
}

void TOrvStringGridStrings::Assign(TPersistent* Source)
{
    // The texts are encoded into a temporary list before the target is touched, so a source that
    // reads the same cells is copied in full first. In a Western code page the byte E9 becomes é
    // and is stored as the two bytes C3 A9.
    TStringList Encoded;
    if (auto* Bytes = dynamic_cast<TStrings*>(Source)) {
        for (int I = 0; I < Bytes->Count(); ++I)
            Encoded.AddObject(WideStringToUTF8(StringToWideStringEx(Bytes->Get(I), ConversionCodePage())),
                              Bytes->GetObject(I));
    } else if (auto* Wide = dynamic_cast<TOrvStrings*>(Source)) {
        for (int I = 0; I < Wide->Count(); ++I)
            Encoded.AddObject(WideStringToUTF8(Wide->Get(I)), Wide->GetObject(I));
    } else {
        Ansi()->Assign(Source);
        return;
    }
    Ansi()->Assign(&Encoded);
}

// ---- TOrvStringGrid -----------------------------------------------------------------------

TOrvStringGrid::TOrvStringGrid(TComponent* AOwner) : TOrvWideTextControl<TStringGrid>(AOwner) {}

TOrvStringGrid::~TOrvStringGrid()
{
    // The grid owns the wide lists; the two key lists only carry them as objects.
    for (TBinaryCompareAnsiStringList* Made : {&FCreatedCols, &FCreatedRows})
        for (int I = 0; I < Made->Count(); ++I)
            delete Made->GetObject(I);
}

const TClassInfo& TOrvStringGrid::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvStringGrid>(u"TOrvStringGrid", &TStringGrid::StaticClassInfo())
        .Property(u"Hint", TypeInfoWideString(), &TOrvStringGrid::Hint, &TOrvStringGrid::SetHint)
        .Stored(&TOrvStringGrid::IsHintStored)
        .Build();
    return Info;
}

WideString TOrvStringGrid::Cells(int ACol, int ARow) const
{
    return UTF8ToWideString(TStringGrid::Cells(ACol, ARow));
}

void TOrvStringGrid::SetCells(int ACol, int ARow, const WideString& Value)
{
    const UTF8String Bytes = WideStringToUTF8(Value);
    if (Bytes != TStringGrid::Cells(ACol, ARow))
        TStringGrid::SetCells(ACol, ARow, Bytes);
}

TOrvStrings* TOrvStringGrid::WideList(TBinaryCompareAnsiStringList& Made, int Index, int Code)
{
    int At = 0;
    // The cast holds because this method is the only one that adds to the two lists, and it adds
    // nothing but TOrvStringGridStrings.
    if (Made.Find(ListKey(Index), At))
        return static_cast<TOrvStringGridStrings*>(Made.GetObject(At));
    auto* List = new TOrvStringGridStrings(this, Code);
    Made.AddObject(ListKey(Index), List);
    return List;
}

TOrvStrings* TOrvStringGrid::Cols(int Index)
{
    TStringGrid::Cols(Index); // the range check
    return WideList(FCreatedCols, Index, -(Index + 1));
}

TOrvStrings* TOrvStringGrid::Rows(int Index)
{
    // Called for its range check too, so a bad number raises before a list is made and kept under
    // it.
    TStringGrid::Rows(Index);
    return WideList(FCreatedRows, Index, Index + 1);
}

WideString TOrvStringGrid::GetEditText(int ACol, int ARow)
{
    WideString Value = Cells(ACol, ARow);
    if (OnGetEditText)
        OnGetEditText(this, ACol, ARow, Value);
    return Value;
}

void TOrvStringGrid::SetEditText(int ACol, int ARow, const WideString& Value)
{
    // A call that arrives while a store is running is dropped whole, with neither a store nor an
    // event.
    if (FStoreInProgress)
        return;
    FStoreInProgress = true;
    try {
        ++FEditUpdate; // the editor holds this text already
        SetCells(ACol, ARow, Value);
    } catch (...) {
        // Both marks are undone before the exception goes on; a flag left set would make each
        // later edit return at the top.
        --FEditUpdate;
        FStoreInProgress = false;
        throw;
    }
    --FEditUpdate;
    FStoreInProgress = false;
    // The flag is already clear here, so a handler may itself call SetEditText and have its text
    // stored.
    if (OnSetEditText)
        OnSetEditText(this, ACol, ARow, Value);
}

void TOrvStringGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState)
{
    if (!DefaultDrawing()) {
        TStringGrid::DrawCell(ACol, ARow, ARect, AState);
        return;
    }
    // The decoded text is drawn here, and default drawing is then switched off so that the
    // inherited call does not draw the cell's raw UTF-8 bytes as text. During that call
    // DefaultDrawing therefore reads false.
    DrawCellText(ARect, Cells(ACol, ARow));
    SetDefaultDrawing(false);
    try {
        TStringGrid::DrawCell(ACol, ARow, ARect, AState);
    } catch (...) {
        // Without this an exception while drawing would leave the grid with default drawing off,
        // and later cells would lose their wide text.
        SetDefaultDrawing(true);
        throw;
    }
    SetDefaultDrawing(true);
}

void TOrvStringGrid::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, NativeGrid);
}

TInplaceEdit* TOrvStringGrid::CreateEditor()
{
    return new TOrvInplaceEdit(this);
}

void TOrvStringGrid::WMChar(TMessage& Message)
{
    // Must come before the inherited handler, which would otherwise take the low word as the typed
    // character.
    RestoreWMCharMsg(Message);
    TStringGrid::WMChar(Message);
}

void RegisterOrvGridClasses()
{
    // The custom draw grid and the in-place editor are not registered; the first is a base class
    // and the second is made by CreateEditor.
    RegisterClasses({&TOrvDrawGrid::StaticClassInfo(), &TOrvStringGrid::StaticClassInfo()});
}
