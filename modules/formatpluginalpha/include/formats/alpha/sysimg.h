#pragma once
// SysImg: the one object through which the alpha plug-in and its facets reach an image held in the
// image-record library. It owns the image buffer (the file as tagged parts) and the system-image container
// (the image as typed parts). Loading reads into a fresh buffer and recalls it into the system image;
// storing builds a fresh buffer from the system image and hands it to a writer; the fast path and the part
// insertions put single container parts into both without parsing a whole file (live frames).
//
// One concern per source file: sysimg.cpp (construction, accessors, part helpers), sysimg_load.cpp,
// sysimg_fast.cpp (fast path, part insertion, JPEG-LS), sysimg_store.cpp, sysimg_geometry.cpp.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include <filter_chain/cpu_buffer.h>
#include <filter_chain/cpu_buffer_view.h>
#include <formats/alpha/errors.h>
#include <formats/basic_data.h>
#include <image/camera_information.h>
#include <image/color_distribution_settings.h>
#include <image/file_format.h>
#include <image/fusion_mode.h>
#include <image/image_statistics.h>
#include <image/metadata.h>
#include <image/palette.h>
#include <image/thermal_value.h>
#include <imagefile/exif_data.h>
#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/qvz/qvz_format.h>
#include <imagefile/radiometry/temperature.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/records/fusion_data.h>
#include <imagefile/records/gps_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <imagefile/vexo_rect.h>
#include <morva/annotated_mutex.h>
#include <morva/functional.h>
#include <morva/geometry.h>
#include <morva/result.h>
#include <morva/span.h>

class CMeasureRecalc;
class CMeasureData;
class CBasicImageData;
class CFusionData;
class CExternalSensorData;
class CMIsotherm;
class CAlarmData;
class CAHumidity;
class CAInsulation;
class CImageOverlayData;
struct PALETTE_DATA_T;

namespace morva::qvz {
class CalibrationDataParser;
}

