// A label that lights up while the mouse pointer is over it and opens its
// web link when clicked (about boxes and welcome screens).
#pragma once

#include "OrvStdCtrls.h"

class TOrvHotLabel : public TOrvLabel {
public:
    explicit TOrvHotLabel(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TColor HotColor() const { return FHotColor; }
    void SetHotColor(TColor Value) { FHotColor = Value; }
    TCursor HotCursor() const { return FHotCursor; }
    void SetHotCursor(TCursor Value) { FHotCursor = Value; }
    // Opened with the desktop's browser or mail program (http, https and
    // mailto only); empty: a click only fires OnClick.
    WideString WebLink() const { return FWebLink; }
    void SetWebLink(const WideString& Value) { FWebLink = Value; }

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    void Click() override;

protected:
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;

private:
    TColor FHotColor = clBlue;
    TCursor FHotCursor = crHandPoint;
    WideString FWebLink;
    TColor FSavedColor = clBlack;
    TCursor FSavedCursor = crDefault;
};
