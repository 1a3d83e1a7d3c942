// The class library's exception classes for streams, filers, resources and
// lists, and the list error messages that every list of the suite shares.
#pragma once

#include "SysUtils.h"

class EStreamError : public Exception {
public:
    using Exception::Exception;
};

// "Cannot create file %s"
class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// "Cannot open file %s"
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// Errors of reading or writing a stream's contents (and of form streams).
class EFilerError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// "Stream read error" when a stream gives fewer bytes than asked for.
class EReadError : public EFilerError {
public:
    using EFilerError::EFilerError;
};

// "Stream write error" when a stream takes fewer bytes than given.
class EWriteError : public EFilerError {
public:
    using EFilerError::EFilerError;
};

// "Resource %s not found"
class EResNotFound : public Exception {
public:
    using Exception::Exception;
};

class EListError : public Exception {
public:
    using Exception::Exception;
};

class EStringListError : public Exception {
public:
    using Exception::Exception;
};

// The string lists' messages; "%d" stands for the offending index.
inline constexpr WideStringView SListIndexError = u"List index out of bounds (%d)";
inline constexpr WideStringView SSortedListError = u"Operation not allowed on sorted list";
inline constexpr WideStringView SDuplicateString = u"String list does not allow duplicates";

// Raises EStringListError with Message, its "%d" replaced by Data.
[[noreturn]] void RaiseStringListError(WideStringView Message, int Data);
