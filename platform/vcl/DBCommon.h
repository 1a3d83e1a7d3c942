// The data-set framework's shared vocabulary: field types, data-set states,
// data events, record-fetch modes and results, bookmark flags and the
// database error.
#pragma once

#include "Components.h"
#include "Format.h"
#include "Variants.h"

#include <cstdint>
#include <functional>

class TDataSet;
class TField;

// Raised by the framework and by data sets for every failure of their own.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// "Name: Message" when the component has a name, else Message alone.
[[noreturn]] void DatabaseError(const WideString& Message, TComponent* Component = nullptr);
[[noreturn]] void DatabaseErrorFmt(const WideString& Message, std::initializer_list<TVarRec> Args,
                                   TComponent* Component = nullptr);

// The value a field holds; see DBFields.h for the buffer type of each.
enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFixedChar,
    ftWideString,
    ftLargeint,
};

// "String", "Integer", ...: the type's name in messages.
WideString FieldTypeName(TFieldType Type);

enum TFieldKind { fkData, fkCalculated, fkLookup };

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
const TTypeInfo& TypeInfoAlignment();

enum TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields, // calculated and lookup fields are being computed
    dsFilter,     // a record is being offered to the filter
    dsOldValue,   // fields read their value from before the edit
    dsOpening,
};

inline bool IsEditMode(TDataSetState State)
{
    return State == dsEdit || State == dsInsert || State == dsSetKey;
}

// What a data set tells its data sources and they their links. Info carries
// the field (deFieldChange, deFocusControl), the scroll distance
// (deDataSetScroll) or whether the data set is active (deDisabledStateChange).
enum TDataEvent {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
    deFocusControl,
    deFieldListChange,
    deDisabledStateChange,
};

enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };
enum TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };
enum TDataAction { daFail, daAbort, daRetry };

using TResyncMode = unsigned;
inline constexpr TResyncMode rmExact = 1;  // the current record must still exist
inline constexpr TResyncMode rmCenter = 2; // centre the buffers on the current record

using TLocateOptions = unsigned;
inline constexpr TLocateOptions loCaseInsensitive = 1;
inline constexpr TLocateOptions loPartialKey = 2;

using TFilterOptions = unsigned;
inline constexpr TFilterOptions foCaseInsensitive = 1;
inline constexpr TFilterOptions foNoPartialCompare = 2;

// A record buffer: memory a data set allocates and lays out itself.
using TRecordBuffer = Byte*;
// A bookmark: the data set's own bytes naming one record; empty for none.
using TBookmark = AnsiString;

using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TDataSetErrorEvent = std::function<void(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action)>;
using TFilterRecordEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;
using TFieldNotifyEvent = std::function<void(TField* Sender)>;
using TFieldGetTextEvent = std::function<void(TField* Sender, WideString& Text, bool DisplayText)>;
using TFieldSetTextEvent = std::function<void(TField* Sender, const WideString& Text)>;
