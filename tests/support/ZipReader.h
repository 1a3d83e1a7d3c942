// Reads one member of a zip file (stored or deflated), so tests can look
// inside the .xlsx and .docx files the suite writes.
#pragma once

#include <string>

// The member's bytes; throws std::runtime_error when the file or the member
// cannot be read.
std::string ReadZipMember(const std::string& ZipFile, const std::string& Member);
