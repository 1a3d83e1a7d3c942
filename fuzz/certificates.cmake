orv_fuzz_target(fuzz_certificates ${CMAKE_CURRENT_SOURCE_DIR}/certificates.cpp crypt testsupport)
