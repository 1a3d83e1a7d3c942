orv_fuzz_target(fuzz_jpeg_image ${CMAKE_CURRENT_SOURCE_DIR}/jpeg_image.cpp vcl)
