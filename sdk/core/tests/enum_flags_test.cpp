#include <morva/enum_flags.h>
#include <morva/format.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace morva {
namespace {

enum class Device : std::uint32_t { none = 0, cpu = 1, gpu = 2, dsp = 8, any = 11 };

std::ostream& operator<<(std::ostream& stream, Device device) {
    switch (device) {
        case Device::cpu:
            return stream << "Device::cpu";
        case Device::gpu:
            return stream << "Device::gpu";
        case Device::dsp:
            return stream << "Device::dsp";
        default:
            return stream << "Device(" << static_cast<std::uint32_t>(device) << ")";
    }
}

enum class Small : std::int8_t { a = 1, b = 2, top = -128 };

TEST(EnumFlags, BuildsCombinesAndTests) {
    EnumFlags<Device> flags;
    EXPECT_TRUE(flags.empty());
    EXPECT_FALSE(flags.test(Device::cpu));

    flags = EnumFlags<Device>(Device::cpu) | Device::dsp;
    EXPECT_EQ(flags.raw(), 9u);
    EXPECT_TRUE(flags.test(Device::cpu));
    EXPECT_FALSE(flags.test(Device::gpu));
    EXPECT_FALSE(flags.test(Device::any));  // only some of its bits are set
    EXPECT_FALSE(flags.test(Device::none));

    flags |= Device::gpu;
    EXPECT_TRUE(flags.test(Device::any));
    flags &= EnumFlags<Device>(Device::gpu) | Device::dsp;
    EXPECT_EQ(flags, EnumFlags<Device>::fromRaw(10));
    EXPECT_EQ((flags & Device::cpu).raw(), 0u);
    EXPECT_EQ(EnumFlags<Device>(0xFFFF0000u).raw(), 0xFFFF0000u);  // a raw mask is kept unchanged
}

TEST(EnumFlags, VisitsSetBitsInIncreasingOrder) {
    const EnumFlags<Device> flags =
        EnumFlags<Device>(Device::dsp) | Device::cpu | static_cast<Device>(0x80000000u);
    std::vector<std::uint32_t> seen;
    for (Device flag : flags) {
        seen.push_back(static_cast<std::uint32_t>(flag));
    }
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 8, 0x80000000u}));

    const EnumFlags<Small> small = EnumFlags<Small>(Small::top) | Small::a;
    EXPECT_EQ(small.count(), 2u);
    const auto names = transformToVector(small, [](Small flag) { return static_cast<int>(flag); });
    EXPECT_EQ(names, (std::vector<int>{1, -128}));
}

TEST(EnumFlags, PrintsThroughFormatRange) {
    EXPECT_EQ(formatRange(EnumFlags<Device>()), "[]");
    EXPECT_EQ(formatRange(EnumFlags<Device>(Device::gpu) | Device::cpu), "[Device::cpu, Device::gpu]");
}

}  // namespace
}  // namespace morva
