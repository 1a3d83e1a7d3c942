orv_fuzz_target(fuzz_elf_sections ${CMAKE_CURRENT_SOURCE_DIR}/elf_sections.cpp win testsupport)
