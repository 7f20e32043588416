#pragma once
// The vocabulary that filters, pins and buffers share: device, pixel and data kinds (bit flags) and the modes
// filters are configured with. Each list below drives both the enumeration and its printed names, so the two
// cannot drift apart. Every enumeration prints as "<Enumeration>::<enumerator>"; most have a name map (name
// to number) through which parameters read and list enumeration values by name.

#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <string>
#include <unordered_map>

#include <morva/color.h>
#include <morva/color_distribution.h>
#include <morva/enum_flags.h>
#include <morva/geometry.h>

// X(name, value) lists; the enumerator names are the names printed and looked up.
// clang-format off
#define MORVA_FC_DEVICE_TYPE_(X) \
    X(undefined, 0) X(cpu, 1) X(gpuOpengl, 2) X(gpuOpencl, 4) X(cpuOpencl, 8) X(gpuCuda, 16) \
    X(gpuMetal, 32) X(gpuVulkan, 64)
#define MORVA_FC_PIXEL_TYPE_(X) \
    X(undefined, 0) X(u16c1, 1) X(u16c2, 2) X(u8c1, 4) X(u8c2, 8) X(u8c3, 16) X(u8c4, 32) X(f32c1, 64) \
    X(f32c2, 128) X(f32c3, 256) X(f32c4, 512) X(s16c1, 1024) X(s32c1, 2048) X(f16c1, 4096) \
    X(f64c1, 8192)
#define MORVA_FC_DATA_TYPE_(X) \
    X(undefined, 0) X(qvz, 1) X(ir, 2) X(jpeg, 4) X(visual, 8) X(frameObject, 32) X(calibration, 64) \
    X(colorLut, 128) X(parameters, 256) X(aiMetadata, 512)
#define MORVA_FC_FILTER_TYPE_(X) \
    X(undefined, 0) X(source, 1) X(sink, 2) X(transform, 3) X(composite, 4) X(pipeline, 5)
#define MORVA_FC_INTERPOLATION_TYPE_(X) \
    X(undefined, 0) X(nearestNeighbor, 1) X(bilinear, 2) X(bicubic, 3) X(lanczos, 4) X(antialiasing, 5) \
    X(boxFilter, 6)
#define MORVA_FC_FILTER_PROFILE_(X) X(standard, 0) X(fast, 1) X(good, 2) X(superFast, 3) X(highQuality, 4)
#define MORVA_FC_ROW_COLUMN_DENOISE_TYPE_(X) X(none, 0) X(row, 1) X(column, 2) X(both, 3)
#define MORVA_FC_PROJECTIVE_TRANSFORMATION_TYPE_(X) X(euclidian, 0) X(similarity, 1) X(affine, 2)
#define MORVA_FC_GAS_COLOR_TYPE_(X) X(gray, 0) X(green, 1) X(greenMagenta, 2)
#define MORVA_FC_POWER_SPECTRAL_DENSITY_MODE_(X) X(horizontal, 0) X(vertical, 1) X(combined, 2)
#define MORVA_FC_GUIDED_FILTER_MODE_(X) X(boxFilter, 0) X(gaussFilter, 1)
#define MORVA_FC_HISTOGRAM_EQUALIZATION_MODE_(X) X(heq, 0) X(adeHeq, 1) X(plateauHeq, 2)
#define MORVA_FC_HOMOGRAPHY_TYPE_(X) X(undefined, 0) X(featureMatching, 1) X(opticalFlow, 2)
#define MORVA_FC_IMAGE_STABILIZATION_FILTER_MODE_(X) \
    X(contour2D, 0) X(fft2D, 1) X(opticalFlow2D, 2) X(opticalFlow3D, 3)
#define MORVA_FC_JPEG_COLOR_SPACE_(X) \
    X(unknown, 0) X(grayscale, 1) X(rgb, 2) X(ycbcr, 3) X(cmyk, 4) X(ycck, 5)
