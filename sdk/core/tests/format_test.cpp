#include <morva/format.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace morva {
namespace {

struct Settings {
    std::string name;
    bool enabled = false;
    std::uint16_t port = 0;
    std::uint8_t channel = 0;
    std::optional<int> timeout;
};

constexpr auto describeMembers(const Settings*) {
    return std::tuple{member("name", &Settings::name), member("enabled", &Settings::enabled),
                      member("port", &Settings::port), member("channel", &Settings::channel),
                      member("timeout", &Settings::timeout)};
}

std::ostream& operator<<(std::ostream& stream, const Settings& settings) {
    stream << "Settings ";
    return printMembers(stream, settings);
}

struct Outer {
    Settings inner;
    double gain = 1.5;
};

constexpr auto describeMembers(const Outer*) {
    return std::tuple{member("inner", &Outer::inner), member("gain", &Outer::gain)};
}

TEST(FormatRange, PrintsElementsBetweenBrackets) {
    EXPECT_EQ(formatRange(std::vector<int>{}), "[]");
    EXPECT_EQ(formatRange(std::vector<int>{1, -2, 3}), "[1, -2, 3]");
    EXPECT_EQ(formatRange(std::list<std::string>{"cpu", "gpu opencl"}), "[cpu, gpu opencl]");
    EXPECT_EQ(formatRange(std::vector<std::optional<int>>{4, std::nullopt}), "[[4], [empty]]");
}

TEST(PrintMembers, WritesNamesAndValuesInDeclarationOrder) {
    Settings settings;
    EXPECT_EQ(toOstreamString(settings),
              "Settings {name: , enabled: false, port: 0, channel: 0, timeout: [empty]}");
    settings = {"usb0", true, 65535, 7, 250};
    EXPECT_EQ(toOstreamString(settings),
              "Settings {name: usb0, enabled: true, port: 65535, channel: 7, timeout: [250]}");
}

TEST(PrintMembers, LeavesTheCallersStreamFlagsAlone) {
    std::ostringstream stream;
    stream << std::hex;
    Outer outer;
    outer.inner.port = 255;
    printMembers(stream, outer);
    stream << ' ' << true << ' ' << 255;
    EXPECT_EQ(stream.str(),
              "{inner: Settings {name: , enabled: false, port: 255, channel: 0, timeout: [empty]}, "
              "gain: 1.5} 1 ff");
}

TEST(ForEachMember, VisitsMutableMembers) {
    Outer outer;
    std::vector<std::string> names;
    forEachMember(outer, [&](std::string_view name, auto& value) {
        names.emplace_back(name);
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, double>) {
            value = 2.0;
        }
    });
    EXPECT_EQ(names, (std::vector<std::string>{"inner", "gain"}));
    EXPECT_EQ(outer.gain, 2.0);
}

}  // namespace
}  // namespace morva