namespace morva::formats::alpha {

// One part of a container file found in memory: a copy of its index entry and its data (the record, or a
// pixel block: header followed by the pixels).
template <typename Record>
struct QvzPart {
    tagVEXOFILEINDEX index{};
    const Record* data = nullptr;
};

// Releases a pixel block (header followed by pixels) allocated as a byte array.
struct GeometricInfoDeleter {
    void operator()(_geometric_info_t* block) const noexcept;
};
using GeometricInfoPtr = std::unique_ptr<_geometric_info_t, GeometricInfoDeleter>;

// Ends the adapter's calibration parser where its type is complete.
struct CalibrationParserDeleter {
    void operator()(qvz::CalibrationDataParser* parser) const noexcept;
};

// The IR part to use: the index (rewritten when decoded), the block, and the decoded block when one was made.
struct DecompressedPixels {
    tagVEXOFILEINDEX index{};
    const _geometric_info_t* pixels = nullptr;
    std::vector<unsigned char> owned;
};

// A JPEG-LS IR part (sub tag 4) decoded into a raw block (sub tag 2); any other part passes unchanged.
// dataSize is the index's, the block must hold its 32-byte header and the stream.
std::variant<std::error_code, DecompressedPixels> decompressIrPixels(const tagVEXOFILEINDEX& index,
                                                                     const _geometric_info_t* pixels);

// A block of extraBytes + 32 bytes starting with a copy of header (pixels uninitialised).
GeometricInfoPtr allocateGeometricInfo(int extraBytes, const _geometric_info_t& header);

// The value of the buffer's first part of a kind or main tag (never null); "bad pointer" for a part
// without value.
Result<VEXO::CResourceValue*> getPartValue(const VEXO::CImageBuffer& buffer,
                                           VEXO::CImageBuffer::PART_TYPE_T type);
Result<VEXO::CResourceValue*> getPartValue(const VEXO::CImageBuffer& buffer, QVZ_TAG_MAIN_T mainTag);

// Byte blocks of values and buffers, and the point move of the super-resolution update (sysimg_helpers.cpp)
// A value's byte block borrowed: its bytes (null, with size 0, when they lie in pieces) and revision.
struct TransparentBytes {
    char* data = nullptr;
    std::uint32_t size = 0;
    std::uint32_t revision = 0;
};
// A value that is not a byte block answers the library's code ("VEXO internal").
Result<TransparentBytes> getTransparent(const VEXO::CResourceValue& value);
// The buffer written as a file into memory, owned.
struct WrittenBuffer {
    std::unique_ptr<char[]> data;
    std::uint32_t size = 0;
};
Result<WrittenBuffer> writeBuffer(const VEXO::CImageBuffer& buffer);
// (x, y) turned about the origin by the size of angle (radians; either sign turns the same way), truncated
// toward zero, moved by (dx, dy) and kept within half the width and height either side of the origin. An
// angle that is not finite leaves the point unturned.
VEXO::CVexoPoint rotateTranslate(int x, int y, int dx, int dy, double angle, std::uint16_t width,
                                 std::uint16_t height);

// A typed view of a value's payload.
template <typename Record>
struct TransparentObject {
    Record* object = nullptr;
    unsigned version = 0;
};
// The payload viewed as a record; "bad data" when it is shorter than the record.
template <typename Record>
Result<TransparentObject<Record>> getTransparentObject(const VEXO::CResourceValue& value) {
    const auto bytes = getTransparent(value);
    if (!bytes || bytes->data == nullptr || bytes->size < sizeof(Record)) {
        return make_error_code(VEXO::ERR_BAD_DATA);
    }
    return TransparentObject<Record>{reinterpret_cast<Record*>(bytes->data), bytes->revision};
}

// Text annotations: the limits that keep every accepted list readable back as it was written (a field's
// characters may cost five bytes each in the tree text).
inline constexpr std::size_t kMaxTextAnnotationBytes = 64 * 1024;
inline constexpr std::size_t kMaxTextAnnotations = 0xFFFF;
inline constexpr std::size_t kMaxTextAnnotationsTotalBytes = 8 * 1024 * 1024;
// Throws std::invalid_argument naming the field when it holds a double quote, a line feed, a zero or a byte
// that is no part of a UTF-8 character, or is longer than kMaxTextAnnotationBytes.
void checkInvalidTextAnnotations(const std::string& field);

class SysImg {
public:
    // ---- Construction (sysimg.cpp) ----
    explicit SysImg(std::unique_ptr<CSystemImageContainer> container);
    SysImg();
    explicit SysImg(VEXO::CServerResourceTree& tree);
    explicit SysImg(std::unique_ptr<VEXO::CServerResourceTree> tree);
    SysImg(const SysImg&) = delete;
    SysImg& operator=(const SysImg&) = delete;
    ~SysImg();

    // The image library's global folders below root.
    static void setRootDirectory(const std::string& root);

    // ---- Loading (sysimg_load.cpp) ----
    // A failed or refused load leaves the previous image, its buffer and its parts as they were.
    std::error_code loadImage(function_ref<unsigned(VEXO::CImageBuffer&)> reader, bool recallFlag);
    // Refuses what is not a regular file before opening it.
    std::error_code loadImage(const std::filesystem::path& path, bool recallFlag);
    std::error_code loadImage(const std::filesystem::path& path, unsigned long index);
    std::error_code loadImage(std::istream& stream, bool recallFlag);
    std::error_code loadImage(span<const unsigned char> bytes, bool recallFlag);

    // ---- Fast path and part insertion (sysimg_fast.cpp) ----
    // A whole container in memory; malformed buffers throw, unknown parts fall back to a full load.
    std::error_code loadQvzFast(span<const unsigned char> qvz);
    std::error_code insertIrAndDc(const QvzPart<_geometric_info_t>& ir, const _geometric_info_t* visual,
                                  const QvzPart<BASIC_IMAGE_DATA_T>* basic);
    // pixels holds index.dataSize bytes (checked against its header).
    std::error_code insertIr(const tagVEXOFILEINDEX& index, const _geometric_info_t* pixels);
    // A complete visual block: header and pixelSize x width x height bytes.
    std::error_code insertDc(const _geometric_info_t* visualPixels);
    std::error_code insertBasicData(const QvzPart<BASIC_IMAGE_DATA_T>& part);
    std::error_code updateBasicData(const QvzPart<BASIC_IMAGE_DATA_T>& part);
    std::error_code insertFusion(const QvzPart<FUSION_DATA_T>& part);
    std::error_code updateFusion(const QvzPart<FUSION_DATA_T>& part);
    std::error_code insertGps(const QvzPart<GPS_DATA_T>& part);

