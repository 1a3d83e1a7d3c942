# orv_precompile_headers(<target> [TESTS] [CLASS_LIBRARY] [TOOLKIT])
#
# Most of a build's time goes into parsing the same headers again for every
# source: the standard library everywhere, the test framework in every test,
# the class library's core in everything above it. CLASS_LIBRARY adds the
# class library's core headers (only for targets that can include them);
# TESTS adds the test framework; TOOLKIT marks a target compiled against the
# toolkit's own headers and definitions.
#
# A precompiled header is large (over 100 MB) and costs as much as several
# sources to make, so targets of one kind share one: the first target of a
# kind makes it and the others reuse it. A kind is the header set together
# with what the compiler checks when it takes a precompiled header: the
# position-independent code setting (known only once the target's folder has
# been read, hence the deferred call) and the toolkit's definitions. The
# definitions the targets add for themselves (paths of programs and folders)
# never appear in these headers, which compilers accept.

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
  cmake_parse_arguments(ARG "TESTS;CLASS_LIBRARY;TOOLKIT" "" "" ${ARGN})
  set(kind standard)
  if(ARG_TESTS)
    string(APPEND kind _tests)
  endif()
  if(ARG_CLASS_LIBRARY)
    string(APPEND kind _class_library)
  endif()
  if(ARG_TOOLKIT)
    string(APPEND kind _toolkit)
  endif()
  set_property(GLOBAL APPEND PROPERTY ORV_PCH_TARGETS ${target})
  set_property(TARGET ${target} PROPERTY ORV_PCH_KIND ${kind})
  get_property(planned GLOBAL PROPERTY ORV_PCH_PLANNED)
  if(NOT planned)
    set_property(GLOBAL PROPERTY ORV_PCH_PLANNED TRUE)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _orv_share_precompiled_headers)
  endif()
endfunction()

# Once every folder has been read: per kind, the first target that adds no
# definitions of its own makes the header (a header made with a definition
# would carry it into the others), and the rest reuse it.
function(_orv_share_precompiled_headers)
  get_property(targets GLOBAL PROPERTY ORV_PCH_TARGETS)
  set(kinds "")
  foreach(target ${targets})
    get_target_property(kind ${target} ORV_PCH_KIND)
    get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
    if(pic)
      string(APPEND kind _pic)
    endif()
    set_property(TARGET ${target} PROPERTY ORV_PCH_KIND ${kind})
    list(APPEND kinds ${kind})
    # The test programs on the toolkit take different parts of it, each
    # with definitions of its own: each makes its own header.
    get_target_property(definitions ${target} COMPILE_DEFINITIONS)
    if(kind MATCHES "_tests.*_toolkit")
      set(definitions own)
    endif()
    if(NOT definitions AND NOT DEFINED maker_${kind})
      set(maker_${kind} ${target})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES kinds)
  foreach(kind ${kinds})
    if(NOT DEFINED maker_${kind})
      # Every target of the kind has definitions of its own: each makes its own.
      set(maker_${kind} "")
    endif()
  endforeach()
  foreach(target ${targets})
    get_target_property(kind ${target} ORV_PCH_KIND)
    if(maker_${kind} AND NOT target STREQUAL maker_${kind})
      target_precompile_headers(${target} REUSE_FROM ${maker_${kind}})
    else()
      set(headers ${ORV_PCH_STANDARD})
      if(kind MATCHES "_tests")
        list(APPEND headers ${ORV_PCH_TESTS})
      endif()
      if(kind MATCHES "_class_library")
        list(APPEND headers ${ORV_PCH_CLASS_LIBRARY})
      endif()
      target_precompile_headers(${target} PRIVATE ${headers})
    endif()
  endforeach()
endfunction()
