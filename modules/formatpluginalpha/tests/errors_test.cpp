#include <formats/alpha/errors.h>
#include <formats/errors.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace morva::formats {
namespace {

TEST(FormatErrors, MessagesAndEquivalences) {
    struct Case {
        int value;
        const char* message;
        int generic;  // 0: equivalent to nothing
    };
    const Case cases[] = {
        {1, "The file does not have any frames", 0},
        {2, "Invalid file format", EOPNOTSUPP},
        {3, "Invalid pixel format", EOPNOTSUPP},
        {4, "Invalid pixel data", 0},
        {0, "unknown format error", 0},
        {7, "unknown format error", 0},
        {-1, "unknown format error", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::error_code code(c.value, error_category());
        EXPECT_EQ(code.message(), c.message);
        EXPECT_EQ(code == std::errc::operation_not_supported, c.generic == EOPNOTSUPP);
        EXPECT_NE(code, std::errc::invalid_argument);
    }
    EXPECT_STREQ(error_category().name(), "VEXO format");
    const std::error_code code = errc::invalidPixelData;
    EXPECT_EQ(&code.category(), &error_category());
    EXPECT_EQ(code, make_error_condition(errc::invalidPixelData));
}

TEST(InternalErrors, StoredValues) {
    EXPECT_FALSE(alpha::make_error_code(0));
    EXPECT_EQ(alpha::make_error_code(0), std::error_code());
    const std::error_code local = alpha::make_error_code(0x640D0001);
    EXPECT_EQ(local.value(), 0x640D0001);
    EXPECT_STREQ(local.category().name(), "VEXO internal");

    const std::error_code remote = alpha::make_error_code(0xAB010004);
    EXPECT_EQ(static_cast<std::uint32_t>(remote.value()), 0xD4FEFFFBu);
    EXPECT_LT(remote.value(), 0);
    EXPECT_EQ(alpha::libraryCode(remote.value()), 0xAB010004u);
    EXPECT_EQ(remote.message(), "Camera does not support this feature.");
    EXPECT_EQ(remote, std::errc::operation_not_supported);
    // The sign bit alone survives the round trip too.
    EXPECT_EQ(alpha::libraryCode(alpha::make_error_code(0x80000000).value()), 0x80000000u);
}

TEST(InternalErrors, Equivalences) {
    struct Case {
        std::uint32_t code;
        std::errc condition;
    };
    const Case cases[] = {
        {0x64010000, std::errc::io_error},           {0x64040000, std::errc::not_enough_memory},
        {0x64040001, std::errc::no_space_on_device}, {0x64070001, std::errc::invalid_argument},
        {0x64070002, std::errc::bad_address},        {0x64070003, std::errc::result_out_of_range},
        {0x64080000, std::errc::timed_out},          {0x64090002, std::errc::operation_in_progress},
        {0x640C0000, std::errc::permission_denied},  {0x640D0001, std::errc::no_such_file_or_directory},
        {0x640F0000, std::errc::interrupted},        {0xAB010004, std::errc::operation_not_supported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::error_code code = alpha::make_error_code(c.code);
        EXPECT_EQ(code, c.condition);
        EXPECT_NE(code, std::errc::operation_canceled);
        // The exact code only: a neighbour of the same family is equivalent to nothing.
        EXPECT_NE(alpha::make_error_code(c.code + 1), c.condition);
    }
    // Equivalence is to the generic category only.
    const std::error_code notFound = alpha::make_error_code(0x640D0001);
    EXPECT_FALSE(notFound.category().equivalent(notFound.value(),
                                                std::error_condition(ENOENT, std::system_category())));
}

TEST(InternalErrors, MessagesFromTheLibraryTable) {
    const std::string own = alpha::make_error_code(0x640D0001).message();
    EXPECT_FALSE(own.empty());
    EXPECT_NE(own, "Unknown remote error.");
    // A remote code the table does not know.
    EXPECT_EQ(alpha::make_error_code(0xF0F0F0F0).message(), "Unknown remote error.");
    EXPECT_EQ(std::error_code(0x7FFF0001, alpha::error_category()).message(), "Unknown remote error.");
}

TEST(InternalErrors, NetworkCodes) {
    // A negative code without a text holds a negated operating-system error.
    const std::error_code negated = alpha::make_network_error_code(static_cast<std::uint32_t>(-ECONNREFUSED));
    EXPECT_EQ(negated, std::errc::connection_refused);
    // A socket failure with no socket error pending stays a library code.
    errno = 0;
    EXPECT_EQ(alpha::make_network_error_code(0x6401000D), alpha::make_error_code(0x6401000D));
    errno = ETIMEDOUT;
    EXPECT_EQ(alpha::make_network_error_code(0x6401000E), std::errc::timed_out);
    errno = ECONNRESET;
    EXPECT_EQ(alpha::make_network_error_code(0xFFFFFFFF), std::errc::connection_reset);
    // A known remote code keeps its own category; any other code too.
    EXPECT_EQ(alpha::make_network_error_code(0xAB010004), alpha::make_error_code(0xAB010004));
    EXPECT_EQ(alpha::make_network_error_code(0x640D0001), alpha::make_error_code(0x640D0001));
}

}  // namespace
}  // namespace morva::formats
