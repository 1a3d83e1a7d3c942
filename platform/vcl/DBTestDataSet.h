// A small data set for the framework's tests: rows of variants in memory.
// A record buffer holds the row's index, the bookmark flag and one variant per
// field (calculated fields included); the bookmark is the row index.
#pragma once

#include "DBLinks.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Serves rows from a vector through the virtual methods of TDataSet. FCursor is the shared
// position: -1 stands before the first row and Rows.size() after the last; GetRecord moves it and
// copies the row it lands on into a buffer. Field reads and writes work on the active buffer, and
// InternalPost carries that buffer back into Rows. Columns must be filled before opening, because
// InternalOpen makes the field definitions from it. Each row needs a value for every bound column,
// since rows are indexed without a check.
class TTestDataSet : public TDataSet {
public:
    explicit TTestDataSet(TComponent* AOwner = nullptr) : TDataSet(AOwner) {}
    // Closed here because virtual calls made from the base destructor would no longer reach this
    // class's overrides.
    ~TTestDataSet() override { Close(); }

    struct TColumn {
        WideString Name;
        TFieldType Type;
        int Size = 0;
        bool Required = false;
    };
    std::vector<TColumn> Columns;
    std::vector<std::vector<Variant>> Rows;

    int GetRecordCount() const override { return static_cast<int>(Rows.size()); }
    int GetRecNo() const override
    {
        const TRecordBuffer buffer = ActiveBuffer();
        return buffer && Buf(buffer).Flag == bfCurrent ? Buf(buffer).Row + 1 : -1;
    }

    bool Locate(const WideString& KeyFields, const Variant& KeyValues, TLocateOptions) override
    {
        CheckBrowseMode();
        const int row = Find(KeyFields, KeyValues);
        if (row < 0)
            return false;
        DoBeforeScroll();
        // The cursor is set before Resync, which fetches the records around it again through
        // GetRecord.
        FCursor = row;
        Resync(rmExact | rmCenter);
        DoAfterScroll();
        return true;
    }

    Variant Lookup(const WideString& KeyFields, const Variant& KeyValues, const WideString& ResultFields) override
    {
        // The search leaves FCursor alone, so the current record stays where it is. ResultFields
        // is looked up as one field name.
        const int row = Find(KeyFields, KeyValues);
        if (row < 0)
            return Null();
        return Rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(FieldByName(ResultFields)->FieldNo() - 1)];
    }

    bool GetFieldData(const TField* Field, void* Buffer) const override
    {
        const TRecordBuffer buffer = ActiveBuffer();
        if (!buffer)
            return false;
        const Variant& value = Buf(buffer).Values[static_cast<std::size_t>(Field->Index())];
        if (value.IsNull() || value.IsEmpty())
            return false;
        // A null Buffer only asks whether the field has a value.
        if (Buffer)
            VariantToFieldBuffer(Field->DataType(), value, Buffer);
        return true;
    }

    void SetFieldData(TField* Field, const void* Buffer) override
    {
        Variant value = Null();
        if (Buffer)
            FieldBufferToVariant(Field->DataType(), Buffer, value);
        // Rows keeps the old value until InternalPost. The event comes after the store, so that
        // its listeners read the new value.
        Buf(ActiveBuffer()).Values[static_cast<std::size_t>(Field->Index())] = value;
        DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(Field));
    }

    using TDataSet::ActiveBuffer;

