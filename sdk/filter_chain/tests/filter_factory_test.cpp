#include <filter_chain/filter_factory.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <filter_chain/buffer_sink_filter.h>
#include <tkv_testing/temp_folder.h>

#include "test_filters.h"

namespace fc = morva::filterChain;
using fc::DeviceType;
using fc::FilterFactory;
using ::testing::HasSubstr;

namespace {

template <const char* Name>
fc::Filter* makePass() {
    return new fc::testing::PassFilter(Name);
}
constexpr char cpuName[] = "cpu";
constexpr char clName[] = "cl";
constexpr char cudaName[] = "cuda";
constexpr char anyName[] = "any";
fc::Filter* makeNothing() {
    return nullptr;
}

std::string madeBy(const fc::FilterPtr& filter) {
    return filter == nullptr ? "null" : filter->getName();
}

TEST(FilterFactory, TypeNamesSplitAtTheFirstDevicePrefix) {
    struct Case {
        const char* typeName;
        DeviceType device;
        const char* interfaceName;
    };
    const Case cases[] = {
        {"CPUToCLAgcFilter", DeviceType::cpu, "ToCLAgcFilter"},
        {"CLAgcFilter", DeviceType::gpuOpencl, "AgcFilter"},
        {"ClaheFilter", DeviceType::undefined, "ClaheFilter"},
        {"GLResizeFilter", DeviceType::gpuOpengl, "ResizeFilter"},
        {"CUDAAgcFilter", DeviceType::gpuCuda, "AgcFilter"},
        {"MTLAgcFilter", DeviceType::gpuMetal, "AgcFilter"},
        {"VLKAgcFilter", DeviceType::gpuVulkan, "AgcFilter"},
        {"cpuAgcFilter", DeviceType::undefined, "cpuAgcFilter"},
        {"", DeviceType::undefined, ""},
    };
    for (const Case& c : cases) {
        const auto [device, interfaceName] = FilterFactory::splitTypeName(c.typeName);
        EXPECT_EQ(device, c.device) << c.typeName;
        EXPECT_EQ(interfaceName, c.interfaceName) << c.typeName;
    }
}

TEST(FilterFactory, LookupFallsBackToTheDeviceIndependentImplementation) {
    FilterFactory& factory = FilterFactory::instance();
    ASSERT_TRUE(factory.registerStatic("CPUFallbackAgc", &makePass<cpuName>));
    ASSERT_TRUE(factory.registerStatic("CLFallbackAgc", &makePass<clName>));
    ASSERT_TRUE(factory.registerStatic("FallbackSplit", &makePass<anyName>));

    EXPECT_EQ(madeBy(factory.create(DeviceType::cpu, "FallbackAgc")), "cpu");
    EXPECT_EQ(madeBy(factory.create(DeviceType::cpuOpencl, "FallbackAgc")), "cl");
    EXPECT_EQ(madeBy(factory.create(DeviceType::gpuCuda, "FallbackAgc")), "null");
    EXPECT_EQ(madeBy(factory.create(DeviceType::cpu, "FallbackSplit")), "any");
    EXPECT_EQ(madeBy(factory.create(DeviceType::undefined, "FallbackAgc")), "null");
    EXPECT_EQ(madeBy(factory.create(DeviceType::cpu, "NoSuchFilter")), "null");

    EXPECT_EQ(factory.getSupportedDeviceTypes("FallbackAgc"),
              morva::EnumFlags<DeviceType>(DeviceType::cpu) | DeviceType::gpuOpencl);
    EXPECT_TRUE(factory.getSupportedDeviceTypes("FallbackSplit").empty());
    EXPECT_TRUE(factory.getSupportedDeviceTypes("NoSuchFilter").empty());

    // By type name: the prefix picks the device; without one only a device-independent entry serves.
    fc::FilterPtr byType(factory.create("CLFallbackAgc", "named"));
    ASSERT_NE(byType, nullptr);
    EXPECT_STREQ(byType->getName(), "named");
    EXPECT_EQ(factory.create("FallbackAgc"), nullptr);
}

TEST(FilterFactory, TheFirstRegistrationForADeviceWins) {
    FilterFactory& factory = FilterFactory::instance();
    ASSERT_TRUE(factory.registerStatic("CLFirstAgc", &makePass<clName>));
    EXPECT_FALSE(factory.registerStatic("CLFirstAgc", &makePass<anyName>));
    EXPECT_FALSE(factory.registerStatic("CLFirstAgc", &makeNothing));
    EXPECT_EQ(madeBy(factory.create(DeviceType::gpuOpencl, "FirstAgc")), "cl");

    EXPECT_TRUE(factory.registerStatic("CUDAFirstAgc", &makePass<cudaName>));
    EXPECT_EQ(madeBy(factory.create(DeviceType::gpuCuda, "FirstAgc")), "cuda");

    // Built-in entries are searched first, with their fallback, so a dynamic one never replaces them.
    ASSERT_TRUE(factory.registerStatic("FirstSplit", &makePass<anyName>));
    EXPECT_TRUE(factory.registerDynamic("CPUFirstSplit", &makePass<cpuName>));
    EXPECT_EQ(madeBy(factory.create(DeviceType::cpu, "FirstSplit")), "any");
    EXPECT_EQ(factory.getSupportedDeviceTypes("FirstSplit"), morva::EnumFlags<DeviceType>(DeviceType::cpu));

    // A creator that makes nothing gives null, and the instance name goes nowhere.
    ASSERT_TRUE(factory.registerDynamic("CPUEmptyMaker", &makeNothing));
    EXPECT_EQ(factory.create(DeviceType::cpu, "EmptyMaker", "name"), nullptr);
}

TEST(FilterFactory, ListsBuiltInNamesSortedThenDynamicOnes) {
    FilterFactory& factory = FilterFactory::instance();
    ASSERT_TRUE(factory.registerDynamic("CPUAaaListedFilter", &makePass<cpuName>));
    ASSERT_TRUE(factory.registerDynamic("CLAaaListedFilter", &makePass<clName>));
    const std::vector<std::string> names = factory.listFilters();
    const auto sink = std::find(names.begin(), names.end(), "BufferSinkFilter");
    ASSERT_NE(sink, names.end());
    EXPECT_TRUE(std::is_sorted(names.begin(), sink + 1));
    // Listed once, and after the built-in names although it sorts before them.
    EXPECT_EQ(std::count(names.begin(), names.end(), "AaaListedFilter"), 1);
    EXPECT_GT(std::find(names.begin(), names.end(), "AaaListedFilter"), sink);
}

TEST(FilterFactory, MakesTheBuiltInBufferSink) {
    fc::FilterPtr sink = FilterFactory::instance().create(DeviceType::gpuOpencl, "BufferSinkFilter", "sink");
    ASSERT_NE(dynamic_cast<fc::BufferSinkFilter*>(sink.get()), nullptr);
    EXPECT_STREQ(sink->getName(), "sink");
}

// Plug-in folders made per test from the libraries the build leaves in TKV_TEST_PLUGIN_DIR.
class FilterFactoryPlugins : public ::testing::Test {
protected:
    FilterFactory& factory = FilterFactory::instance();
    tkv_test::TempFolder folder{"tkv-plugins"};

