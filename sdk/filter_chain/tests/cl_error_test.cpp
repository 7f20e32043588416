#include <filter_chain/cl_error.h>

#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace morva::filterChain {
namespace {

TEST(CLError, MessagesAreTheStatusNames) {
    const struct {
        int status;
        const char* text;
    } cases[] = {
        {0, "CL_SUCCESS"},
        {-1, "CL_DEVICE_NOT_FOUND"},
        {-5, "CL_OUT_OF_RESOURCES"},
        {-6, "CL_OUT_OF_HOST_MEMORY"},
        {-11, "CL_BUILD_PROGRAM_FAILURE"},
        {-19, "CL_KERNEL_ARG_INFO_NOT_AVAILABLE"},
        {-30, "CL_INVALID_VALUE"},
        {-36, "CL_INVALID_COMMAND_QUEUE"},
        {-59, "CL_INVALID_OPERATION"},
        {-72, "CL_MAX_SIZE_RESTRICTION_EXCEEDED"},
        {-1000, "CL_INVALID_GL_SHAREGROUP_REFERENCE_KHR"},
        // Unassigned, extension codes, positive statuses and the missing-library status have no name.
        {-20, "Unknown OpenCL error"},
        {-25, "Unknown OpenCL error"},
        {-29, "Unknown OpenCL error"},
        {-73, "Unknown OpenCL error"},
        {-1001, "Unknown OpenCL error"},
        {1, "Unknown OpenCL error"},
        {9999, "Unknown OpenCL error"},
        {-2147483647 - 1, "Unknown OpenCL error"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(getOpenCLStrError(c.status), c.text) << c.status;
        EXPECT_EQ(make_cl_error_code(c.status).message(), c.text) << c.status;
    }
}

TEST(CLError, CodesLiveInOneOpenClCategory) {
    EXPECT_FALSE(make_cl_error_code(0));
    EXPECT_TRUE(make_cl_error_code(-5));
    EXPECT_STREQ(make_cl_error_code(-5).category().name(), "OpenCL");
    EXPECT_EQ(&cl_error_category(), &cl_error_category());
    EXPECT_EQ(make_cl_error_code(-36), make_cl_error_code(-36));
    EXPECT_NE(make_cl_error_code(-36), make_cl_error_code(-38));
    EXPECT_EQ(make_cl_error_code(-36), std::error_condition(-36, cl_error_category()));
    EXPECT_NE(make_cl_error_code(-36), std::error_code(-36, std::generic_category()));
}

TEST(CLError, OnlyHostMemoryExhaustionMatchesAGenericCondition) {
    EXPECT_EQ(make_cl_error_code(-6), std::errc::not_enough_memory);
    EXPECT_NE(make_cl_error_code(-5), std::errc::not_enough_memory);
    EXPECT_NE(make_cl_error_code(-4), std::errc::not_enough_memory);
    EXPECT_NE(make_cl_error_code(-6), std::errc::invalid_argument);
    EXPECT_NE(make_cl_error_code(12), std::errc::not_enough_memory);  // the value alone is not enough
}

}  // namespace
}  // namespace morva::filterChain
