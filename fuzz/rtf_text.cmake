orv_fuzz_target(fuzz_rtf_text ${CMAKE_CURRENT_SOURCE_DIR}/rtf_text.cpp vcl)