    // Whatever the umask, the folders and libraries start out writable by their owner only.
    void SetUp() override { std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all); }

    std::filesystem::path install(const char* library, const std::filesystem::path& into) {
        const std::filesystem::path target = into / (std::string(library) + ".so");
        std::filesystem::copy_file(
            std::filesystem::path(TKV_TEST_PLUGIN_DIR) / (std::string(library) + ".so"), target);
        return target;
    }
    std::filesystem::path install(const char* library) { return install(library, folder.path()); }
    static void addMode(const std::filesystem::path& path, std::filesystem::perms mode) {
        std::filesystem::permissions(path, mode, std::filesystem::perm_options::add);
    }
};

TEST_F(FilterFactoryPlugins, LoadFromAnAllowedFolderOnly) {
    install("valid");
    // Not yet allowed: refused, however the folder is named.
    const fc::PluginLoadReport refused = factory.loadPlugins(folder.path().c_str());
    EXPECT_EQ(refused.error, std::errc::operation_not_permitted);
    EXPECT_THAT(refused.message,
                HasSubstr("is refused: it is neither the plugins folder beside the executable"));
    EXPECT_TRUE(refused.registered.empty());
    EXPECT_EQ(factory.create(DeviceType::cpu, "PluginTestFilter"), nullptr);

    ASSERT_FALSE(factory.allowPluginFolder(folder.path()));
    // Named through a detour, the folder still resolves to the allowed one.
    const std::string detour = (folder.path() / ".." / folder.path().filename()).string();
    const fc::PluginLoadReport loaded = factory.loadPlugins(detour.c_str());
    ASSERT_TRUE(loaded) << loaded.message;
    EXPECT_EQ(loaded.registered, std::vector<std::string>{"CPUPluginTestFilter"});
    EXPECT_TRUE(loaded.refused.empty());

    fc::FilterPtr filter = factory.create(DeviceType::cpu, "PluginTestFilter", "mine");
    ASSERT_NE(filter, nullptr);
    EXPECT_STREQ(filter->getDescription(), "plug-in test filter");
    EXPECT_STREQ(filter->getName(), "mine");
    EXPECT_EQ(factory.create(DeviceType::gpuOpencl, "PluginTestFilter"), nullptr);
    const std::vector<std::string> names = factory.listFilters();
    EXPECT_EQ(std::count(names.begin(), names.end(), "PluginTestFilter"), 1);

    // Loading again registers nothing new: the first registration stays.
    EXPECT_TRUE(factory.loadPlugins(folder.path().c_str()));
    EXPECT_EQ(factory.listFilters(), names);
}

