// The program files put in place by the setup: each is written whole beside
// its target and then renamed over it, so that a program started meanwhile,
// or a setup stopped on the way, never finds half a file; several files are
// copied side by side.
#pragma once

#include "SysTypes.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

// Copies From to To (whose folder must exist) with From's mode and times.
void CopyFileIntoPlace(const WideString& From, const WideString& To);

// Copies each pair as CopyFileIntoPlace, all at once; InPlace, when given,
// is called with a copy's index once its file is in place, on the thread
// that copied it, and must not raise. Returns, for each copy in order, its
// failure, or null when the file is in place; every copy has ended by then.
std::vector<std::exception_ptr> CopyFilesIntoPlace(const std::vector<std::pair<WideString, WideString>>& Copies,
                                                   const std::function<void(std::size_t Index)>& InPlace = {});
