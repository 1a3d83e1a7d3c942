/*
 * Swaps the label's font colour and cursor for the hot ones when the pointer enters, puts the
 * saved pair back when it leaves, and opens the link after the inherited click handling. A leave
 * restores whatever the last enter saved, so the two must come in that order.
 */
#include "OrvHotLabel.h"

#include "ClassRegistry.h"
#include "OrvRichEditQV.h"

TOrvHotLabel::TOrvHotLabel(TComponent* AOwner) : TOrvLabel(AOwner)
{
}

const TClassInfo& TOrvHotLabel::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvHotLabel>(u"TOrvHotLabel", &TOrvLabel::StaticClassInfo())
            .Property(u"HotColor", TypeInfoColor(), &TOrvHotLabel::HotColor, &TOrvHotLabel::SetHotColor)
            .Default(clBlue)
            .Property(u"HotCursor", TypeInfoCursor(), &TOrvHotLabel::HotCursor, &TOrvHotLabel::SetHotCursor)
            .Default(crHandPoint)
            .Property(u"WebLink", TypeInfoWideString(), &TOrvHotLabel::WebLink, &TOrvHotLabel::SetWebLink)
            .Event(u"OnMouseEnter", &TOrvHotLabel::OnMouseEnter)
            .Event(u"OnMouseLeave", &TOrvHotLabel::OnMouseLeave)
            .Build();
    return Info;
}

void TOrvHotLabel::CMMouseEnter(TMessage& Message)
{
    // Saved at each entry, so a colour set at run time comes back on leave; one set during the
    // hover is overwritten then.
    FSavedColor = Font()->Color();
    FSavedCursor = Cursor();
    Font()->SetColor(FHotColor);
    SetCursor(FHotCursor);
    if (OnMouseEnter)
        OnMouseEnter(this);
    TOrvLabel::CMMouseEnter(Message);
}

void TOrvHotLabel::CMMouseLeave(TMessage& Message)
{
    Font()->SetColor(FSavedColor);
    SetCursor(FSavedCursor);
    if (OnMouseLeave)
        OnMouseLeave(this);
    TOrvLabel::CMMouseLeave(Message);
}

void TOrvHotLabel::Click()
{
    TOrvLabel::Click();
    if (!FWebLink.empty())
        OpenLinkText(FWebLink);
}
