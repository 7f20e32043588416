#include <qvz/qvz_simulator.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

#include <imagefile/color_space.h>
#include <imagefile/geometric_info.h>
#include <imagefile/qvz/qvz_format.h>
#include <imagefile/records/basic_image_data.h>
#include <morva/timezone.h>
#include <qvz/calibration_records.h>
#include <qvz/record_helpers.h>

namespace morva::qvz {

namespace {

// Header, entries and records are copied in host order into a container marked little-endian.
static_assert(std::endian::native == std::endian::little);

constexpr std::size_t kBasicSize = sizeof(BASIC_IMAGE_DATA_T);
constexpr std::size_t kGeometrySize = sizeof(GEOMETRIC_INFO_T);
constexpr char kOrigin[] = "CAP_DEVICE_R3";
constexpr std::uint32_t kBasicVersion = 116;
constexpr std::uint32_t kPixelVersion = 101;
constexpr std::uint32_t kNextIndexId = 3;
constexpr std::uint16_t kFrameRate = 60;
constexpr std::int32_t kBandReserve = 1000;  // signal span kept outside the ramp
constexpr float kRainbowStep = 0.2f;         // pixels per frame

template <typename T>
T readAt(const std::uint8_t* bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

template <typename T>
void writeAt(std::uint8_t* bytes, std::size_t offset, const T& value) {
    std::memcpy(bytes + offset, &value, sizeof value);
}

template <std::size_t N>
void copyText(char (&field)[N], const char* text) {
    std::strncpy(field, text, N - 1);
}

// A live 320 x 240 signal image with a fixed presentation around the ramp's signal.
BASIC_IMAGE_DATA_T templateRecord() {
    BASIC_IMAGE_DATA_T basic;
    std::memset(&basic, 0, sizeof basic);

    GEOMETRIC_INFO_T& geometry = basic.geometricInfo;
    geometry.pixelSize = 2;
    setGeometricSize(geometry, {320, 240});
    geometry.detectorDeep = 16;
    geometry.minMeasRadius = 3;

    OBJECT_PAR_T& object = basic.objectParams;
    object.emissivity = 0.95f;
    object.objectDistance = 1.0f;
    object.ambTemp = 293.15f;
    object.atmTemp = 293.15f;
    object.extOptTemp = 293.15f;
    object.extOptTransm = 1.0f;
    object.relHum = 0.5f;
    object.convCoeff = 6.0f;

    TEMP_CALIB_T& calib = basic.calibParams;
    calib.typeOfPixelValues = 1;
    calib.R = 15922.948f;
    calib.B = 1416.3f;
    calib.F = 1.0f;
    calib.alpha1 = 0.006569f;
    calib.alpha2 = 0.01262f;
    calib.beta1 = -0.002276f;
    calib.beta2 = -0.006677f;
    calib.X = 1.9f;
    setDefaultHighCalibClipping(calib);
    calib.presPrec = 1;

    copyText(basic.calibInfo.cameraName, "Simulator");
    copyText(basic.calibInfo.lensSn, "No Lens");

    basic.adjustParams.normOffset = 0;
    basic.adjustParams.normGain = 1.0f;
    basic.adjustParams.ipixUnderflow = 4;
    basic.adjustParams.ipixOverflow = 65535;
    basic.presentParams.level = 19016;
    basic.presentParams.span = 2224;
    basic.displayParams.zoomFactor = 1.0f;

    DISTR_DATA_T& distr = basic.distrData;
    copyText(distr.imgName, "Live");
    distr.distrLive = 1;
    distr.curGlobalGain = 1.0f;
    distr.focusDistance = 1.0f;
    distr.imageFreq = 30;
    return basic;
}

tagVEXOFILEHEAD makeHeader(std::uint32_t entries) {
    tagVEXOFILEHEAD header{};
    std::memcpy(&header.formatId, VEXO::QVZ_MAGIC, sizeof VEXO::QVZ_MAGIC);
    std::memcpy(header.creator, kOrigin, sizeof kOrigin - 1);
    header.version = VEXO::QVZ_VERSION_PLAIN;
    header.indexOffset = VEXO::QVZ_INDEX_OFFSET;
    header.indexEntries = entries;
    header.nextIndexId = kNextIndexId;
    header.swapIndicator = VEXO::QVZ_SWAP_LITTLE_ENDIAN;
    return header;
}

tagVEXOFILEINDEX makeEntry(std::uint16_t mainTag, std::uint32_t version, std::size_t offset,
                           std::size_t size) {
    tagVEXOFILEINDEX entry{};
    entry.mainTag = mainTag;
    entry.version = version;
    entry.dataOffset = static_cast<std::uint32_t>(offset);
    entry.dataSize = static_cast<std::uint32_t>(size);
    return entry;
}

// The record every container starts from, made once.
const BASIC_IMAGE_DATA_T& qvzHeaderData() {
    static const BASIC_IMAGE_DATA_T data = templateRecord();
    return data;
}

// n pixels (Y, Cb, Cr; full range) running red, green, blue and back to red.
std::vector<std::uint8_t> createRainbowLine(int n) {
    std::vector<std::uint8_t> line(static_cast<std::size_t>(std::max(n, 0)) * 3);
    const int t = n / 3;
    const int u = 2 * n / 3;
    for (int i = 0; i < n; ++i) {
        RGB_T rgb;
        if (i < t) {
            const int b = i * 255 / t;
            rgb = {static_cast<std::uint8_t>(255 - b), static_cast<std::uint8_t>(b), 0};
        } else if (i < u) {
            const int b = (i - t) * 255 / (u - t);
            rgb = {0, static_cast<std::uint8_t>(255 - b), static_cast<std::uint8_t>(b)};
        } else {
            const int b = (i - u) * 255 / (n - u);
            rgb = {static_cast<std::uint8_t>(b), 0, static_cast<std::uint8_t>(255 - b)};
        }
        YCBCR_T ycc;
        ConvertRGBtoYCBCR(&rgb, &ycc, COLOR_SPACE_YCBCR_JFIF);
        line[3 * static_cast<std::size_t>(i)] = ycc.Y;
        line[3 * static_cast<std::size_t>(i) + 1] = ycc.Cb;
        line[3 * static_cast<std::size_t>(i) + 2] = ycc.Cr;
    }
    return line;
}

// Where the blocks of a container lie, all checked to fit 32-bit offsets.
struct Layout {
    std::uint32_t entries = 0;
    std::size_t basic = 0;
    std::size_t irRecord = 0;
    std::size_t irBytes = 0;  // record with geometry
    std::size_t visualRecord = 0;
    std::size_t visualBytes = 0;
    std::size_t total = 0;
};

Layout planLayout(Size ir, Size visual, bool withVisual) {
    GEOMETRIC_INFO_T check{};
    setGeometricSize(check, ir);  // throws for sizes the record cannot hold
    Layout layout;
    layout.entries = withVisual ? 3 : 2;
    layout.basic = VEXO::QVZ_HEADER_SIZE + layout.entries * VEXO::QVZ_INDEX_ENTRY_SIZE;
    layout.irRecord = layout.basic + kBasicSize;
    layout.irBytes = kGeometrySize + std::size_t{check.imageWidth} * check.imageHeight * 2;
    layout.visualRecord = layout.irRecord + layout.irBytes;
    layout.total = layout.visualRecord;
    if (withVisual) {
        setGeometricSize(check, visual);
        layout.visualBytes = kGeometrySize + std::size_t{check.imageWidth} * check.imageHeight * 3;
        layout.total += layout.visualBytes;
    }
    if (layout.total > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::invalid_argument("Container size must not exceed INT32_MAX (2147483647)");
    }
    return layout;
}

constexpr std::size_t kImageInfoOffset = offsetof(BASIC_IMAGE_DATA_T, imageInfo);
constexpr std::size_t kFrameRateOffset =
    offsetof(BASIC_IMAGE_DATA_T, distrData) + offsetof(DISTR_DATA_T, imageFreq);

}  // namespace

QVZSimulator::QVZSimulator() : QVZSimulator(true) {}

QVZSimulator::QVZSimulator(bool visualEnabled)
    : mVisualEnabled(visualEnabled), mTimeZoneOffset(timezone::getCurrentTimezoneOffset()) {}

void QVZSimulator::create(Size irSize, Size visualSize) {
    // Everything is built aside first, so that a refused size leaves the previous frames untouched.
    const Layout layout = planLayout(irSize, visualSize, mVisualEnabled);
    std::vector<std::uint8_t> container(layout.total);
    std::uint8_t* bytes = container.data();

    writeAt(bytes, 0, makeHeader(layout.entries));
    BASIC_IMAGE_DATA_T basic = qvzHeaderData();
    setGeometricSize(basic.geometricInfo, irSize);
    basic.geometricInfo.stripeFields = 0;
    writeAt(bytes, layout.basic, basic);
    writeAt(bytes, layout.irRecord, basic.geometricInfo);
    writeAt(bytes, VEXO::QVZ_INDEX_OFFSET,
            makeEntry(QVZ_TAG_BASIC_IMAGE_DATA, kBasicVersion, layout.basic, kBasicSize));
    writeAt(bytes, VEXO::QVZ_INDEX_OFFSET + VEXO::QVZ_INDEX_ENTRY_SIZE,
            makeEntry(QVZ_TAG_IR_PIXELS, kPixelVersion, layout.irRecord, layout.irBytes));

    std::vector<std::uint8_t> rainbow;
    if (mVisualEnabled) {
        writeAt(bytes, VEXO::QVZ_INDEX_OFFSET + 2 * VEXO::QVZ_INDEX_ENTRY_SIZE,
                makeEntry(QVZ_TAG_VISUAL_PIXELS, kPixelVersion, layout.visualRecord, layout.visualBytes));
        GEOMETRIC_INFO_T visual = basic.geometricInfo;
        visual.pixelSize = 3;
        setGeometricSize(visual, visualSize);
        writeAt(bytes, layout.visualRecord, visual);
        rainbow = createRainbowLine(visualSize.width);
    }

    const std::size_t irPixels = static_cast<std::size_t>(irSize.width) * irSize.height;
    std::vector<std::int16_t> background(irPixels);
    std::vector<std::int16_t> band(static_cast<std::size_t>(irSize.width) * (irSize.height / 10));

    mContainer = std::move(container);
    mBackground = std::move(background);
    mBand = std::move(band);
    mRainbowLine = std::move(rainbow);
    mIrSize = irSize;
    mVisualSize = visualSize;
    mBasicOffset = layout.basic;
    mIrPixelOffset = layout.irRecord + kGeometrySize;
    mVisualPixelOffset = mVisualEnabled ? layout.visualRecord + kGeometrySize : 0;
    mFrameCounter = 0;
    mRainbowPosition = 0;

    stampTime();
    paintSources(basic.presentParams.level, basic.presentParams.span);
    copyInfrared();
    if (mVisualEnabled) {
        paintRainbow(0);
    }
}

void QVZSimulator::paintSources(std::int32_t level, std::int32_t span) {
    const std::int32_t width = mIrSize.width;
    const std::int32_t height = mIrSize.height;
    const std::int32_t start = level - (span - kBandReserve) / 2;
    const std::int32_t step = (span - kBandReserve) / height;
    for (std::int32_t row = 0; row < height; ++row) {
        const auto value = static_cast<std::int16_t>(start + row * step);
        std::fill_n(mBackground.begin() + static_cast<std::ptrdiff_t>(row) * width, width, value);
    }
    const std::int32_t bandRows = height / 10;
    if (bandRows == 0) {
        return;
    }
    const std::int32_t bandStep = (span - kBandReserve) / bandRows;
    for (std::int32_t row = 0; row < bandRows; ++row) {
        const auto value = static_cast<std::int16_t>(start + row * bandStep);
        std::fill_n(mBand.begin() + static_cast<std::ptrdiff_t>(row) * width, width, value);
    }
}

void QVZSimulator::requireContainer() const {
    if (mContainer.empty()) {
        throw std::logic_error("QVZSimulator::create must run before frames are updated");
    }
}

void QVZSimulator::stampTime() {
    auto info = readAt<IMAGEINFO_T>(mContainer.data(), mBasicOffset + kImageInfoOffset);
    setImageTimeInfo(info, std::chrono::system_clock::now(), mTimeZoneOffset);
    writeAt(mContainer.data(), mBasicOffset + kImageInfoOffset, info);
    writeAt(mContainer.data(), mBasicOffset + kFrameRateOffset, kFrameRate);
}

// The ramp, with band row k on image row r where k = r - counter + bandRows: the band enters at the top,
// moves down one row per frame and leaves at the bottom.
void QVZSimulator::copyInfrared() {
    std::uint8_t* pixels = mContainer.data() + mIrPixelOffset;
    std::memcpy(pixels, mBackground.data(), mBackground.size() * sizeof(std::int16_t));

    const std::int32_t bandRows = mIrSize.height / 10;
    const std::int32_t first = std::max(0, mFrameCounter - bandRows);
    const std::int32_t last = std::min(mFrameCounter, mIrSize.height);
    if (last <= first) {
        return;
    }
    const auto rowBytes = static_cast<std::size_t>(mIrSize.width) * sizeof(std::int16_t);
    const auto bandRow = static_cast<std::size_t>(first - mFrameCounter + bandRows);
    std::memcpy(pixels + static_cast<std::size_t>(first) * rowBytes,
                mBand.data() + bandRow * static_cast<std::size_t>(mIrSize.width),
                static_cast<std::size_t>(last - first) * rowBytes);
}

void QVZSimulator::paintRainbow(int shift) {
    const std::size_t lineBytes = mRainbowLine.size();
    const auto rows = static_cast<std::size_t>(mVisualSize.height);
    if (mVisualPixelOffset > mContainer.size() || rows * lineBytes > mContainer.size() - mVisualPixelOffset) {
        throw std::invalid_argument("Too many elements");
    }
    // Rotated left by whole pixels; a shift of the whole width is no rotation.
    const std::size_t shiftBytes = static_cast<std::size_t>(shift % mVisualSize.width) * 3;
    std::uint8_t* first = mContainer.data() + mVisualPixelOffset;
    std::memcpy(first, mRainbowLine.data() + shiftBytes, lineBytes - shiftBytes);
    std::memcpy(first + lineBytes - shiftBytes, mRainbowLine.data(), shiftBytes);
    for (std::size_t row = 1; row < rows; ++row) {
        std::memcpy(first + row * lineBytes, first, lineBytes);
    }
}

void QVZSimulator::updateNextFrame() {
    requireContainer();
    stampTime();
    copyInfrared();
    const std::int32_t bandRows = mIrSize.height / 10;
    if (++mFrameCounter >= mIrSize.height + bandRows) {
        mFrameCounter = 0;
    }
    if (!mVisualEnabled) {
        return;
    }
    const auto previous = static_cast<int>(mRainbowPosition);
    float position = mRainbowPosition + kRainbowStep;
    if (position > static_cast<float>(mVisualSize.width)) {
        position = 0;
    }
    mRainbowPosition = position;
    if (static_cast<int>(position) != previous) {
        paintRainbow(static_cast<int>(position));
    }
}

void QVZSimulator::updateTimestamp() {
    requireContainer();
    stampTime();
}

}  // namespace morva::qvz
