// The Unicode forms of the class library's string grid and draw grid.
//
// The string grid keeps every wide cell as UTF-8 inside the class library's
// byte-string cell, so that the class library's grid machinery (sizing,
// moving rows and columns, an object per cell) works unchanged while the
// cells carry any Unicode text. Both grids are Unicode windows with the
// layer's wide hint, and edit in a Unicode in-place editor.
//
// Invariants of TOrvStringGrid:
//  - A wide cell is the UTF-8 decoding of the class library's cell; writing
//    a wide cell stores only when the UTF-8 bytes differ from the stored ones.
//  - Every wide column or row list made so far is kept, keyed by its number,
//    until the grid goes; asking again for the same number gives the same list.
#pragma once

#include "Grids.h"
#include "OrvClasses.h"
#include "OrvStdCtrls.h"

// A sorted byte-string list compared byte by byte, that refuses duplicates.
class TBinaryCompareAnsiStringList : public TStringList {
public:
    // Where S is, or where it would go.
    bool Find(const AnsiString& S, int& Index);
    int Add(const AnsiString& S) override;
    // Inserts at S's place; a string already there raises EStringListError.
    int AddObject(const AnsiString& S, TObject* AObject) override;
    // A sorted list takes no string at a given place.
    void Put(int Index, const AnsiString& S) override;
    void Insert(int Index, const AnsiString& S) override;
    void InsertObject(int Index, const AnsiString& S, TObject* AObject) override;
};

// The editor of the string and draw grids: a Unicode edit.
class TOrvInplaceEdit : public TInplaceEdit {
public:
    explicit TOrvInplaceEdit(TComponent* AOwner) : TInplaceEdit(AOwner) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
};

class TOrvCustomDrawGrid : public TOrvWideTextControl<TCustomDrawGrid> {
public:
    explicit TOrvCustomDrawGrid(TComponent* AOwner) : TOrvWideTextControl<TCustomDrawGrid>(AOwner) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    TInplaceEdit* CreateEditor() override;
    void WMChar(TMessage& Message) override;
};

class TOrvDrawGrid : public TOrvCustomDrawGrid {
public:
    using TOrvCustomDrawGrid::TOrvCustomDrawGrid;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

class TOrvStringGrid;

// One column or one row of a wide string grid, over the class library's
// byte-string column or row: a code <= 0 names column -code-1, a code > 0
// row code-1.
class TOrvStringGridStrings : public TOrvStrings {
public:
    TOrvStringGridStrings(TOrvStringGrid* Grid, int Code) : FGrid(Grid), FCode(Code) {}

    WideString Get(int Index) override;
    void Put(int Index, const WideString& S) override;
    TObject* GetObject(int Index) override;
    void PutObject(int Index, TObject* AObject) override;
    int GetCount() override;
    int Add(const WideString& S) override;
    void Clear() override;
    void Delete(int Index) override;
    void Insert(int Index, const WideString& S) override;
    // A byte-string list's strings are read in the conversion code page, a
    // wide list's taken as they are, both with their objects; anything else
    // goes to the class library's list.
    void Assign(TPersistent* Source) override;

protected:
    void SetUpdateState(bool Updating) override;

private:
    // The class library's column or row.
    TStrings* Ansi();

    TOrvStringGrid* FGrid;
    int FCode;
};

class TOrvStringGrid : public TOrvWideTextControl<TStringGrid> {
public:
    explicit TOrvStringGrid(TComponent* AOwner);
    ~TOrvStringGrid() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    WideString Cells(int ACol, int ARow) const;
    void SetCells(int ACol, int ARow, const WideString& Value);
    // Made on first use, kept until the grid goes.
    TOrvStrings* Cols(int Index);
    TOrvStrings* Rows(int Index);

    WideString GetEditText(int ACol, int ARow) override;
    // Stores the text as the cell (unless a store is in progress), then
    // OnSetEditText.
    void SetEditText(int ACol, int ARow, const WideString& Value) override;

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    TInplaceEdit* CreateEditor() override;
    void WMChar(TMessage& Message) override;
    // The wide text, then the class library's drawing without its text.
    void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;

private:
    TOrvStrings* WideList(TBinaryCompareAnsiStringList& Made, int Index, int Code);

    TBinaryCompareAnsiStringList FCreatedCols;
    TBinaryCompareAnsiStringList FCreatedRows;
    bool FStoreInProgress = false;
};

void RegisterOrvGridClasses();
