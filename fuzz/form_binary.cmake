orv_fuzz_target(fuzz_form_binary ${CMAKE_CURRENT_SOURCE_DIR}/form_binary.cpp vcl)
