// Rich edits that find web, mail and phone links in their text by
// themselves: the link under the mouse pointer becomes the control's hint,
// and a click on it opens it (or goes to OnLinkClick).
//
// Invariants:
//  - While a link hint shows, the control's own hint is kept aside and
//    comes back once the pointer has been off every link for more than
//    100 ms.
//  - Only http, https and mailto links are opened, and phone numbers are
//    dialled; links of other schemes are shown but never opened.
#pragma once

#include "OrvDbCtrls.h"
#include "OrvRichEdit.h"

#include <cstdint>
#include <functional>

using TStringEvent = std::function<void(TObject* Sender, const WideString& Text)>;

// The link that covers text position Position of Text: a run without blanks
// that begins with a scheme (http:, https:, ftp:, mailto:, tel:, file:,
// news:) or "www.", without the punctuation that ends a sentence. False
// when there is none; Start and End then stay.
bool FindLinkAt(const WideString& Text, int Position, int& Start, int& End);

// Opens Link as the desktop does when it is an http, https or mailto
// address ("www." means http; asked first while internet use is off), dials it when it is a tel: address; any other
// is left alone. False when it was not opened.
bool OpenLinkText(const WideString& Link);

template <class TBase>
class TOrvRichEditQVImpl : public TBase {
public:
    using TBase::TBase;

    bool AutoUrlDetect() const { return FAutoUrlDetect; }
    void SetAutoUrlDetect(bool Value);
    bool ShowLinkHint() const { return FShowLinkHint; }
    void SetShowLinkHint(bool Value);
    TStringEvent OnLinkClick;

    // The link at the point of the client area; empty when none.
    WideString LinkAtPoint(int X, int Y);

protected:
    virtual void DoLinkClick(const WideString& Link);
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void CMMouseLeave(TMessage& Message) override;

private:
    void SetLinkHint(const WideString& Link);
    void RemoveStaleLinkHint();

    bool FAutoUrlDetect = true;
    bool FShowLinkHint = true;
    bool FOwnHintSaved = false;
    WideString FSavedHint;
    std::uint64_t FLastLinkTick = 0;
};

class TOrvCustomRichEditQV : public TOrvRichEditQVImpl<TOrvCustomRichEdit> {
public:
    using TOrvRichEditQVImpl::TOrvRichEditQVImpl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

class TOrvDBRichEditQV : public TOrvRichEditQVImpl<TOrvDBRichEdit> {
public:
    using TOrvRichEditQVImpl::TOrvRichEditQVImpl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};
