orv_fuzz_target(fuzz_format_strings ${CMAKE_CURRENT_SOURCE_DIR}/format_strings.cpp OrvUnicodeVcl)
