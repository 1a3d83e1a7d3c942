orv_fuzz_target(fuzz_download_amounts ${CMAKE_CURRENT_SOURCE_DIR}/download_amounts.cpp dialogs)
