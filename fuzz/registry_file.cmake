orv_fuzz_target(fuzz_registry_file ${CMAKE_CURRENT_SOURCE_DIR}/registry_file.cpp win)
