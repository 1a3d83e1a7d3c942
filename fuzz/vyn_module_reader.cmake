orv_fuzz_target(fuzz_vyn_module_reader ${CMAKE_CURRENT_SOURCE_DIR}/vyn_module_reader.cpp win)
