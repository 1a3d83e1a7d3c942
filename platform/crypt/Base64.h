// Base64 of byte strings (RFC 4648 alphabet, "=" padding).
//
// Encoding writes lines of 64 characters, each ended by CR LF, as the
// platform's certificate tools do. Decoding skips white space anywhere and
// refuses any other character outside the alphabet, misplaced padding and a
// length that is not a whole number of groups, with ECryptError.
#pragma once

#include "Certificates.h"

WideString Base64EncodeBytes(const TCryptBytes& Bytes);
TCryptBytes Base64DecodeText(WideStringView Text);
