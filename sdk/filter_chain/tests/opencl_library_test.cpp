// The OpenCL entry points against the real runtime (PoCL on CI), a stand-in runtime with one function, and
// no runtime at all.

#include <filter_chain/opencl_library.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <filter_chain/opencl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "opencl_test_support.h"

namespace morva::filterChain {
namespace {

using testing::expectWithoutOpenClLibrary;

TEST(OpenClLibrary, SearchesFixedPathsThenTheLoadersOwnSearch) {
    EXPECT_THAT(getOpenClLibrarySearchPaths(),
                ::testing::ElementsAre("/usr/lib/libOpenCL.so", "/usr/local/lib/libOpenCL.so",
                                       "/usr/local/lib/libpocl.so", "/usr/lib64/libOpenCL.so",
                                       "/usr/lib32/libOpenCL.so", "/usr/lib/x86_64-linux-gnu/libOpenCL.so.1",
                                       "/usr/lib/x86_64-linux-gnu/libOpenCL.so", "libOpenCL.so"));
}

TEST(OpenClLibrary, TheFirstCallLoadsTheFirstCandidateThatLoads) {
    std::string expected;
    for (const std::string& candidate : getOpenClLibrarySearchPaths()) {
        if (void* handle = dlopen(candidate.c_str(), RTLD_LAZY)) {
            dlclose(handle);
            expected = candidate;
            break;
        }
    }
    if (expected.empty()) {
        GTEST_SKIP() << "no OpenCL library on this machine";
    }
    cl_uint count = 0;
    const cl_int status = clGetPlatformIDs(0, nullptr, &count);
    EXPECT_TRUE(status == CL_SUCCESS || status == -1001 /* the loader found no platform */) << status;
    const SharedLibrary& library = getOpenClLibrary().fetch();
    ASSERT_TRUE(library.isLoaded());
    EXPECT_EQ(std::string(library.getName()), expected);
    EXPECT_FALSE(replaceOpenClLibrarySearchPathsBeforeFirstUse({}));
}

TEST(OpenClLibraryDeathTest, WithoutARuntimeStatusCallsFailAndHandleCallsGiveNull) {
    expectWithoutOpenClLibrary(
        [] {
            cl_uint count = 77;
            const cl_int platforms = clGetPlatformIDs(0, nullptr, &count);
            cl_int error = 5;
            const cl_context context = clCreateContext(nullptr, 0, nullptr, nullptr, nullptr, &error);
            const cl_int finish = clFinish(nullptr);
            return std::to_string(platforms) + " " + std::to_string(count) + " " +
                   std::to_string(context == nullptr) + " " + std::to_string(error) + " " +
                   std::to_string(finish) + " " + std::to_string(getOpenClLibrary().fetch().isLoaded());
        },
        "9999 77 1 5 9999 0");
}

TEST(OpenClLibraryDeathTest, ARuntimeWithoutAFunctionFailsOnlyThatFunction) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            replaceOpenClLibrarySearchPathsBeforeFirstUse(
                {"/nonexistent/libOpenCL.so", TKV_FAKE_OPENCL_LIBRARY});
            cl_uint count = 0;
            const cl_int platforms = clGetPlatformIDs(0, nullptr, &count);
            cl_int error = 5;
            const cl_mem image = clCreateImage(nullptr, 0, nullptr, nullptr, nullptr, &error);
            const cl_int finish = clFinish(nullptr);
            const std::string name = getOpenClLibrary().fetch().getName();
            std::fprintf(stderr, "seen: %d %u %d %d %d %s\n", platforms, count, image == nullptr, error,
                         finish, name.c_str());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), std::string("seen: 0 42 1 5 9999 ") + TKV_FAKE_OPENCL_LIBRARY);
}

}  // namespace
}  // namespace morva::filterChain
