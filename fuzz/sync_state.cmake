orv_fuzz_target(fuzz_sync_state ${CMAKE_CURRENT_SOURCE_DIR}/sync_state.cpp OrvSyncVcl testsupport)