    // ---- Storing (sysimg_store.cpp) ----
    VEXO::CFileFormat::FILEFORMAT_T getFileMode(image::FileFormat format) const;
    // Nothing is written unless every step before the writer succeeded.
    std::error_code storeImage(function_ref<std::error_code(VEXO::CImageBuffer&)> writer,
                               GeometricInfoPtr picture, image::FileFormat format) const;
    // An empty path throws std::invalid_argument("The filePath is empty").
    std::error_code storeImage(const std::filesystem::path& path, GeometricInfoPtr picture,
                               image::FileFormat format) const;
    std::error_code storeImage(std::ostream& stream, GeometricInfoPtr picture,
                               image::FileFormat format) const;
    std::error_code storeImage(std::vector<char>& bytes, GeometricInfoPtr picture,
                               image::FileFormat format) const;

    // ---- Geometry and measurement recalculation (sysimg_geometry.cpp) ----
    // A geometry change transforms every pixel part of the buffer into a new block first; only when all
    // succeeded are they swapped in and the system image told. A refused transform is returned and leaves
    // every part and the system image as they were.
    // 90 or 270 degrees (180 is a flip both ways); other angles throw std::invalid_argument.
    std::error_code rotateImage(RotationAngle angle);
    // vertical, horizontal or both; none changes nothing, other values throw std::invalid_argument.
    std::error_code flipImage(FlipType flip);
    // Keeps a window of width / scaleX by height / scaleY, centred and shifted by the offsets (fractions of
    // the size, -0.5 to 0.5).
    std::error_code cropImage(double scaleX, double scaleY, double offsetX, double offsetY);
    VEXO::CVexoRect getCurrentImageRect(bool visual) const;
    void updateMeasureRect();
    // Clamps the lines' end points into the image; a line that collapses to a point is deactivated.
    void checkLineMeasurements();
    void recalcMeasure();
    // Latch levels derived again, then the measurements recalculated.
    void forceRecalc();
    void forceMeasureConvInit();
    void setEmissivity(float emissivity);

    // ---- Image information (sysimg_info.cpp, sysimg_statistics.cpp) ----
    // Getters answer std::nullopt when the image lacks the record; setters answer ERR_NOT_FOUND then and
    // store nothing. A number its field cannot hold throws std::invalid_argument naming the field, storing
    // nothing.
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;
    struct CreationDate {
        TimePoint time{};
        std::optional<std::chrono::minutes> offset;
    };
    std::optional<image::CameraInformation> getCameraInformation() const;
    std::error_code setCameraInformation(const image::CameraInformation& info);
    // Quiet NaN for an unknown key or without basic data.
    double getNumericImageInfo(int key) const;
    // Without basic data throws std::logic_error("No basic image data").
    void setNumericImageInfo(int key, double value);
    CreationDate getImageCreationDateInfo() const;
    std::error_code setImageCreationDateInfo(TimePoint time, std::chrono::minutes offset);
    std::optional<image::CompassInformation> getCompassInformation() const;
    std::error_code setCompassInformation(const image::CompassInformation& compass);
    std::optional<image::GpsInformation> getGpsInformation() const;
    std::error_code setGpsInformation(const image::GpsInformation& gps);
    std::optional<image::GasQuantificationInput> getGasQuantificationInputParameters() const;
    std::optional<image::GasQuantificationResult> getGasQuantificationResult() const;
    bool hasVoiceAnnotation() const;
    std::optional<image::VoiceAnnotation> getVoiceAnnotation() const;
    void setVoiceAnnotationData(span<const unsigned char> bytes, image::VoiceAnnotationFormat format);
    std::optional<image::DisplaySettings> getDisplaySettings() const;
    void setDisplaySettings(const image::DisplaySettings& settings);
    // Whole-image statistics in unit; the measurements a client sees are left as they were.
    image::ImageStatistics getImageStatistics(VEXO::CTemperature::TEMP_UNIT_T unit);
    long tempToImage(double kelvin) const;
    image::ThermalValue imageToTemp(long signal) const;
    // Without basic data throws std::logic_error("No basic image data").
    std::uint16_t getMinSpotRadius() const;
    bool isImageUnstable() const;

