// The Unicode glyph buttons: the speed button and the bitmap button with
// wide captions, and IOrvGlyphButton, through which the layer reaches the
// glyph of either.
#pragma once

#include "Buttons.h"
#include "OrvStdCtrls.h"

class IOrvGlyphButton {
public:
    static constexpr const char16_t* IID = u"{15D7E501-1E33-4293-8B45-716FB3B14504}";
    virtual ~IOrvGlyphButton() = default;
    virtual TButtonGlyph* GetButtonGlyph() = 0;
    virtual void UpdateInternalGlyphList() = 0;
};

// The glyph of Control; raises EOrvInternalError "Internal Error: Control
// does not support IOrvGlyphButton." for a control without glyphs.
TButtonGlyph* GetButtonGlyph(TControl* Control);

class TOrvSpeedButton : public TOrvWideTextControl<TSpeedButton>, public IOrvGlyphButton {
public:
    using TOrvWideTextControl::TOrvWideTextControl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TButtonGlyph* GetButtonGlyph() override { return &ButtonGlyph(); }
    void UpdateInternalGlyphList() override { ButtonGlyph().UpdateInternalGlyphList(); }

protected:
    void Paint() override;
    // Its accelerator clicks it when it is enabled and showing.
    void Dispatch(TMessage& Message) override;
};

class TOrvBitBtn : public TOrvWideTextControl<TBitBtn>, public IOrvGlyphButton {
public:
    using TOrvWideTextControl::TOrvWideTextControl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TButtonGlyph* GetButtonGlyph() override { return &ButtonGlyph(); }
    void UpdateInternalGlyphList() override { ButtonGlyph().UpdateInternalGlyphList(); }

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    WideString DrawnCaption() override { return OrvControl_GetText(this); }
    void Dispatch(TMessage& Message) override;
};

void RegisterOrvButtonClasses();