TEST_F(FilterFactoryPlugins, RefusesFoldersAndLibrariesOthersMayChange) {
    const std::filesystem::path open = folder / "open";
    const std::filesystem::path shared = folder / "shared";
    const std::filesystem::path outside = folder / "outside";
    for (const auto& path : {open, shared, outside}) {
        std::filesystem::create_directory(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    install("valid", open);
    ASSERT_FALSE(factory.allowPluginFolder(open));
    ASSERT_FALSE(factory.allowPluginFolder(shared));

    // A folder that became world-writable after it was allowed.
    addMode(open, std::filesystem::perms::others_write);
    fc::PluginLoadReport report = factory.loadPlugins(open.c_str());
    EXPECT_EQ(report.error, std::errc::permission_denied);
    EXPECT_THAT(report.message, HasSubstr("is refused: it is world-writable"));
    const std::error_code notAllowed = factory.allowPluginFolder(folder / "open");
    EXPECT_EQ(notAllowed, std::errc::permission_denied);

    // In a sound folder: a world-writable library, one owned by another user, and a link out of the folder.
    addMode(install("valid", shared), std::filesystem::perms::others_write);
    const std::filesystem::path foreign = install("builtin", shared);
    ASSERT_EQ(::chown(foreign.c_str(), 4242, 4242), 0);
    std::filesystem::create_symlink(install("version2", outside), shared / "linked.so");
    report = factory.loadPlugins(shared.c_str());
    ASSERT_TRUE(report) << report.message;
    EXPECT_TRUE(report.registered.empty());
    ASSERT_EQ(report.refused.size(), 3u);
    EXPECT_THAT(report.refused[0],
                HasSubstr("builtin.so' is refused: it is owned by another user (uid 4242)"));
    EXPECT_THAT(report.refused[1], HasSubstr("linked.so' is refused: it resolves to"));
    EXPECT_THAT(report.refused[1], HasSubstr("outside the plug-in folder"));
    EXPECT_THAT(report.refused[2], HasSubstr("valid.so' is refused: it is world-writable"));

    report = factory.loadPlugins((folder / "missing").c_str());
    EXPECT_EQ(report.error, std::errc::no_such_file_or_directory);
    EXPECT_THAT(report.message, HasSubstr("cannot be resolved"));
}

TEST_F(FilterFactoryPlugins, ChecksTheRecordBeforeUsingIt) {
    install("norecord");
    install("version2");
    install("builtin");
    std::filesystem::copy_file(std::filesystem::path(TKV_TEST_PLUGIN_DIR) / "valid.so",
                               folder / "valid.so.1");
    ASSERT_FALSE(factory.allowPluginFolder(folder.path()));
    const fc::PluginLoadReport report = factory.loadPlugins(folder.path().c_str());
    ASSERT_TRUE(report) << report.message;
    EXPECT_EQ(report.registered, std::vector<std::string>{"CPUBufferSinkFilter"});
    ASSERT_EQ(report.refused.size(), 2u);
    EXPECT_THAT(report.refused[0],
                HasSubstr("norecord.so' is refused: it exports no plug-in record \"exports\""));
    EXPECT_THAT(report.refused[1],
                HasSubstr("version2.so' is refused: its plug-in record has version 2, not 1"));
    EXPECT_EQ(factory.create(DeviceType::cpu, "VersionTwoFilter"), nullptr);

    // The plug-in named a built-in interface: the built-in implementation still serves.
    fc::FilterPtr sink = factory.create(DeviceType::cpu, "BufferSinkFilter");
    EXPECT_NE(dynamic_cast<fc::BufferSinkFilter*>(sink.get()), nullptr);
}

}  // namespace
