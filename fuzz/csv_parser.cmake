orv_fuzz_target(fuzz_csv_parser ${CMAKE_CURRENT_SOURCE_DIR}/csv_parser.cpp OrvQV)
