orv_fuzz_target(fuzz_phone_number ${CMAKE_CURRENT_SOURCE_DIR}/phone_number.cpp OrvKiv)
