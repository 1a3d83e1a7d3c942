orv_fuzz_target(fuzz_country_format ${CMAKE_CURRENT_SOURCE_DIR}/country_format.cpp OrvKiv)
