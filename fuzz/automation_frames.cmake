orv_fuzz_target(fuzz_automation_frames ${CMAKE_CURRENT_SOURCE_DIR}/automation_frames.cpp com)
