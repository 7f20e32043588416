#include <filter_chain/enums.h>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <morva/format.h>

namespace morva::filterChain {
namespace {

struct PrintCase {
    std::string text;
    std::string expected;
};

class EnumPrinting : public testing::TestWithParam<PrintCase> {};

TEST_P(EnumPrinting, PrintsQualifiedNameOrUnknownForm) {
    EXPECT_EQ(GetParam().text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EnumPrinting,
    testing::Values(
        PrintCase{toOstreamString(PixelType::undefined), "PixelType::undefined"},
        PrintCase{toOstreamString(PixelType::u8c3), "PixelType::u8c3"},
        PrintCase{toOstreamString(static_cast<PixelType>(20)), "Unknown PixelType 20"},
        PrintCase{toOstreamString(static_cast<DeviceType>(3)), "Unknown DeviceType 3"},
        PrintCase{toOstreamString(DeviceType::gpuVulkan), "DeviceType::gpuVulkan"},
        PrintCase{toOstreamString(DataType::aiMetadata), "DataType::aiMetadata"},
        PrintCase{toOstreamString(static_cast<DataType>(16)), "Unknown DataType 16"},
        PrintCase{toOstreamString(FilterType::pipeline), "FilterType::pipeline"},
        PrintCase{toOstreamString(LineType::filled), "LineType::filled"},
        PrintCase{toOstreamString(ThresholdMode::equalOrLessThan), "ThresholdMode::equalOrLessThan"},
        PrintCase{toOstreamString(FilterProfile::highQuality), "FilterProfile::highQuality"},
        PrintCase{toOstreamString(static_cast<FilterProfile>(7)), "Unknown profile 7"},
        PrintCase{toOstreamString(GaussFilteringMode::deriche), "GaussFilteringMode::deriche"},
        PrintCase{toOstreamString(ColorSpaceType::nv12), "ColorSpaceType::nv12"},
        PrintCase{toOstreamString(static_cast<ColorSpaceType>(14)), "Unknown ColorSpaceType 14"},
        PrintCase{toOstreamString(ConversionType::ushortToFloat), "ConversionType::ushortToFloat"},
        PrintCase{toOstreamString(ConversionType::yuvToYuy2), "ConversionType::yuvToYuy2"},
        PrintCase{toOstreamString(KernelType::kernel15x1), "KernelType::kernel15x1"},
        PrintCase{toOstreamString(RotationAngle::degrees270), "RotationAngle::degrees270"},
        PrintCase{toOstreamString(FlipType::verticalHorizontal), "FlipType::verticalHorizontal"},
        PrintCase{toOstreamString(HistogramModifier::none), "HistogramModifier::none"},
        PrintCase{formatRange(EnumFlags<DeviceType>(DeviceType::gpuOpencl) | DeviceType::cpu),
                  "[DeviceType::cpu, DeviceType::gpuOpencl]"},
        PrintCase{formatRange(EnumFlags<PixelType>()), "[]"}));

struct MapCase {
    const char* enumeration;
    std::function<EnumNameMap()> make;
    std::size_t size;
    const char* name;
    int value;
};

class EnumNameMaps : public testing::TestWithParam<MapCase> {};

TEST_P(EnumNameMaps, HoldOneKeyPerEnumeratorAndFindByExactName) {
    const MapCase& c = GetParam();
    const EnumNameMap map = c.make();
    EXPECT_EQ(map.size(), c.size);
    const auto found = map.find(c.name);
    ASSERT_NE(found, map.end());
    EXPECT_EQ(found->second, c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, EnumNameMaps,
    testing::Values(MapCase{"DeviceType", getEnumMapDeviceType, 8, "cpuOpencl", 8},
                    MapCase{"PixelType", getEnumMapPixelType, 15, "f64c1", 8192},
                    MapCase{"IbpKernelType", getEnumMapIbpKernelType, 21, "psf17um62Aperture7x7", 20},
                    MapCase{"LineType", getEnumMapLineType, 4, "filled", -1},
                    MapCase{"ConversionType", getEnumMapConversionType, 59, "f32ToF16", 21},
                    MapCase{"ConversionTypeName", getEnumMapConversionType, 59, "yuvI420ToRgba", 47},
                    MapCase{"KernelType", getEnumMapKernelType, 22, "kernel1x11", 17},
                    MapCase{"ColorSpaceType", getEnumMapColorSpaceType, 14, "rgb", 3},
                    MapCase{"ThresholdMode", getEnumMapThresholdMode, 8,
                            "equalAndLessThanEqualAndGreaterThan", 7},
                    MapCase{"HistogramModifier", getEnumMapHistogramModifierType, 6, "log10", 3},
                    MapCase{"TemperatureOutputType", getEnumMapTemperatureOutputType, 3, "max", 4}),
    [](const testing::TestParamInfo<MapCase>& info) { return std::string(info.param.enumeration); });

TEST(EnumNameMaps, KeysAreCaseSensitive) {
    const EnumNameMap map = getEnumMapColorSpaceType();
    EXPECT_EQ(map.count("RGB"), 0u);
    EXPECT_EQ(map.count("Rgb"), 0u);
}

TEST(EnumNameMaps, EveryNameMapsBackToTheEnumeratorItPrints) {
    for (const auto& [name, value] : getEnumMapPixelType()) {
        EXPECT_EQ(toOstreamString(static_cast<PixelType>(value)), "PixelType::" + name);
    }
    for (const auto& [name, value] : getEnumMapInterpolationType()) {
        EXPECT_EQ(toOstreamString(static_cast<InterpolationType>(value)), "InterpolationType::" + name);
    }
}

TEST(ToDeviceType, PicksByFixedPreference) {
    using F = EnumFlags<DeviceType>;
    EXPECT_EQ(toDeviceType(F(DeviceType::cpuOpencl)), DeviceType::gpuOpencl);
    EXPECT_EQ(toDeviceType(F(DeviceType::cpu) | DeviceType::gpuOpencl), DeviceType::cpu);
    EXPECT_EQ(toDeviceType(F(DeviceType::gpuOpengl) | DeviceType::gpuCuda), DeviceType::gpuOpengl);
    EXPECT_EQ(toDeviceType(F(DeviceType::gpuVulkan) | DeviceType::gpuMetal), DeviceType::gpuMetal);
    EXPECT_EQ(toDeviceType(F()), DeviceType::undefined);
    EXPECT_EQ(deviceTypeAnyOpencl.raw(), 12);
}

TEST(CreateUniqueLock, NullOwnsNothingAndAMutexIsHeldRecursively) {
    EXPECT_FALSE(createUniqueLock(nullptr).owns_lock());
    std::recursive_mutex mutex;
    auto outer = createUniqueLock(&mutex);
    auto inner = createUniqueLock(&mutex);
    EXPECT_TRUE(outer.owns_lock() && inner.owns_lock());
    bool taken = true;
    std::thread([&] { taken = mutex.try_lock(); }).join();
    EXPECT_FALSE(taken);
}

}  // namespace
}  // namespace morva::filterChain
