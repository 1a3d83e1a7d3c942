// The contact's internet fields: the three e-mail addresses, then the home
// pages and the network and meeting fields that are filled in. Mail and web
// addresses open; an e-mail that is not operational is struck through and
// opens the internet dialog, as do the edit button and a double click.
#pragma once

#include "OrvKivContactDisplay.h"

class TOrvInternetEdit : public TOrvKivContactDisplay {
public:
    using TOrvKivContactDisplay::TOrvKivContactDisplay;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void InternalUpdateInfo() override;
    void DoEditBtnClick() override;
};