protected:
    // Holds a vector, so a buffer must be created and deleted as a TBuf; a raw byte copy would
    // leave two buffers owning the same storage.
    struct TBuf {
        int Row = -1;
        TBookmarkFlag Flag = bfCurrent;
        std::vector<Variant> Values;
    };
    static TBuf& Buf(TRecordBuffer Buffer) { return *reinterpret_cast<TBuf*>(Buffer); }

    TRecordBuffer AllocRecordBuffer() override { return reinterpret_cast<TRecordBuffer>(new TBuf); }
    void FreeRecordBuffer(TRecordBuffer& Buffer) override
    {
        delete reinterpret_cast<TBuf*>(Buffer);
        Buffer = nullptr;
    }

    TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool) override
    {
        const int count = static_cast<int>(Rows.size());
        TGetResult result = grOK;
        switch (GetMode) {
        case gmCurrent:
            if (FCursor < 0 || FCursor >= count)
                result = grError;
            break;
        case gmNext:
            // With three rows and the cursor on 2, gmNext moves it to 3 and answers grEOF; a
            // following gmPrior then returns to row 2. With no rows, both directions fail at once.
            if (FCursor >= count - 1) {
                FCursor = count;
                result = grEOF;
            } else {
                ++FCursor;
            }
            break;
        case gmPrior:
            if (FCursor <= 0) {
                FCursor = -1;
                result = grBOF;
            } else {
                --FCursor;
            }
            break;
        }
        if (result != grOK) {
            InternalInitRecord(Buffer);
            return result;
        }
        TBuf& buf = Buf(Buffer);
        buf.Row = FCursor;
        buf.Flag = bfCurrent;
        buf.Values.assign(static_cast<std::size_t>(FieldCount()), Null());
        // Values goes by the field's place in Fields, a row by FieldNo, which counts from 1. If a
        // calculated field stands at index 0 and the first column's field at index 1, Values[1]
        // takes column 0 and Values[0] stays Null.
        for (int i = 0; i < FieldCount(); ++i)
            if (Fields()[i]->FieldNo() > 0)
                buf.Values[static_cast<std::size_t>(i)] =
                    Rows[static_cast<std::size_t>(FCursor)][static_cast<std::size_t>(Fields()[i]->FieldNo() - 1)];
        return grOK;
    }

    void InternalInitRecord(TRecordBuffer Buffer) override
    {
        Buf(Buffer).Row = -1;
        Buf(Buffer).Values.assign(static_cast<std::size_t>(FieldCount()), Null());
    }

    void InternalInitFieldDefs() override
    {
        FieldDefs().Clear();
        for (const TColumn& column : Columns)
            FieldDefs().Add(column.Name, column.Type, column.Size, column.Required);
    }

    void InternalOpen() override
    {
        // The definitions come first, as default fields are created from them, and only existing
        // fields can be bound. The cursor starts before the first row, so the first gmNext yields
        // row 0.
        InternalInitFieldDefs();
        if (DefaultFields())
            CreateFields();
        BindFields(true);
        FCursor = -1;
        FOpen = true;
    }

    void InternalClose() override
    {
        BindFields(false);
        if (DefaultFields())
            DestroyFields();
        FOpen = false;
    }

    bool IsCursorOpen() const override { return FOpen; }
    void InternalFirst() override { FCursor = -1; }
    void InternalLast() override { FCursor = static_cast<int>(Rows.size()); }
    void InternalSetToRecord(TRecordBuffer Buffer) override { FCursor = Buf(Buffer).Row; }

    // Checks size and range only. After an insert or delete above it, a bookmark names whichever
    // row now has that index.
    bool BookmarkValid(const TBookmark& Bookmark) const override
    {
        if (!Active() || Bookmark.size() != sizeof(int))
            return false;
        int row = 0;
        std::memcpy(&row, Bookmark.data(), sizeof row);
        return row >= 0 && row < static_cast<int>(Rows.size());
    }
    void InternalGotoBookmark(const TBookmark& Bookmark) override
    {
        // Expects a bookmark that BookmarkValid accepts; the bytes are read unchecked.
        int row = 0;
        std::memcpy(&row, Bookmark.data(), sizeof row);
        FCursor = row;
    }
    TBookmark GetBookmarkData(TRecordBuffer Buffer) const override
    {
        TBookmark bookmark(sizeof(int), '\0');
        std::memcpy(bookmark.data(), &Buf(Buffer).Row, sizeof(int));
        return bookmark;
    }
    void SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Bookmark) override
    {
        std::memcpy(&Buf(Buffer).Row, Bookmark.data(), sizeof(int));
    }
    TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) const override { return Buf(Buffer).Flag; }
    void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Flag) override { Buf(Buffer).Flag = Flag; }

    void InternalPost() override
    {
        // Runs before Rows is touched, so an exception from it leaves the stored data as it was.
        TDataSet::InternalPost();
        const TBuf& buf = Buf(ActiveBuffer());
        std::vector<Variant> row(Columns.size(), Null());
        for (int i = 0; i < FieldCount(); ++i)
            if (Fields()[i]->FieldNo() > 0)
                row[static_cast<std::size_t>(Fields()[i]->FieldNo() - 1)] = buf.Values[static_cast<std::size_t>(i)];
        if (State() == dsEdit) {
            Rows[static_cast<std::size_t>(FCursor)] = row;
            return;
        }
        const int count = static_cast<int>(Rows.size());
        // An appended record goes to the end; otherwise the new row takes the cursor's place and
        // pushes that row down. The clamp turns a cursor of -1 into 0.
        const int at = buf.Flag == bfEOF ? count : std::clamp(FCursor, 0, count);
        Rows.insert(Rows.begin() + at, row);
        FCursor = at;
    }

    void InternalDelete() override
    {
        Rows.erase(Rows.begin() + FCursor);
        // The cursor stays on the row that moved up. Deleting row 2 of three moves it to 1;
        // deleting the only row leaves -1.
        if (FCursor >= static_cast<int>(Rows.size()))
            FCursor = static_cast<int>(Rows.size()) - 1;
    }

private:
    int Find(const WideString& KeyFields, const Variant& KeyValues) const
    {
        const std::vector<TField*> fields = GetFieldList(KeyFields);
        for (std::size_t r = 0; r < Rows.size(); ++r) {
            bool match = true;
            for (std::size_t i = 0; i < fields.size() && match; ++i) {
                // A single key field is compared with KeyValues itself; several fields take its
                // elements in the same order. The first matching row wins.
                const Variant& key = fields.size() == 1 ? KeyValues : KeyValues[static_cast<int>(i)];
                match = VarSameValue(Rows[r][static_cast<std::size_t>(fields[i]->FieldNo() - 1)], key);
            }
            if (match)
                return static_cast<int>(r);
        }
        return -1;
    }

    int FCursor = -1;
    bool FOpen = false;
};
