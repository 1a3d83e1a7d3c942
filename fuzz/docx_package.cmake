orv_fuzz_target(fuzz_docx_package ${CMAKE_CURRENT_SOURCE_DIR}/docx_package.cpp office)