#define MORVA_FC_JPEG_COLOR_TRANSFORM_(X) X(none, 0) X(subtractGreen, 1)
#define MORVA_FC_JPEG_DCT_METHOD_(X) X(dctSlow, 0) X(dctFast, 1) X(dctFloat, 2)
#define MORVA_FC_JPEG_DITHER_MODE_(X) X(none, 0) X(ordered, 1) X(fs, 2)
#define MORVA_FC_LINE_TYPE_(X) X(filled, -1) X(line4, 4) X(line8, 8) X(lineAa, 16)
#define MORVA_FC_TEMPERATURE_OUTPUT_TYPE_(X) X(min, 1) X(avg, 2) X(max, 4)
#define MORVA_FC_TEMPERATURE_MARKER_TYPE_(X) X(spot, 0) X(triangle, 1)
#define MORVA_FC_PSD_GENERATOR_TYPE_(X) X(undefined, 0) X(denoise, 1) X(rowColDenoise, 2)
#define MORVA_FC_ROW_COL_SUM_MODE_(X) X(sumCols, 0) X(sumRows, 1)
#define MORVA_FC_SWITCH_TYPE_(X) X(input1, 0) X(input2, 1)
#define MORVA_FC_THRESHOLD_TYPES_(X) X(truncate, 0) X(binary, 1)
#define MORVA_FC_THRESHOLD_MODE_(X) \
    X(undefined, 0) X(equalTo, 1) X(greaterThan, 2) X(equalOrGreaterThan, 3) X(lessThan, 4) \
    X(equalOrLessThan, 5) X(lessThanGreaterThan, 6) X(equalAndLessThanEqualAndGreaterThan, 7)
#define MORVA_FC_IMAGE_FILE_FORMAT_(X) X(matlab, 0) X(tiff, 1) X(png, 2) X(mio, 3) X(jpeg, 4)
#define MORVA_FC_BACK_PROJECTION_MODE_(X) X(none, 0) X(standard, 1) X(sharp, 2) X(megaSharp, 3)
#define MORVA_FC_IBP_KERNEL_TYPE_(X) \
    X(undefined, 0) X(psfCustom, 1) X(psfDefault5x5, 2) X(psfDefault7x7, 3) X(psfWenkMira5x5, 4) \
    X(psfWenkMira7x7, 5) X(psf17um95Aperture9x9, 6) X(psf17um75Aperture9x9, 7) \
    X(psf17um55Aperture9x9, 8) X(psf17um35Aperture9x9, 9) X(psf17um15Aperture9x9, 10) \
    X(psf12um95Aperture9x9, 11) X(psf12um75Aperture9x9, 12) X(psf12um62Aperture9x9, 13) \
    X(psf12um55Aperture9x9, 14) X(psf12um35Aperture9x9, 15) X(psf12um15Aperture9x9, 16) \
    X(psf12um75Aperture7x7, 17) X(psf17um75Aperture7x7, 18) X(psf12um62Aperture7x7, 19) \
    X(psf17um62Aperture7x7, 20)
#define MORVA_FC_GAUSS_FILTERING_MODE_(X) X(separable, 0) X(deriche, 1)

#define MORVA_COLOR_SPACE_TYPE_(X) \
    X(undefined, 0) X(ycbcr601, 1) X(ycbcrJfif, 2) X(rgb, 3) X(rgba, 4) X(bgr, 5) X(bgra, 6) X(hsv, 7) \
    X(gray, 8) X(yuy2, 9) X(uyvy, 10) X(yuvI420, 11) X(yv12, 12) X(nv12, 13)
#define MORVA_COLOR_DISTRIBUTION_(X) \
    X(temperatureLinear, 0) X(histogramEqualization, 1) X(signalLinear, 2) \
    X(plateauHistogramEqualization, 3) X(dde, 4) X(entropy, 5) X(ade, 6) X(jtb, 7) X(lce, 8)
