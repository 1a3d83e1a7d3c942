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

set(ORV_PCH_CLASS_LIBRARY
  ${PROJECT_SOURCE_DIR}/platform/rtl/SysUtils.h
  ${PROJECT_SOURCE_DIR}/platform/vcl/Components.h
  ${PROJECT_SOURCE_DIR}/platform/vcl/Controls.h
  ${PROJECT_SOURCE_DIR}/platform/vcl/Forms.h
  ${PROJECT_SOURCE_DIR}/platform/vcl/StdCtrls.h
  ${PROJECT_SOURCE_DIR}/platform/vcl/Menus.h
  ${PROJECT_SOURCE_DIR}/platform/vcl/ActnList.h
  ${PROJECT_SOURCE_DIR}/platform/vcl/DBDataSet.h
  ${PROJECT_SOURCE_DIR}/platform/vcl/DBFields.h)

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
