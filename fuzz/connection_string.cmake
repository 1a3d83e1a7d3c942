orv_fuzz_target(fuzz_connection_string ${CMAKE_CURRENT_SOURCE_DIR}/connection_string.cpp ado)
