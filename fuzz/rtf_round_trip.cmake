orv_fuzz_target(fuzz_rtf_round_trip ${CMAKE_CURRENT_SOURCE_DIR}/rtf_round_trip.cpp vcl)
