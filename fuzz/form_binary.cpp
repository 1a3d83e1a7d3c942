// Binary form streams from outside (form resources of a translation module):
// reading one into components and converting it to text must fail cleanly,
// and a text it converts to must convert back to a stream with the same text.
#include "FuzzInput.h"
#include "ClassRegistry.h"
#include "Collections.h"
#include "FormText.h"
#include "Reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {
// A small tree to read into: a component with a property of each kind.
class TFuzzItem : public TCollectionItem {
public:
    explicit TFuzzItem(TCollection* Collection) : TCollectionItem(Collection) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo Info = TClassInfoBuilder<TFuzzItem>(u"TFuzzItem", &TCollectionItem::StaticClassInfo())
            .Property(u"Text", TypeInfoWideString(), &TFuzzItem::Text, &TFuzzItem::Text)
            .Build();
        return Info;
    }
    WideString Text;
};

class TFuzzComponent : public TComponent {
public:
    // Items is given the class of its entries here, before any stream is read into it.
    explicit TFuzzComponent(TComponent* AOwner) : TComponent(AOwner), Items(TFuzzItem::StaticClassInfo()) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        // Kind is set up before Kinds because the set type is built from the enumeration.
        static const TTypeInfo Kind = EnumTypeInfo(u"TFuzzKind", {u"fkOne", u"fkTwo"});
        static const TTypeInfo Kinds = SetTypeInfo(u"TFuzzKinds", Kind);
        // Built once, on the first call. Items is registered without a setter: the component holds
        // the collection by value, so it can only be changed in place through the pointer the
        // getter returns.
        static const TClassInfo Info =
            TClassInfoBuilder<TFuzzComponent>(u"TFuzzComponent", &TComponent::StaticClassInfo())
                .Property(u"Caption", TypeInfoWideString(), &TFuzzComponent::Caption, &TFuzzComponent::Caption)
                .Property(u"Hint", TypeInfoAnsiString(), &TFuzzComponent::Hint, &TFuzzComponent::Hint)
                .Property(u"Count", TypeInfoInteger(), &TFuzzComponent::Count, &TFuzzComponent::Count)
                .Property(u"Kind", Kind, &TFuzzComponent::Kind, &TFuzzComponent::Kind)
                .Property(u"Kinds", Kinds, &TFuzzComponent::Kinds, &TFuzzComponent::Kinds)
                .Property(u"Letter", TypeInfoWideChar(), &TFuzzComponent::Letter, &TFuzzComponent::Letter)
                .Property(u"Ratio", TypeInfoDouble(), &TFuzzComponent::Ratio, &TFuzzComponent::Ratio)
                .Property(u"Big", TypeInfoInt64(), &TFuzzComponent::Big, &TFuzzComponent::Big)
                .Property(u"Items", ClassTypeInfo<TCollection>(), &TFuzzComponent::ItemsObject, nullptr)
                .Property(u"Link", ClassTypeInfo<TComponent>(), &TFuzzComponent::Link, &TFuzzComponent::Link)
                .Event(u"OnChange", &TFuzzComponent::OnChange)
                .Method(u"Changed", &TFuzzComponent::Changed)
                .Build();
        return Info;
    }
    // Passes on the owned components only when this component is itself the Root asked about; for
    // another Root it reports none.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override
    {
        if (Root == this)
            for (int I = 0; I < ComponentCount(); ++I)
                Proc(Components(I));
    }
    // The getter is const, but its caller needs a collection it can fill, hence the cast.
    TCollection* ItemsObject() const { return const_cast<TCollection*>(&Items); }
    // Empty on purpose: it gives an event value in the stream a published method name to refer to.
    void Changed(TObject*) {}

    WideString Caption;
    AnsiString Hint;
    Integer Count = 0;
    int Kind = 0;
    unsigned Kinds = 0;
    WideChar Letter = 0;
    double Ratio = 0;
    Int64 Big = 0;
    TCollection Items;
    // Refers to another component without owning it.
    TComponent* Link = nullptr;
    std::function<void(TObject*)> OnChange;
};

// Runs one converter from memory to memory and returns all it wrote. Exceptions from the converter
// pass through, so each caller decides which of them count as a refusal.
std::string Convert(const std::string& Input, void (*Converter)(TStream*, TStream*))
{
    TMemoryStream Source;
    Source.WriteBuffer(Input.data(), static_cast<int>(Input.size()));
    // Writing left the position at the end; without this the converter would find nothing to read.
    Source.SetPosition(0);
    TMemoryStream Output;
    Converter(&Source, &Output);
    return std::string(reinterpret_cast<const char*>(Output.Memory()), static_cast<std::size_t>(Output.Size()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    // The comma expression makes a static initialiser of the registration, so it runs once per
    // process although the fuzzer calls this function for each input.
    static const bool Registered = (RegisterClass(TFuzzComponent::StaticClassInfo()), true);
    (void)Registered;
    const std::string Input(reinterpret_cast<const char*>(Data), Size);

    // A refusal here does not end the run, since the text conversion below is tested on the same
    // bytes independently. A root that was read is freed at once.
    try {
        TMemoryStream Stream;
        LoadFuzzInput(Stream, Data, Size);
        TReader Reader(&Stream);
        std::unique_ptr<TComponent> Root(Reader.ReadRootComponent(nullptr));
    } catch (const Exception&) {
    }

    std::string Text;
    try {
        // Only EReadError counts as a clean refusal of the bytes; an exception of an unrelated
        // type escapes and libFuzzer reports it as a crash.
        Text = Convert(Input, ObjectBinaryToText);
    } catch (const EReadError&) {
        return 0;
    }
    std::string Again;
    try {
        Again = Convert(Text, ObjectTextToBinary);
    } catch (const Exception&) {
        return 0; // names or identifiers the text syntax cannot spell
    }
    // The texts are compared, not the binaries, so Input and Again may encode the same content
    // differently. This conversion stands outside any try block: a stream made from our own text
    // must be readable.
    if (Convert(Again, ObjectBinaryToText) != Text)
        std::abort();
    return 0;
}
