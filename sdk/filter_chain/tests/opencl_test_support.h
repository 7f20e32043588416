#pragma once
// OpenCL in tests: PoCL (or any runtime) where the machine has one, and a process without one. The latter
// runs in a fresh copy of the test binary (a threadsafe death test) whose OpenCL library search finds
// nothing; the child reports what it saw on stderr, which the parent matches.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <filter_chain/opencl_library.h>
#include <gtest/gtest.h>

namespace morva::filterChain::testing {

// Runs body in a process without an OpenCL library; body returns one line describing what it saw, and the
// test passes when that line matches expected (a regular expression).
template <typename Body>
void expectWithoutOpenClLibrary(Body body, const std::string& expected) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!replaceOpenClLibrarySearchPathsBeforeFirstUse({"/nonexistent/libOpenCL.so"})) {
                std::fputs("the OpenCL library was already in use\n", stderr);
                std::exit(2);
            }
            const std::string seen = body();
            std::fprintf(stderr, "seen: %s\n", seen.c_str());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "seen: " + expected);
}

}  // namespace morva::filterChain::testing
