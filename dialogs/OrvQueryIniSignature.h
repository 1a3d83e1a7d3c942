// The organisation's settings file as delivered: plain text, or an .orvcrypt
// container that the signing program unpacks after checking its signature
// (asking the user when the signer is not trusted).
#pragma once

#include "SysTypes.h"

class TOrvStrings;
class TStream;

// The part of a URL after its last "\" or "/".
WideString GetUrlFileName(const WideString& Url);
// The settings file's name as stored beside the container: the URL's last
// path part without its query or fragment, without ".." and without the
// characters a file name may not hold.
WideString SafeSettingsFileName(const WideString& Url);
// Lines := the settings text of Stream (from its start, byte-order mark
// detected). A container (".orvcrypt", any letter case) is opened through a
// signing-program process of its own in a private temporary folder, removed
// afterwards; a refused signature or question raises the program's error.
void TestQueryIniSignature(const WideString& Url, const WideString& OrganizationName, TStream* Stream,
                           TOrvStrings* Lines);
