#include <filter_chain/enums.h>

#include <ostream>
#include <string_view>

#include <morva/span.h>

namespace morva {
namespace {

struct EnumName {
    std::string_view name;
    int value;
};

#define MORVA_ENUM_NAME_(name, value) EnumName{#name, value},

// The enumerator's name, or the unknown form with its number. A flag combination matches no entry.
std::ostream& printEnum(std::ostream& out, std::string_view enumeration, span<const EnumName> names,
                        int value, std::string_view unknownPrefix = {}) {
    for (const EnumName& entry : names) {
        if (entry.value == value) {
            return out << enumeration << "::" << entry.name;
        }
    }
    if (unknownPrefix.empty()) {
        return out << "Unknown " << enumeration << ' ' << value;
    }
    return out << unknownPrefix << value;
}

EnumNameMap mapOf(span<const EnumName> names) {
    EnumNameMap map;
    map.reserve(names.size());
    for (const EnumName& entry : names) {
        map.emplace(entry.name, entry.value);
    }
    return map;
}

// The core declares these five; their lists here must agree with it.
#define MORVA_COLOR_SPACE_CHECK_(name, value) \
    static_assert(static_cast<int>(ColorSpaceType::name) == (value));
#define MORVA_FLIP_CHECK_(name, value) static_assert(static_cast<int>(FlipType::name) == (value));
#define MORVA_ROTATION_CHECK_(name, value) static_assert(static_cast<int>(RotationAngle::name) == (value));
MORVA_COLOR_SPACE_TYPE_(MORVA_COLOR_SPACE_CHECK_)
MORVA_FLIP_TYPE_(MORVA_FLIP_CHECK_)
MORVA_ROTATION_ANGLE_(MORVA_ROTATION_CHECK_)
#define MORVA_COLOR_DISTRIBUTION_CHECK_(name, value) \
    static_assert(static_cast<int>(ColorDistribution::name) == (value));
#define MORVA_HISTOGRAM_MODIFIER_CHECK_(name, value) \
    static_assert(static_cast<int>(HistogramModifier::name) == (value));
MORVA_COLOR_DISTRIBUTION_(MORVA_COLOR_DISTRIBUTION_CHECK_)
MORVA_HISTOGRAM_MODIFIER_(MORVA_HISTOGRAM_MODIFIER_CHECK_)

}  // namespace

// One table per enumeration and its printer; the name maps are made from the same tables.
#define MORVA_DEFINE_ENUM_TEXT_(Enum, LIST, prefix)                                    \
    namespace {                                                                        \
    constexpr EnumName k##Enum##Names[] = {LIST(MORVA_ENUM_NAME_)};                    \
    }                                                                                  \
    std::ostream& operator<<(std::ostream& out, Enum value) {                          \
        return printEnum(out, #Enum, k##Enum##Names, static_cast<int>(value), prefix); \
    }
#define MORVA_DEFINE_ENUM_MAP_(Enum, function) \
    EnumNameMap function() {                   \
        return mapOf(k##Enum##Names);          \
    }

MORVA_DEFINE_ENUM_TEXT_(ColorSpaceType, MORVA_COLOR_SPACE_TYPE_, {})
MORVA_DEFINE_ENUM_TEXT_(ColorDistribution, MORVA_COLOR_DISTRIBUTION_, {})
MORVA_DEFINE_ENUM_TEXT_(ConversionType, MORVA_CONVERSION_TYPE_, {})
MORVA_DEFINE_ENUM_TEXT_(KernelType, MORVA_KERNEL_TYPE_, {})
MORVA_DEFINE_ENUM_TEXT_(PixelReplacementType, MORVA_PIXEL_REPLACEMENT_TYPE_, {})
MORVA_DEFINE_ENUM_TEXT_(ArithmeticOperationType, MORVA_ARITHMETIC_OPERATION_TYPE_, {})
MORVA_DEFINE_ENUM_TEXT_(ReductionType, MORVA_REDUCTION_TYPE_, {})
MORVA_DEFINE_ENUM_TEXT_(FlipType, MORVA_FLIP_TYPE_, {})
MORVA_DEFINE_ENUM_TEXT_(RotationAngle, MORVA_ROTATION_ANGLE_, {})
MORVA_DEFINE_ENUM_TEXT_(NoiseType, MORVA_NOISE_TYPE_, {})
MORVA_DEFINE_ENUM_TEXT_(LogicalOperationType, MORVA_LOGICAL_OPERATION_TYPE_, {})
MORVA_DEFINE_ENUM_TEXT_(HistogramModifier, MORVA_HISTOGRAM_MODIFIER_, {})

MORVA_DEFINE_ENUM_MAP_(ColorSpaceType, getEnumMapColorSpaceType)
MORVA_DEFINE_ENUM_MAP_(ColorDistribution, getEnumMapColorDistribution)
MORVA_DEFINE_ENUM_MAP_(KernelType, getEnumMapKernelType)
MORVA_DEFINE_ENUM_MAP_(PixelReplacementType, getEnumMapPixelReplacementType)
MORVA_DEFINE_ENUM_MAP_(ArithmeticOperationType, getEnumMapArithmeticOperationType)
MORVA_DEFINE_ENUM_MAP_(ReductionType, getEnumMapReductionType)
MORVA_DEFINE_ENUM_MAP_(FlipType, getEnumMapFlipType)
MORVA_DEFINE_ENUM_MAP_(RotationAngle, getEnumMapRotationAngle)
MORVA_DEFINE_ENUM_MAP_(NoiseType, getEnumMapNoiseType)
MORVA_DEFINE_ENUM_MAP_(LogicalOperationType, getEnumMapLogicalOperationType)
MORVA_DEFINE_ENUM_MAP_(HistogramModifier, getEnumMapHistogramModifierType)

EnumNameMap getEnumMapConversionType() {
    EnumNameMap map = mapOf(kConversionTypeNames);
    // Older spellings, read but never printed.
    map.emplace("u16ToF32", static_cast<int>(ConversionType::ushortToFloat));
    map.emplace("f32ToU16", static_cast<int>(ConversionType::floatToUshort));
    map.emplace("f16ToF32", static_cast<int>(ConversionType::halfToFloat));
    map.emplace("f32ToF16", static_cast<int>(ConversionType::floatToHalf));
    return map;
}

namespace filterChain {

MORVA_DEFINE_ENUM_TEXT_(DeviceType, MORVA_FC_DEVICE_TYPE_, {})
MORVA_DEFINE_ENUM_TEXT_(PixelType, MORVA_FC_PIXEL_TYPE_, {})
MORVA_DEFINE_ENUM_TEXT_(DataType, MORVA_FC_DATA_TYPE_, {})
MORVA_DEFINE_ENUM_TEXT_(FilterType, MORVA_FC_FILTER_TYPE_, {})
MORVA_DEFINE_ENUM_TEXT_(InterpolationType, MORVA_FC_INTERPOLATION_TYPE_, {})
MORVA_DEFINE_ENUM_TEXT_(FilterProfile, MORVA_FC_FILTER_PROFILE_, "Unknown profile ")
MORVA_DEFINE_ENUM_TEXT_(RowColumnDenoiseType, MORVA_FC_ROW_COLUMN_DENOISE_TYPE_, {})
MORVA_DEFINE_ENUM_TEXT_(ProjectiveTransformationType, MORVA_FC_PROJECTIVE_TRANSFORMATION_TYPE_, {})
MORVA_DEFINE_ENUM_TEXT_(GasColorType, MORVA_FC_GAS_COLOR_TYPE_, {})
MORVA_DEFINE_ENUM_TEXT_(PowerSpectralDensityMode, MORVA_FC_POWER_SPECTRAL_DENSITY_MODE_, {})
MORVA_DEFINE_ENUM_TEXT_(GuidedFilterMode, MORVA_FC_GUIDED_FILTER_MODE_, {})
MORVA_DEFINE_ENUM_TEXT_(HistogramEqualizationMode, MORVA_FC_HISTOGRAM_EQUALIZATION_MODE_, {})
MORVA_DEFINE_ENUM_TEXT_(HomographyType, MORVA_FC_HOMOGRAPHY_TYPE_, {})
MORVA_DEFINE_ENUM_TEXT_(ImageStabilizationFilterMode, MORVA_FC_IMAGE_STABILIZATION_FILTER_MODE_, {})
MORVA_DEFINE_ENUM_TEXT_(JpegColorSpace, MORVA_FC_JPEG_COLOR_SPACE_, {})
MORVA_DEFINE_ENUM_TEXT_(JpegColorTransform, MORVA_FC_JPEG_COLOR_TRANSFORM_, {})
MORVA_DEFINE_ENUM_TEXT_(JpegDctMethod, MORVA_FC_JPEG_DCT_METHOD_, {})
MORVA_DEFINE_ENUM_TEXT_(JpegDitherMode, MORVA_FC_JPEG_DITHER_MODE_, {})
MORVA_DEFINE_ENUM_TEXT_(LineType, MORVA_FC_LINE_TYPE_, {})
MORVA_DEFINE_ENUM_TEXT_(TemperatureOutputType, MORVA_FC_TEMPERATURE_OUTPUT_TYPE_, {})
MORVA_DEFINE_ENUM_TEXT_(TemperatureMarkerType, MORVA_FC_TEMPERATURE_MARKER_TYPE_, {})
MORVA_DEFINE_ENUM_TEXT_(PsdGeneratorType, MORVA_FC_PSD_GENERATOR_TYPE_, {})
MORVA_DEFINE_ENUM_TEXT_(RowColSumMode, MORVA_FC_ROW_COL_SUM_MODE_, {})
MORVA_DEFINE_ENUM_TEXT_(SwitchType, MORVA_FC_SWITCH_TYPE_, {})
MORVA_DEFINE_ENUM_TEXT_(ThresholdTypes, MORVA_FC_THRESHOLD_TYPES_, {})
MORVA_DEFINE_ENUM_TEXT_(ThresholdMode, MORVA_FC_THRESHOLD_MODE_, {})
MORVA_DEFINE_ENUM_TEXT_(ImageFileFormat, MORVA_FC_IMAGE_FILE_FORMAT_, {})
MORVA_DEFINE_ENUM_TEXT_(BackProjectionMode, MORVA_FC_BACK_PROJECTION_MODE_, {})
MORVA_DEFINE_ENUM_TEXT_(GaussFilteringMode, MORVA_FC_GAUSS_FILTERING_MODE_, {})

namespace {
// Named but never printed.
constexpr EnumName kIbpKernelTypeNames[] = {MORVA_FC_IBP_KERNEL_TYPE_(MORVA_ENUM_NAME_)};
}  // namespace

MORVA_DEFINE_ENUM_MAP_(DeviceType, getEnumMapDeviceType)
MORVA_DEFINE_ENUM_MAP_(PixelType, getEnumMapPixelType)
MORVA_DEFINE_ENUM_MAP_(InterpolationType, getEnumMapInterpolationType)
MORVA_DEFINE_ENUM_MAP_(FilterProfile, getEnumMapFilterProfile)
MORVA_DEFINE_ENUM_MAP_(RowColumnDenoiseType, getEnumMapRowColumnDenoiseType)
MORVA_DEFINE_ENUM_MAP_(ProjectiveTransformationType, getEnumMapProjectiveTransformationType)
MORVA_DEFINE_ENUM_MAP_(GasColorType, getEnumMapGasColorType)
MORVA_DEFINE_ENUM_MAP_(PowerSpectralDensityMode, getEnumMapPowerSpectralDensityMode)
MORVA_DEFINE_ENUM_MAP_(GuidedFilterMode, getEnumMapGuidedFilterMode)
MORVA_DEFINE_ENUM_MAP_(HistogramEqualizationMode, getEnumMapHistogramEqualizationMode)
MORVA_DEFINE_ENUM_MAP_(HomographyType, getEnumMapHomographyType)
MORVA_DEFINE_ENUM_MAP_(ImageStabilizationFilterMode, getEnumMapImageStabilizationFilterMode)
MORVA_DEFINE_ENUM_MAP_(JpegColorSpace, getEnumMapJpegColorSpace)
MORVA_DEFINE_ENUM_MAP_(JpegColorTransform, getEnumMapJpegColorTransform)
MORVA_DEFINE_ENUM_MAP_(JpegDctMethod, getEnumMapJpegDctMethod)
MORVA_DEFINE_ENUM_MAP_(JpegDitherMode, getEnumMapJpegDitherMode)
MORVA_DEFINE_ENUM_MAP_(LineType, getEnumMapLineType)
MORVA_DEFINE_ENUM_MAP_(TemperatureOutputType, getEnumMapTemperatureOutputType)
MORVA_DEFINE_ENUM_MAP_(TemperatureMarkerType, getEnumMapTemperatureMarkerType)
MORVA_DEFINE_ENUM_MAP_(PsdGeneratorType, getEnumMapPsdGeneratorType)
MORVA_DEFINE_ENUM_MAP_(RowColSumMode, getEnumMapRowColSumMode)
MORVA_DEFINE_ENUM_MAP_(SwitchType, getEnumMapSwitchType)
MORVA_DEFINE_ENUM_MAP_(ThresholdTypes, getEnumMapThresholdTypes)
MORVA_DEFINE_ENUM_MAP_(ThresholdMode, getEnumMapThresholdMode)
MORVA_DEFINE_ENUM_MAP_(ImageFileFormat, getEnumMapImageFileFormat)
MORVA_DEFINE_ENUM_MAP_(BackProjectionMode, getEnumMapBackProjectionMode)
MORVA_DEFINE_ENUM_MAP_(IbpKernelType, getEnumMapIbpKernelType)
MORVA_DEFINE_ENUM_MAP_(GaussFilteringMode, getEnumMapGaussFilteringMode)

std::unique_lock<std::recursive_mutex> createUniqueLock(std::recursive_mutex* mutex) {
    if (mutex == nullptr) {
        return {};
    }
    return std::unique_lock<std::recursive_mutex>(*mutex);
}

DeviceType toDeviceType(EnumFlags<DeviceType> devices) noexcept {
    constexpr DeviceType order[] = {DeviceType::cpu,     DeviceType::gpuOpencl, DeviceType::gpuOpengl,
                                    DeviceType::gpuCuda, DeviceType::gpuMetal,  DeviceType::gpuVulkan};
    if (devices.test(DeviceType::cpuOpencl)) {
        devices |= DeviceType::gpuOpencl;
    }
    for (const DeviceType device : order) {
        if (devices.test(device)) {
            return device;
        }
    }
    return DeviceType::undefined;
}

}  // namespace filterChain
}  // namespace morva