#define MORVA_CONVERSION_TYPE_(X) \
    X(undefined, 0) X(ycbcrJfifToBgra, 1) X(ycbcr601ToBgra, 2) X(rgbToBgra, 3) X(rgbToRgba, 4) \
    X(ycbcrJfifToRgb, 5) X(ycbcr601ToRgb, 6) X(ycbcrJfifToBgr, 7) X(ycbcr601ToBgr, 8) \
    X(ycbcrJfifToRgba, 9) X(ycbcr601ToRgba, 10) X(ycbcrInterleavedToYcbcr, 11) X(ycbcrJfifToHsv, 12) \
    X(hsvToYcbcrJfif, 13) X(ycbcrToPlanar420, 14) X(ycbcrToPlanar420AndInterleavedNv12, 15) \
    X(ycbcrToInterleavedNv12, 16) X(ycbcrToInterleavedNv16, 17) X(ushortToFloat, 18) \
    X(floatToUshort, 19) X(halfToFloat, 20) X(floatToHalf, 21) X(ucharToFloat, 22) X(floatToUchar, 23) \
    X(bgraToRgb, 24) X(rgbaToRgb, 25) X(rgbaToBgr, 26) X(bgraToBgr, 27) X(bgrToBgra, 28) \
    X(rgbToYcbcrJfif, 29) X(bgrToYcbcrJfif, 30) X(rgbaToYcbcrJfif, 31) X(bgraToYcbcrJfif, 32) \
    X(rgbToHsv, 33) X(bgrToHsv, 34) X(hsvToRgb, 35) X(hsvToBgr, 36) X(ycbcrToInterleavedNv12AndNv16, 37) \
    X(bgraToRgba, 38) X(rgbaToBgra, 39) X(yuy2ToBgr, 40) X(yuy2ToBgra, 41) X(yuy2ToRgb, 42) \
    X(yuy2ToRgba, 43) X(yuvI420ToBgr, 44) X(yuvI420ToBgra, 45) X(yuvI420ToRgb, 46) X(yuvI420ToRgba, 47) \
    X(uyvyToBgr, 48) X(uyvyToBgra, 49) X(uyvyToRgb, 50) X(uyvyToRgba, 51) X(rgbToBgr, 52) \
    X(bgrToRgb, 53) X(yuvToYuy2, 54)
#define MORVA_KERNEL_TYPE_(X) \
    X(undefined, 0) X(kernel3x3, 1) X(kernel1x3, 2) X(kernel3x1, 3) X(kernel5x5, 4) X(kernel1x5, 5) \
    X(kernel5x1, 6) X(kernel7x7, 7) X(kernel1x7, 8) X(kernel7x1, 9) X(kernel8x8, 10) X(kernel1x8, 11) \
    X(kernel8x1, 12) X(kernel9x9, 13) X(kernel1x9, 14) X(kernel9x1, 15) X(kernel11x11, 16) \
    X(kernel1x11, 17) X(kernel11x1, 18) X(kernel15x15, 19) X(kernel1x15, 20) X(kernel15x1, 21)
#define MORVA_PIXEL_REPLACEMENT_TYPE_(X) X(undefined, 0) X(neighborAverage, 1)
#define MORVA_ARITHMETIC_OPERATION_TYPE_(X) \
    X(undefined, 0) X(addition, 1) X(multiplication, 2) X(division, 3) X(subtraction, 4)
#define MORVA_REDUCTION_TYPE_(X) X(undefined, 0) X(min, 1) X(max, 2) X(minMax, 3) X(sum, 4) X(mean, 5)
#define MORVA_FLIP_TYPE_(X) X(none, 0) X(vertical, 1) X(horizontal, 2) X(verticalHorizontal, 3)
#define MORVA_ROTATION_ANGLE_(X) X(degrees0, 0) X(degrees90, 1) X(degrees180, 2) X(degrees270, 3)
#define MORVA_NOISE_TYPE_(X) X(gauss, 0) X(whiteNoise, 1)
#define MORVA_LOGICAL_OPERATION_TYPE_(X) X(undefined, 0) X(andOp, 1) X(orOp, 2) X(xorOp, 3) X(notOp, 4)
#define MORVA_HISTOGRAM_MODIFIER_(X) \
    X(squareRoot, 0) X(cubicRoot, 1) X(ln, 2) X(log10, 3) X(plateau, 4) X(none, 5)
// clang-format on

#define MORVA_ENUMERATOR_(name, value) name = value,