    // ---- Queries and accessors (sysimg.cpp) ----
    bool isImageIR() const;
    bool isImageFusion() const;
    VEXO::CImageBuffer& getImageBuffer() { return *mImageBuffer; }
    const VEXO::CImageBuffer& getImageBuffer() const { return *mImageBuffer; }
    CSystemImage* getSystemImage() const;
    BASIC_IMAGE_DATA_T* getBasicImageData();
    const BASIC_IMAGE_DATA_T* getBasicImageData() const;
    FUSION_DATA_T* getFusionData();
    const FUSION_DATA_T* getFusionData() const;
    TEMP_CALIB_T* getCalibParameters();
    const TEMP_CALIB_T* getCalibParameters() const;
    ADJUST_PAR_T* getAdjustParameters();
    const ADJUST_PAR_T* getAdjustParameters() const;
    PRES_PAR_T* getPresentParameters();
    const PRES_PAR_T* getPresentParameters() const;
    const _geometric_info_t* getGeometricInfo() const;
    const unsigned char* getVisualpixels() const;
    CMeasureData* getMeasureData() const;

    // ---- Single-part lookups (sysimg_parts.cpp) ----
    PALETTE_DATA_T* getPaletteData() const;
    unsigned char* getPaletteColors() const;
    CExternalSensorData* getExternalSensorData() const;
    // The isotherm with that id and whether the record holds it.
    std::pair<CMIsotherm*, bool> getIsotherm(unsigned id) const;
    // Of the isotherm ids 1 to 14: how many exist, the first, the next above id; (0, false) when none.
    unsigned getIsothermCount() const;
    std::pair<unsigned, bool> getFirst() const;
    std::pair<unsigned, bool> getNext(unsigned id) const;
    // Alarm n; (null, false) without an alarm part.
    std::pair<CAHumidity*, bool> getHumidityAlarm(unsigned n) const;
    std::pair<CAInsulation*, bool> getInsulationAlarm(unsigned n) const;
    // Of alarms 1 and 2, the first whose indicator is that isotherm; (null, false) otherwise.
    std::pair<CAHumidity*, bool> getHumidityAlarmFromIsoId(unsigned isothermId) const;
    std::pair<CAInsulation*, bool> getInsulationAlarmFromIsoId(unsigned isothermId) const;

    // ---- Pixels from image buffers and the super-resolution update (sysimg_pixels.cpp, sysimg_plenix.cpp)
    // ---- A buffer is checked once, here: IR u16c1, visual u8c3, 1 to 65535 pixels across and down, rows
    // within the stride; a refused buffer leaves the image as it was. Without basic data insertIr does
    // nothing.
    std::error_code insertIr(const filterChain::CPUBufferView& view) MORVA_EXCLUDES(mIrMutex);
    std::error_code insertDc(const filterChain::CPUBufferView& view) MORVA_EXCLUDES(mVisualMutex);
    // The IR image replaced by a super-resolution result (angle in radians, scale the enlargement), the
    // fusion area, visual alignment and measurements moved with it. Needs the basic, fusion and JPEG metadata
    // records; every new value is checked before the first part changes, so a refusal changes nothing.
    std::error_code updatePlenix(const filterChain::CPUBufferView& view, int offsetX, int offsetY,
                                 double angle, double scale) MORVA_EXCLUDES(mIrMutex, mVisualMutex);

    // ---- Text annotations (sysimg_annotations.cpp) ----
    // The (key, value) pairs in the order written: the tree's comment list, or the text-comment part's
    // block. A list that cannot be read throws std::system_error ("VEXO internal").
    std::vector<std::pair<std::string, std::string>> getTextAnnotations() const;
    // Every key and value is checked (checkInvalidTextAnnotations), then the count and total size, before
    // anything is written; a failed write throws std::system_error ("VEXO internal").
    void setTextAnnotations(span<const std::pair<std::string, std::string>> annotations);

    // ---- Text comment (sysimg_text_comment.cpp) ----
    // The text-comment part's description, UTF-8. A text holding a zero or bytes that are no UTF-8 throws
    // std::invalid_argument and stores nothing; without the part, or when the library fails, both throw
    // std::system_error ("VEXO internal").
    std::string getTextComment() const;
    void setTextComment(std::string_view comment);

