orv_fuzz_target(fuzz_utf_codecs ${CMAKE_CURRENT_SOURCE_DIR}/utf_codecs.cpp OrvUnicodeVcl)