namespace morva {

using EnumNameMap = std::unordered_map<std::string, int>;

// ColorSpaceType, ColorDistribution, HistogramModifier, RotationAngle and FlipType are declared by the core
// (color.h, color_distribution.h, geometry.h).
enum class ConversionType : std::uint8_t { MORVA_CONVERSION_TYPE_(MORVA_ENUMERATOR_) };
enum class KernelType : std::uint8_t { MORVA_KERNEL_TYPE_(MORVA_ENUMERATOR_) };
enum class PixelReplacementType : std::uint8_t { MORVA_PIXEL_REPLACEMENT_TYPE_(MORVA_ENUMERATOR_) };
enum class ArithmeticOperationType : std::uint8_t { MORVA_ARITHMETIC_OPERATION_TYPE_(MORVA_ENUMERATOR_) };
enum class ReductionType : std::uint8_t { MORVA_REDUCTION_TYPE_(MORVA_ENUMERATOR_) };
enum class NoiseType : std::uint8_t { MORVA_NOISE_TYPE_(MORVA_ENUMERATOR_) };
enum class LogicalOperationType : std::uint8_t { MORVA_LOGICAL_OPERATION_TYPE_(MORVA_ENUMERATOR_) };

std::ostream& operator<<(std::ostream& out, ColorSpaceType value);
std::ostream& operator<<(std::ostream& out, ColorDistribution value);
std::ostream& operator<<(std::ostream& out, ConversionType value);
std::ostream& operator<<(std::ostream& out, KernelType value);
std::ostream& operator<<(std::ostream& out, PixelReplacementType value);
std::ostream& operator<<(std::ostream& out, ArithmeticOperationType value);
std::ostream& operator<<(std::ostream& out, ReductionType value);
std::ostream& operator<<(std::ostream& out, FlipType value);
std::ostream& operator<<(std::ostream& out, RotationAngle value);
std::ostream& operator<<(std::ostream& out, NoiseType value);
std::ostream& operator<<(std::ostream& out, LogicalOperationType value);
std::ostream& operator<<(std::ostream& out, HistogramModifier value);

// Built anew on every call; callers keep the map where they register a parameter.
EnumNameMap getEnumMapColorSpaceType();
EnumNameMap getEnumMapColorDistribution();
// The 55 names and the input-only aliases u16ToF32, f32ToU16, f16ToF32 and f32ToF16.
EnumNameMap getEnumMapConversionType();
EnumNameMap getEnumMapKernelType();
EnumNameMap getEnumMapPixelReplacementType();
EnumNameMap getEnumMapArithmeticOperationType();
EnumNameMap getEnumMapReductionType();
EnumNameMap getEnumMapFlipType();
EnumNameMap getEnumMapRotationAngle();
EnumNameMap getEnumMapNoiseType();
EnumNameMap getEnumMapLogicalOperationType();
EnumNameMap getEnumMapHistogramModifierType();

}  // namespace morva