    // ---- Temperatures of consecutive signals (sysimg_statistics.cpp) ----
    // imageToTemp of the signals first, first + 1, ... into out, with one look-up of the converter.
    void imageToTemp(long first, span<image::ThermalValue> out) const;

    // ---- Fusion and visual image (sysimg_fusion.cpp) ----
    // Without a fusion record (or a visual pixel header) the getters answer thermalOnly, 0 and an empty
    // rectangle; the setters throw std::logic_error("No fusion data") and store nothing.
    static image::FusionMode fusionModeFromFusionMode(int fusionMode, int useLevelSpan, int useBlending);
    image::FusionMode getFusionMode() const;
    void setFusionMode(image::FusionMode mode);
    float getFusionWyrAlpha() const;
    void setFusionWyrAlpha(float alpha);
    float getFusionBlend() const;
    void setFusionBlend(float blend);
    // Checks the area against the IR size (in 64 bits); a refused area leaves the record as it was.
    void setFusionPIP(const Rectangle& area);
    void setFusionPIP(FUSION_DATA_T& record, const Rectangle& area) const;
    Rectangle getFusionPIP() const;
    // The visual pixel block's header; null without an inserted visual part.
    const _geometric_info_t* getVisualGeometricInfo() const;
    unsigned short getVisualWidth() const;
    unsigned short getVisualHeight() const;
    // The visual picture as a JPEG file; jpeg is left as it was when there is none or encoding fails.
    void getJpegCompressedVisualPixelData(std::vector<char>& jpeg) const;
    // Whether the file's container lists both the visual pixels and the fusion record; an unreadable file
    // throws std::runtime_error.
    static bool isImageFusion(const std::string& path);

    // ---- Sketch overlays (sysimg_sketch.cpp) ----
    // visual chooses the visual overlay part, else the IR one. A sketch travels as a BGRA buffer.
    std::error_code addSketchOverlay(const filterChain::CPUBuffer& sketch, bool visual);
    // Empty without a stored sketch; a stored picture that is not an 8-bit PNG of its record's size throws
    // std::system_error (invalid argument).
    std::optional<filterChain::CPUBuffer> getSketchOverlay(bool visual);
    bool isSketchInImage(bool visual) const;
    void setSketchVisible(bool visual, bool visible);
    bool isSketchVisible(bool visual) const;

    // ---- Calibration data and empty images (sysimg_calibration.cpp) ----
    // Rows merge into those of earlier texts; a text the parser refuses changes nothing.
    std::error_code parseCalibrationData(span<const unsigned char> text);
    // A zeroed image of that size (and a zeroed visual picture with a fusion record when visualSize is set).
    std::error_code loadNOP(Size size, std::optional<Size> visualSize);

