orv_fuzz_target(fuzz_version_texts ${CMAKE_CURRENT_SOURCE_DIR}/version_texts.cpp dialogs)
