/*
 * Gives a rich edit whose font is checked once its properties are loaded and replaced when the
 * screen lacks it, together with the class's information and registration.
 */
#include "DBLinkRichEdit.h"

#include "ClassRegistry.h"
#include "Forms.h"

#include <algorithm>

namespace {
constexpr WideStringView FallbackFontName = u"MS Sans Serif";
} // namespace

const TClassInfo& TDBFixedFontRichEdit::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TDBFixedFontRichEdit>(u"TDBFixedFontRichEdit", &TOrvDBRichEditQV::StaticClassInfo()).Build();
    return Info;
}

void RegisterDBFixedFontRichEditClass()
{
    static const bool Registered = (RegisterClasses({&TDBFixedFontRichEdit::StaticClassInfo()}), true);
    (void)Registered;
}

void TDBFixedFontRichEdit::Loaded()
{
    // The inherited step runs first, so the font examined is the loaded one.
    TOrvDBRichEditQV::Loaded();
    const std::vector<WideString>& Fonts = Screen()->Fonts();
    if (std::find(Fonts.begin(), Fonts.end(), Font()->Name()) == Fonts.end())
        Font()->SetName(WideString(FallbackFontName));
}
