orv_fuzz_target(fuzz_csv_table ${CMAKE_CURRENT_SOURCE_DIR}/csv_table.cpp OrvQV testsupport)
