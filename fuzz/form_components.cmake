orv_fuzz_target(fuzz_form_components ${CMAKE_CURRENT_SOURCE_DIR}/form_components.cpp OrvUnicodeVcl vclqt)
