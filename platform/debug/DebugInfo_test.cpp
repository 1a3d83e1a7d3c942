/*
 * Runs stack capture, symbolizing, formatting and the module list against the test program itself,
 * so the expectations rest on its file name, its function names and line positions in this source.
 */
#include "DebugInfo.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Kept out of line because a frame is named after the symbol its code was compiled into; inlined,
// frame 0 would carry the test's name.
[[gnu::noinline]] std::vector<TStackFrame> StackHere()
{
    return SymbolizeStack(CaptureStackAddresses());
}

TEST(DebugInfo, StackNamesTheFunctionFileAndLine)
{
    const std::vector<TStackFrame> Frames = StackHere();
    ASSERT_FALSE(Frames.empty());
    const TStackFrame& Caller = Frames[0];
    EXPECT_NE(std::string::npos, Caller.Function.find("StackHere"));
    EXPECT_TRUE(Caller.File.ends_with("DebugInfo_test.cpp")) << Caller.File;
    // Optimised code may place the call on the function's opening line.
    EXPECT_GE(Caller.Line, 10);
    // The accepted range is tied to where StackHere stands in this file, so lines added or removed
    // above it call for new bounds.
    EXPECT_LE(Caller.Line, 13);
    EXPECT_NE(std::string::npos, Caller.Module.find("debuginfo_tests"));
    // The test's own frame follows, on the line that called.
    ASSERT_GT(Frames.size(), 1u);
    EXPECT_NE(std::string::npos, Frames[1].Function.find("StackNamesTheFunctionFileAndLine"));
    const std::vector<UTF8String> Lines = FormatStack(Frames);
    EXPECT_NE(std::string::npos, Lines[0].find(" debuginfo_tests: ")) << Lines[0];
    EXPECT_NE(std::string::npos, Lines[0].find(" (DebugInfo_test.cpp:" + std::to_string(Caller.Line) + ")")) << Lines[0];
}

TEST(DebugInfo, ModulesListTheProgramAndItsLibraries)
{
    const std::vector<TLoadedModule> Modules = LoadedModules();
    ASSERT_FALSE(Modules.empty());
    EXPECT_TRUE(Modules[0].FileName.ends_with("debuginfo_tests")) << Modules[0].FileName;
    EXPECT_TRUE(Modules[0].Version.empty());
    const auto Dw = std::find_if(Modules.begin(), Modules.end(),
                                 [](const TLoadedModule& M) { return M.FileName.find("libdw") != std::string::npos; });
    ASSERT_NE(Dw, Modules.end());
    // FileName is the link the loader opened, while Version comes from the file that link resolves
    // to.
    EXPECT_TRUE(Dw->FileName.ends_with(".so.1")) << Dw->FileName;
    EXPECT_TRUE(Dw->Version.starts_with("0.")) << Dw->Version; // installed as libdw-0.nnn.so
}

} // namespace
