orv_fuzz_target(fuzz_locale_text ${CMAKE_CURRENT_SOURCE_DIR}/locale_text.cpp win)
