// Hands a mail with attachments to the desktop's mail program through
// xdg-email, started directly (never through a shell).
//
// The recipient travels as a mailto: address (percent-encoded), so no part of
// the mail can pass for an option of the tool; attachments are absolute
// paths. The tool opens the mail program's compose window and ends; the
// user sends from there, so a mail is never sent unseen. A tool that does
// not end within a few seconds is left running (its end is collected in the
// background) and counts as handed over.
#pragma once

#include "SysTypes.h"

#include <vector>

struct TMailHandOff {
    WideString Subject;
    WideString Body;
    WideString RecipientAddress;
    std::vector<WideString> Attachments; // existing files
};

enum class TMailHandOffResult {
    HandedOver,
    NotAvailable,         // no mail tool, or no mail program behind it
    AttachmentNotFound,   // an attachment does not exist
    AttachmentUnreadable, // an attachment may not be read
    Failed,               // the tool reported another failure
};

TMailHandOffResult HandMailToDesktop(const TMailHandOff& Mail);
