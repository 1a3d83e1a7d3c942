orv_fuzz_target(fuzz_jet_catalog ${CMAKE_CURRENT_SOURCE_DIR}/jet_catalog.cpp ado)
