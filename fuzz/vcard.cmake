orv_fuzz_target(fuzz_vcard ${CMAKE_CURRENT_SOURCE_DIR}/vcard.cpp mapi)
