# orv_embed_resources(<target> NAME <name> TYPE <type> FILE <path> [NAME ... TYPE ... FILE ...]...)
#
# Compiles files into the program's resource container (HInstance): each
# NAME/TYPE/FILE group becomes one resource, registered when the program
# starts. NAME and TYPE are numbers or names (names are kept in upper case, as
# the resource functions compare them); TYPE may also be RT_BITMAP, RT_STRING,
# RT_RCDATA or RT_VERSION, with or without the RT_. A relative FILE is taken from the
# current source folder; a file made by the build itself (an output of a
# custom command in the same folder) need not exist yet. The file's bytes are
# copied into a generated source at build time, again whenever it changes.
#
# The generated registration is an object file of its own. A program links it
# directly; a library hands it to every program and test that links the
# library, as an object on their link line, so the linker never drops it the
# way it drops unreferenced members of a static library.

set(ORV_RESOURCES_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/OrvResourcesGenerate.cmake)

function(_orv_resource_id value out)
  string(TOUPPER "${value}" upper)
  if(upper MATCHES "^(RT_)?BITMAP$")
    set(value 2)
  elseif(upper MATCHES "^(RT_)?STRING$")
    set(value 6)
  elseif(upper MATCHES "^(RT_)?RCDATA$")
    set(value 10)
  elseif(upper MATCHES "^(RT_)?VERSION$")
    set(value 16)
  elseif(value MATCHES "^[0-9]+$")
    if(value GREATER 65535)
      message(FATAL_ERROR "orv_embed_resources: resource number ${value} is above 65535")
    endif()
  else()
    set(value "${upper}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(orv_embed_resources target)
  set(entries "")
  set(files "")
  set(args ${ARGN})
  unset(group_NAME)
  unset(group_TYPE)
  unset(group_FILE)
  while(args)
    list(LENGTH args remaining)
    if(remaining LESS 2)
      message(FATAL_ERROR "orv_embed_resources(${target}): '${args}' has no value")
    endif()
    list(POP_FRONT args key value)
    if(NOT key MATCHES "^(NAME|TYPE|FILE)$")
      message(FATAL_ERROR "orv_embed_resources(${target}): unknown keyword '${key}'")
    endif()
    if(DEFINED group_${key})
      message(FATAL_ERROR "orv_embed_resources(${target}): ${key} given twice for one resource")
    endif()
    set(group_${key} "${value}")
    if(DEFINED group_NAME AND DEFINED group_TYPE AND DEFINED group_FILE)
      _orv_resource_id("${group_TYPE}" type)
      _orv_resource_id("${group_NAME}" name)
      get_filename_component(path "${group_FILE}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      get_source_file_property(generated "${path}" GENERATED)
      if(NOT EXISTS "${path}" AND NOT generated)
        message(FATAL_ERROR "orv_embed_resources(${target}): ${path} does not exist")
      endif()
      list(APPEND entries "${type}|${name}|${path}")
      list(APPEND files "${path}")
      unset(group_NAME)
      unset(group_TYPE)
      unset(group_FILE)
    endif()
  endwhile()
  if(DEFINED group_NAME OR DEFINED group_TYPE OR DEFINED group_FILE OR NOT entries)
    message(FATAL_ERROR "orv_embed_resources(${target}): every resource needs NAME, TYPE and FILE")
  endif()

  # Each call makes its own set, so a target may call more than once.
  get_property(sets TARGET ${target} PROPERTY ORV_RESOURCE_SETS)
  if(NOT sets)
    set(sets 0)
  endif()
  math(EXPR sets "${sets} + 1")
  set_property(TARGET ${target} PROPERTY ORV_RESOURCE_SETS ${sets})
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources${sets})

  # The list is rewritten only when it changes, so an unchanged configuration
  # regenerates nothing.
  string(REPLACE ";" "\n" lines "${entries}")
  file(WRITE ${base}.list.new "${lines}\n")
  configure_file(${base}.list.new ${base}.list COPYONLY)
  add_custom_command(
    OUTPUT ${base}.cpp
    COMMAND ${CMAKE_COMMAND} -DLIST=${base}.list -DOUTPUT=${base}.cpp -DTARGET=${target}
            -P ${ORV_RESOURCES_GENERATOR}
    DEPENDS ${base}.list ${files} ${ORV_RESOURCES_GENERATOR}
    COMMENT "Embedding the resources of ${target}"
    VERBATIM)

  set(objects ${target}_resources${sets})
  add_library(${objects} OBJECT ${base}.cpp)
  target_link_libraries(${objects} PRIVATE win)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_libraries(${target} PRIVATE ${objects})
  else()
    target_link_libraries(${target} INTERFACE $<TARGET_OBJECTS:${objects}>)
    add_dependencies(${target} ${objects})
  endif()
endfunction()

# orv_resource_strings(<target> <sources...>)
#
# Registers the resource strings that the sources declare with
# ORV_RESOURCESTRING in the string tables of every program that links the
# target, and adds their names to the program's resource-string name table
# (the section ORV.DRC), so they are translatable. Each library gets its own
# range of 1024 identifiers, in configuration order, so the identifiers of a
# program's libraries never collide. orv_library calls this for the suite's
# libraries; the generated object is linked like the embedded resources.
function(orv_resource_strings target)
  get_property(count GLOBAL PROPERTY ORV_RESOURCE_STRING_SETS)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_property(GLOBAL PROPERTY ORV_RESOURCE_STRING_SETS ${count})
  math(EXPR first "${count} * 1024")
  if(first GREATER 64512)
    message(FATAL_ERROR "orv_resource_strings(${target}): no identifiers left for another library")
  endif()
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_strings.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND orv_rsc strings ${output} ${target} ${first} ${ARGN}
    DEPENDS ${ARGN} orv_rsc
    COMMENT "Collecting the resource strings of ${target}"
    VERBATIM)
  add_library(${target}_strings OBJECT ${output})
  target_link_libraries(${target}_strings PRIVATE win)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_libraries(${target} PRIVATE ${target}_strings)
  else()
    target_link_libraries(${target} INTERFACE $<TARGET_OBJECTS:${target}_strings>)
    add_dependencies(${target} ${target}_strings)
  endif()
