orv_fuzz_target(fuzz_window_placement ${CMAKE_CURRENT_SOURCE_DIR}/window_placement.cpp OrvQV vclqt testsupport)
