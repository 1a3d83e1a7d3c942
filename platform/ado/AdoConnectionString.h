// Connection strings: "Name=Value" pairs separated by ";". A value that holds
// ";", "=", a quote or blanks at its ends is enclosed in double quotes (or
// single quotes when it holds a double quote), its quote doubled inside, so a
// file name or password can never add a setting of its own.
#pragma once

#include "SysTypes.h"

#include <vector>

struct TConnectionStringItem {
    WideString Name;
    WideString Value;
};

std::vector<TConnectionStringItem> ParseConnectionString(WideStringView Text);
// The value of the named item (without regard to case), empty when absent.
WideString ConnectionStringValue(WideStringView Text, WideStringView Name);
// The value as it must be written after "Name=".
WideString QuoteConnectionStringValue(WideStringView Value);

// What the Jet provider takes from its connection string.
struct TJetConnectionSettings {
    WideString Provider;
    WideString DataSource;
    WideString Password;
    bool Exclusive = false;
};

// Raises EOleException "Provider cannot be found. It may not be properly
// installed." for a provider other than the Jet (or its successor) OLE DB
// provider.
TJetConnectionSettings ParseJetConnectionString(WideStringView Text);
