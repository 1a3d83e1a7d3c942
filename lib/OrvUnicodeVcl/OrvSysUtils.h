// The suite's exception classes and the UTF-16 forms of the everyday string,
// file-name, file, date, currency and locale routines.
#pragma once

#include "SysUtils.h"

// A refusal meant for the user; its message is complete in itself.
class EOrvUserError : public Exception {
public:
    using Exception::Exception;
};

// An expected failure with an explanatory message.
class EOrvGeneralError : public Exception {
public:
    using Exception::Exception;
};

// A broken invariant; its messages mostly begin "Internal Error: ".
class EOrvInternalError : public Exception {
public:
    using Exception::Exception;
};
