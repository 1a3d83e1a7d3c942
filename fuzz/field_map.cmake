orv_fuzz_target(fuzz_field_map ${CMAKE_CURRENT_SOURCE_DIR}/field_map.cpp OrvVCL)