endfunction()

# orv_translatable_program(<target>)
#
# Gives a program the build identifier ORV_VYN_GUID: a resource whose bytes
# live in the section ORV_VYN_GUID, where orv_rsc writes a new GUID after
# every link, so a translation module can tell which build it was made for
# and other programs can read the identifier from the file.
function(orv_translatable_program target)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_build_id.cpp)
  file(WRITE ${output}.new
"// Generated by orv_translatable_program for ${target}; do not edit.
#include \"Resources.h\"

namespace {

// The placeholder that means \"no identifier\"; orv_rsc stamps the real one.
[[gnu::used, gnu::retain, gnu::section(\"ORV_VYN_GUID\")]] const char16_t buildId[38] = {
    u'{', u'X', u'X', u'X', u'X', u'X', u'X', u'X', u'X', u'-', u'X', u'X', u'X', u'X', u'-', u'X', u'X', u'X', u'X',
    u'-', u'X', u'X', u'X', u'X', u'-', u'X', u'X', u'X', u'X', u'X', u'X', u'X', u'X', u'X', u'X', u'X', u'X', u'}'};

[[maybe_unused]] const bool registered = [] {
    RegisterResource(HInstance, RT_RCDATA, u\"ORV_VYN_GUID\",
                     std::span<const Byte>(reinterpret_cast<const Byte*>(buildId), sizeof buildId));
    return true;
}();

} // namespace
")
  configure_file(${output}.new ${output} COPYONLY)
  target_sources(${target} PRIVATE ${output})
  target_link_libraries(${target} PRIVATE win)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND orv_rsc stamp $<TARGET_FILE:${target}>
    COMMENT "Stamping the build identifier of ${target}"
    VERBATIM)
endfunction()
