# orv_form_resources(<target> <form files...>)
#
# Compiles each form text (".form", the text form syntax) into its binary form
# stream at build time, with the host tool orv_formc, and embeds it in the
# target's resource container (orv_embed_resources) as RT_RCDATA named after
# the form's class: "T" and the form's name, which is the class named in the
# form's first line. A relative path is taken from the current source folder.
#
# Defined while platform/vcl is configured; it uses no variable of that
# folder, so every later folder can call it.

function(orv_form_resources target)
  set(groups "")
  foreach(form ${ARGN})
    get_filename_component(path "${form}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT EXISTS "${path}")
      message(FATAL_ERROR "orv_form_resources(${target}): ${path} does not exist")
    endif()
    # The class is read from the header line; renaming it must reconfigure.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
    file(STRINGS "${path}" header LIMIT_COUNT 1 REGEX "[^ \t\r]")
    if(NOT header MATCHES "^[ \t]*([Oo][Bb][Jj][Ee][Cc][Tt]|[Ii][Nn][Hh][Ee][Rr][Ii][Tt][Ee][Dd]|[Ii][Nn][Ll][Ii][Nn][Ee])[ \t]+([A-Za-z_][A-Za-z_0-9]*[ \t]*:[ \t]*)?([A-Za-z_][A-Za-z_0-9]*)")
      message(FATAL_ERROR "orv_form_resources(${target}): ${path} does not start with 'object Name: TClass'")
    endif()
    set(class "${CMAKE_MATCH_3}")
    get_filename_component(stem "${path}" NAME_WE)
    set(binary "${CMAKE_CURRENT_BINARY_DIR}/${target}_forms/${stem}.bin")
    add_custom_command(
      OUTPUT "${binary}"
      COMMAND orv_formc "${path}" "${binary}"
      DEPENDS "${path}" orv_formc
      COMMENT "Compiling the form ${stem}"
      VERBATIM)
    # orv_embed_resources wants its files at configure time: a first, empty
    # stand-in dated 1970 is older than any form, so the build replaces it
    # before anything embeds it.
    if(NOT EXISTS "${binary}")
      file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/${target}_forms")
      file(WRITE "${binary}" "")
      execute_process(COMMAND touch -d @0 "${binary}")
    endif()
    list(APPEND groups NAME "${class}" TYPE RT_RCDATA FILE "${binary}")
  endforeach()
  if(groups)
    orv_embed_resources(${target} ${groups})
  endif()
endfunction()
