orv_fuzz_target(fuzz_command_line ${CMAKE_CURRENT_SOURCE_DIR}/command_line.cpp OrvUnicodeVcl)
