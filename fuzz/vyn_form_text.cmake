orv_fuzz_target(fuzz_vyn_form_text ${CMAKE_CURRENT_SOURCE_DIR}/vyn_form_text.cpp OrvVyn)
