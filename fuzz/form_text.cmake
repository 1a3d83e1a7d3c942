orv_fuzz_target(fuzz_form_text ${CMAKE_CURRENT_SOURCE_DIR}/form_text.cpp vcl)
