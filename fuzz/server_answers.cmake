orv_fuzz_target(fuzz_server_answers ${CMAKE_CURRENT_SOURCE_DIR}/server_answers.cpp tables)