namespace morva::filterChain {

// Bit flags: undefined is 0, every other enumerator one bit.
enum class DeviceType : std::uint8_t { MORVA_FC_DEVICE_TYPE_(MORVA_ENUMERATOR_) };
enum class PixelType : std::uint16_t { MORVA_FC_PIXEL_TYPE_(MORVA_ENUMERATOR_) };
enum class DataType : std::uint16_t { MORVA_FC_DATA_TYPE_(MORVA_ENUMERATOR_) };

enum class FilterType : std::uint8_t { MORVA_FC_FILTER_TYPE_(MORVA_ENUMERATOR_) };
enum class InterpolationType : std::uint8_t { MORVA_FC_INTERPOLATION_TYPE_(MORVA_ENUMERATOR_) };
enum class FilterProfile : std::uint8_t { MORVA_FC_FILTER_PROFILE_(MORVA_ENUMERATOR_) };
enum class RowColumnDenoiseType : std::uint8_t { MORVA_FC_ROW_COLUMN_DENOISE_TYPE_(MORVA_ENUMERATOR_) };
enum class ProjectiveTransformationType : std::uint8_t {
    MORVA_FC_PROJECTIVE_TRANSFORMATION_TYPE_(MORVA_ENUMERATOR_)
};
enum class GasColorType : std::uint8_t { MORVA_FC_GAS_COLOR_TYPE_(MORVA_ENUMERATOR_) };
enum class PowerSpectralDensityMode : std::uint8_t {
    MORVA_FC_POWER_SPECTRAL_DENSITY_MODE_(MORVA_ENUMERATOR_)
};
enum class GuidedFilterMode : std::uint8_t { MORVA_FC_GUIDED_FILTER_MODE_(MORVA_ENUMERATOR_) };
enum class HistogramEqualizationMode : std::uint8_t {
    MORVA_FC_HISTOGRAM_EQUALIZATION_MODE_(MORVA_ENUMERATOR_)
};
enum class HomographyType : std::uint8_t { MORVA_FC_HOMOGRAPHY_TYPE_(MORVA_ENUMERATOR_) };
enum class ImageStabilizationFilterMode : std::uint8_t {
    MORVA_FC_IMAGE_STABILIZATION_FILTER_MODE_(MORVA_ENUMERATOR_)
};
enum class JpegColorSpace : std::uint8_t { MORVA_FC_JPEG_COLOR_SPACE_(MORVA_ENUMERATOR_) };
enum class JpegColorTransform : std::uint8_t { MORVA_FC_JPEG_COLOR_TRANSFORM_(MORVA_ENUMERATOR_) };
enum class JpegDctMethod : std::uint8_t { MORVA_FC_JPEG_DCT_METHOD_(MORVA_ENUMERATOR_) };
enum class JpegDitherMode : std::uint8_t { MORVA_FC_JPEG_DITHER_MODE_(MORVA_ENUMERATOR_) };
// The computer-vision library's line types; filled is -1.
enum class LineType : std::int8_t { MORVA_FC_LINE_TYPE_(MORVA_ENUMERATOR_) };
enum class TemperatureOutputType : std::uint8_t { MORVA_FC_TEMPERATURE_OUTPUT_TYPE_(MORVA_ENUMERATOR_) };
enum class TemperatureMarkerType : std::uint8_t { MORVA_FC_TEMPERATURE_MARKER_TYPE_(MORVA_ENUMERATOR_) };
enum class PsdGeneratorType : std::uint8_t { MORVA_FC_PSD_GENERATOR_TYPE_(MORVA_ENUMERATOR_) };
enum class RowColSumMode : std::uint8_t { MORVA_FC_ROW_COL_SUM_MODE_(MORVA_ENUMERATOR_) };
enum class SwitchType : std::uint8_t { MORVA_FC_SWITCH_TYPE_(MORVA_ENUMERATOR_) };
enum class ThresholdTypes : std::uint8_t { MORVA_FC_THRESHOLD_TYPES_(MORVA_ENUMERATOR_) };
enum class ThresholdMode : std::uint8_t { MORVA_FC_THRESHOLD_MODE_(MORVA_ENUMERATOR_) };
// matlab is a MAT-file, mio the core's raw matrix file.
enum class ImageFileFormat : std::uint8_t { MORVA_FC_IMAGE_FILE_FORMAT_(MORVA_ENUMERATOR_) };
enum class BackProjectionMode : std::uint8_t { MORVA_FC_BACK_PROJECTION_MODE_(MORVA_ENUMERATOR_) };
// Point-spread kernels by pixel pitch (12 or 17 um), aperture figure and size. Only named, never printed.
enum class IbpKernelType : std::uint8_t { MORVA_FC_IBP_KERNEL_TYPE_(MORVA_ENUMERATOR_) };
enum class GaussFilteringMode : std::uint8_t { MORVA_FC_GAUSS_FILTERING_MODE_(MORVA_ENUMERATOR_) };

// The OpenCL devices, on a GPU or on the CPU.
inline constexpr EnumFlags<DeviceType> deviceTypeAnyOpencl{static_cast<std::uint8_t>(
    static_cast<std::uint8_t>(DeviceType::gpuOpencl) | static_cast<std::uint8_t>(DeviceType::cpuOpencl))};

// A value that is no enumerator (for the flag kinds: also any two bits together) prints as
// "Unknown <Enumeration> <number>"; FilterProfile prints "Unknown profile <number>".
std::ostream& operator<<(std::ostream& out, DeviceType value);
std::ostream& operator<<(std::ostream& out, PixelType value);
std::ostream& operator<<(std::ostream& out, DataType value);
std::ostream& operator<<(std::ostream& out, FilterType value);
std::ostream& operator<<(std::ostream& out, InterpolationType value);
std::ostream& operator<<(std::ostream& out, FilterProfile value);
std::ostream& operator<<(std::ostream& out, RowColumnDenoiseType value);
std::ostream& operator<<(std::ostream& out, ProjectiveTransformationType value);
std::ostream& operator<<(std::ostream& out, GasColorType value);
std::ostream& operator<<(std::ostream& out, PowerSpectralDensityMode value);
std::ostream& operator<<(std::ostream& out, GuidedFilterMode value);
std::ostream& operator<<(std::ostream& out, HistogramEqualizationMode value);
std::ostream& operator<<(std::ostream& out, HomographyType value);
std::ostream& operator<<(std::ostream& out, ImageStabilizationFilterMode value);
std::ostream& operator<<(std::ostream& out, JpegColorSpace value);
std::ostream& operator<<(std::ostream& out, JpegColorTransform value);
std::ostream& operator<<(std::ostream& out, JpegDctMethod value);
std::ostream& operator<<(std::ostream& out, JpegDitherMode value);
std::ostream& operator<<(std::ostream& out, LineType value);
std::ostream& operator<<(std::ostream& out, TemperatureOutputType value);
std::ostream& operator<<(std::ostream& out, TemperatureMarkerType value);
std::ostream& operator<<(std::ostream& out, PsdGeneratorType value);
std::ostream& operator<<(std::ostream& out, RowColSumMode value);
std::ostream& operator<<(std::ostream& out, SwitchType value);
std::ostream& operator<<(std::ostream& out, ThresholdTypes value);
std::ostream& operator<<(std::ostream& out, ThresholdMode value);
std::ostream& operator<<(std::ostream& out, ImageFileFormat value);
std::ostream& operator<<(std::ostream& out, BackProjectionMode value);
std::ostream& operator<<(std::ostream& out, GaussFilteringMode value);

// Built anew on every call. FilterType and DataType have none.
EnumNameMap getEnumMapDeviceType();
EnumNameMap getEnumMapPixelType();
EnumNameMap getEnumMapInterpolationType();
EnumNameMap getEnumMapFilterProfile();
EnumNameMap getEnumMapRowColumnDenoiseType();
EnumNameMap getEnumMapProjectiveTransformationType();
EnumNameMap getEnumMapGasColorType();
EnumNameMap getEnumMapPowerSpectralDensityMode();
EnumNameMap getEnumMapGuidedFilterMode();
EnumNameMap getEnumMapHistogramEqualizationMode();
EnumNameMap getEnumMapHomographyType();
EnumNameMap getEnumMapImageStabilizationFilterMode();
EnumNameMap getEnumMapJpegColorSpace();
EnumNameMap getEnumMapJpegColorTransform();
EnumNameMap getEnumMapJpegDctMethod();
EnumNameMap getEnumMapJpegDitherMode();
EnumNameMap getEnumMapLineType();
EnumNameMap getEnumMapTemperatureOutputType();
EnumNameMap getEnumMapTemperatureMarkerType();
EnumNameMap getEnumMapPsdGeneratorType();
EnumNameMap getEnumMapRowColSumMode();
EnumNameMap getEnumMapSwitchType();
EnumNameMap getEnumMapThresholdTypes();
EnumNameMap getEnumMapThresholdMode();
EnumNameMap getEnumMapImageFileFormat();
EnumNameMap getEnumMapBackProjectionMode();
EnumNameMap getEnumMapIbpKernelType();
EnumNameMap getEnumMapGaussFilteringMode();

// Locks the mutex when there is one; with null the lock owns nothing, so objects with and without a lock
// share one code path.
std::unique_lock<std::recursive_mutex> createUniqueLock(std::recursive_mutex* mutex);

// The one device an object accepting these devices is placed on: cpu first, then OpenCL (either kind gives
// gpuOpencl), OpenGL, CUDA, Metal, Vulkan; undefined for the empty set.
DeviceType toDeviceType(EnumFlags<DeviceType> devices) noexcept;

}  // namespace morva::filterChain
