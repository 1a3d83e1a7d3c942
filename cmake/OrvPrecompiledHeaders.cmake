# orv_precompile_headers(<target> [TESTS] [CLASS_LIBRARY])
#
# Most of a build's time goes into parsing the same headers again for every
# source: the standard library everywhere, the test framework in every test,
# the class library's core in everything above it. Each library and test
# executable gets one precompiled header of those, made for that target with
# its own flags, so that it is valid under every compiler and sanitizer
# setting the target is built with. CLASS_LIBRARY adds the class library's
# core headers (only for targets that can include them); TESTS adds the test
# framework.

set(ORV_PCH_STANDARD
  <algorithm> <array> <cstdint> <cstring> <functional> <map> <memory>
  <optional> <set> <stdexcept> <string> <string_view> <unordered_map>
  <utility> <variant> <vector>)

# Named as they are included, not by path, so that the precompiled header's
# text is the same in every checkout and the compiler cache serves them all.
set(ORV_PCH_CLASS_LIBRARY
  [["SysUtils.h"]] [["Components.h"]] [["Controls.h"]] [["Forms.h"]]
  [["StdCtrls.h"]] [["Menus.h"]] [["ActnList.h"]] [["DBDataSet.h"]]
  [["DBFields.h"]])

set(ORV_PCH_TESTS <gtest/gtest.h> <gmock/gmock.h>)

function(orv_precompile_headers target)
  cmake_parse_arguments(ARG "TESTS;CLASS_LIBRARY" "" "" ${ARGN})
  set(headers ${ORV_PCH_STANDARD})
  if(ARG_TESTS)
    list(APPEND headers ${ORV_PCH_TESTS})
  endif()
  if(ARG_CLASS_LIBRARY)
    list(APPEND headers ${ORV_PCH_CLASS_LIBRARY})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
