orv_fuzz_target(fuzz_recurrence ${CMAKE_CURRENT_SOURCE_DIR}/recurrence.cpp tables)
