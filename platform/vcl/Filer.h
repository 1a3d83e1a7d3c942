// The binary form stream ("TPF0"): its value types, component flags and the
// filer base that readers and writers share.
//
// A form stream is the signature "TPF0" and one component. A component is an
// optional prefix byte 0xF0 | flags (followed by an integer value when the
// flags hold ffChildPos), its class name and its name as short strings (a
// length byte and bytes), its properties (each a short-string name and a
// value) ended by vaNull, then its child components ended by vaNull.
// Integers are little-endian; wide strings are UTF-16LE; an extended value is
// the 10-byte x87 format.
#pragma once

#include "Components.h"
#include "Streams.h"

#include <functional>

class TReader;
class TWriter;

enum TValueType : Byte {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6, // up to 255 bytes
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16, // ten-thousandths in 64 bits
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
    vaDouble = 21,
};

inline constexpr Byte ffInherited = 0x01; // the component comes from the ancestor form
inline constexpr Byte ffChildPos = 0x02;  // its position among its parent's children follows
inline constexpr Byte ffInline = 0x04;    // a frame placed inline

inline constexpr char FilerSignature[4] = {'T', 'P', 'F', '0'};

// A class name's length byte comes where a prefix byte may stand, so a class
// name is shorter than the prefix marks (0xF0).
inline constexpr std::size_t MaxClassNameLength = 0xEF;

// How deep lists and components may nest in a stream or a form text; deeper
// input is refused rather than allowed to exhaust the stack.
inline constexpr int MaxFilerNesting = 200;

using TReaderProc = std::function<void(TReader* Reader)>;
using TWriterProc = std::function<void(TWriter* Writer)>;
using TStreamProc = std::function<void(TStream* Stream)>;

class TFiler : public TObject {
public:
    explicit TFiler(TStream* Stream) : FStream(Stream) {}

    // A property that is not published: a reader calls ReadData when the
    // stream holds it; a writer calls WriteData when HasData.
    virtual void DefineProperty(const WideString& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                                bool HasData) = 0;
    // The same for a value of raw bytes.
    virtual void DefineBinaryProperty(const WideString& Name, const TStreamProc& ReadData,
                                      const TStreamProc& WriteData, bool HasData) = 0;

    // The component the stream is about (a form), the root whose components
    // names are resolved against (an inline frame while its part is read or
    // written), and the object being written's counterpart in the ancestor.
    TComponent* Root() const { return FRoot; }
    TComponent* LookupRoot() const { return FLookupRoot; }
    TPersistent* Ancestor() const { return FAncestor; }

protected:
    static void DefinePropertiesOf(TPersistent* Instance, TFiler* Filer) { Instance->DefineProperties(Filer); }

    TStream* FStream;
    TComponent* FRoot = nullptr;
    TComponent* FLookupRoot = nullptr;
    TPersistent* FAncestor = nullptr;
};

// True when every character is below U+0080: such a text is stored as a byte
// string, any other as a wide string.
bool IsPlainAscii(WideStringView Text);
