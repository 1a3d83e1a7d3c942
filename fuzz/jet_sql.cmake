orv_fuzz_target(fuzz_jet_sql ${CMAKE_CURRENT_SOURCE_DIR}/jet_sql.cpp ado)