    // ---- Colour distribution, presentation parameters and palette (sysimg_colour.cpp) ----
    // Without basic data the getters answer zeros and the setters change nothing; without a palette part the
    // palette operations throw std::system_error ("VEXO internal", not found).
    // Settings whose stored 16-bit form does not fit, or NaN, throw std::invalid_argument naming the field
    // and store nothing. A getter answers the kind's defaults unless the record holds that kind.
    void setColorDistributionSettings(const ColorDistributionSettings& settings);
    ColorDistributionSettings getColorDistributionSettings() const;
    void setPlateauHistogramEq(const PlateauHistogramEqSettings& settings);
    PlateauHistogramEqSettings getPlateauHistogramEq() const;
    void setDde(const DdeSettings& settings);
    DdeSettings getDde() const;
    void setEntropy(const EntropySettings& settings);
    EntropySettings getEntropy() const;
    void setAde(const AdeSettings& settings);
    AdeSettings getAde() const;
    void setJtb(const JtbSettings& settings);
    JtbSettings getJtb() const;
    void setLce(const LceSettings& settings);
    LceSettings getLce() const;
    HistogramEqualizationSettings getHistogramEqualization() const;
    // The stored presentation parameters with useHistogram set for distribution; for histogram equalisation
    // of an IR image also level, span and colour slots from a 512-bucket histogram, which histogram fills
    // when given (else the library counts the pixels). Without basic data: a zeroed record.
    PRES_PAR_T createPresentParams(bool autoSpan, ColorDistribution distribution,
                                   HistogramFunction histogram) const;
    // The 32-byte colour-slot table; more than 32 bytes throws std::invalid_argument, copying nothing.
    span<const unsigned char> getColorSlots() const;
    void setColorSlots(span<const unsigned char> slots);
    // The library result of the latch-mode recomputation.
    unsigned setLevelSpan(int level, int span);
    void getLevelSpan(int& level, int& span) const;
    // Kelvin, state 1.
    image::ThermalValue getSpanTemperatureMinValue() const;
    image::ThermalValue getSpanTemperatureMaxValue() const;
    // Clamped into 0..65535.
    unsigned short getSpanSignalMinValue() const;
    unsigned short getSpanSignalMaxValue() const;
    void setPaletteTemperatureSpan(const image::ThermalValue& low, const image::ThermalValue& high);
    unsigned short getUnderflow() const;
    unsigned short getOverflow() const;
    // More than 65535 colours: "Palette too big"; a method other than 0 or 1: "Invalid PaletteMethod". A
    // failed insert throws std::system_error ("VEXO internal") and leaves the palette as it was.
    void setPalette(const image::Palette& palette);
    // A path longer than the palette reader takes throws std::system_error (filename too long); a file that
    // cannot be read throws std::system_error ("VEXO internal"); the palette stays as it was either way.
    void openPaletteFile(const std::filesystem::path& path);
    void reversePalette();

private:
    CAlarmData* alarmPart() const;
    CBasicImageData* basicPart() const;
    CFusionData* fusionPart() const;
    CSystemImagePart* part(SYSIMG_PART_NAME_T slot) const;
    // Replaces the buffer's parts of a main tag by one own copy of the bytes.
    std::error_code putTaggedPart(QVZ_TAG_MAIN_T tag, std::uint16_t subTag, const void* data,
                                  std::uint64_t size, unsigned version);
    // Inserts the buffer's first part of the main tag into the slot's part.
    std::error_code insertTagValue(QVZ_TAG_MAIN_T tag, SYSIMG_PART_NAME_T slot);
    // Replaces the buffer's part of a record's main tag and inserts it into the slot's part.
    template <typename Record>
    std::error_code insertRecord(QVZ_TAG_MAIN_T tag, SYSIMG_PART_NAME_T slot, const QvzPart<Record>& part);
    // Distribution state 2 (recalled), keeping the parts inserted before current.
    void setRecalledState();
    // The measurement part is current again after a geometry change, and recalculated.
    void measurementsFollowGeometry();
    // Steps after the recall of a freshly read buffer.
    std::error_code finishLoad();
    // Sketch overlays: the visual or the IR overlay part, null when the image has none.
    CImageOverlayData* overlayPart(bool visual) const;

    // ---- Geometry and measurement recalculation (sysimg_geometry.cpp) ----
    // Serialises every recalculation of every image in the process; always taken before an adapter's IR
    // mutex.
    static Mutex sMeasureCalcMutex;
    // The recalculation proper, under the IR mutex, which it takes after the process-wide one.
    void recalcUnderIrMutex() MORVA_REQUIRES(sMeasureCalcMutex) MORVA_EXCLUDES(mIrMutex);
    // Transforms the buffer's geometry parts; all are replaced, then the system image is told, or nothing
    // changes.
    std::error_code transformGeometry(
        function_ref<VEXO::RESULT(const VEXO::CResourceValue&, VEXO::CResourceValue&)> transform,
        function_ref<VEXO::RESULT()> tellSystemImage);

    std::unique_ptr<VEXO::CServerResourceTree> mOwnedTree;
    std::unique_ptr<VEXO::CImageBuffer> mImageBuffer;
    std::unique_ptr<CSystemImageContainer> mContainer;
    std::unique_ptr<CMeasureRecalc> mRecalc;
    bool mBasicDataUpdated = false;
    // Guards the buffer's IR part and the measurement recalculation.
    mutable Mutex mIrMutex;
    // Guards the buffer's visual part.
    mutable Mutex mVisualMutex;
    // Calibration rows of every text given so far.
    std::unique_ptr<qvz::CalibrationDataParser, CalibrationParserDeleter> mCalibParser;
};

}  // namespace morva::formats::alpha
