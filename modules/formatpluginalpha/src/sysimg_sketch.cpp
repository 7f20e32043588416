// SysImg sketch overlays: a drawn BGRA picture kept in the IR or visual overlay part as an 8-byte header,
// the picture's 32-byte geometry record and a PNG file. A stored PNG is decoded only when its own header
// announces 8-bit samples of 1 to 4 channels at exactly the record's size, so a small file cannot make the
// decoder allocate more than the record (at most 65535 x 65535 pixels) says.

#include <formats/alpha/sysimg.h>

#include <cstring>
#include <system_error>
#include <vector>

#include <imagefile/records/image_overlay_data.h>
#include <imagefile/system_image/image_overlay_data.h>
#include <morva/log.h>
#include <opencv2/imgcodecs.hpp>

namespace morva::formats::alpha {

namespace {

constexpr std::uint16_t kEndianTest = 0x35;
constexpr std::size_t kOverlayHeaderSize = sizeof(IMAGE_OVERLAY_DATA_T);
constexpr std::size_t kSketchHeaderSize = kOverlayHeaderSize + sizeof(_geometric_info_t);

// The PNG signature and the IHDR chunk that must follow it: length 13, type, width, height (big-endian),
// bit depth, colour type.
constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kIhdrEnd = 8 + 8 + 13;

std::uint32_t bigEndian32(const unsigned char* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

// Channels the decoder makes of a colour type at 8 bits (a palette at most 4); 0 for anything else.
int pngChannels(const unsigned char* png, std::size_t size, std::uint32_t& width, std::uint32_t& height) {
    if (size < kIhdrEnd || std::memcmp(png, kPngSignature, sizeof(kPngSignature)) != 0 ||
        bigEndian32(png + 8) != 13 || std::memcmp(png + 12, "IHDR", 4) != 0 || png[24] != 8) {
        return 0;
    }
    width = bigEndian32(png + 16);
    height = bigEndian32(png + 20);
    switch (png[25]) {
        case 0:  // grey
            return 1;
        case 4:  // grey and alpha
            return 2;
        case 2:  // RGB
            return 3;
        case 3:  // palette
        case 6:  // RGBA
            return 4;
        default:
            return 0;
    }
}

std::error_code invalidArgument() {
    return std::make_error_code(std::errc::invalid_argument);
}

}  // namespace

CImageOverlayData* SysImg::overlayPart(bool visual) const {
    return dynamic_cast<CImageOverlayData*>(
        part(visual ? SYSIMG_VISUAL_OVERLAY_DATA : SYSIMG_IR_OVERLAY_DATA));
}

std::error_code SysImg::addSketchOverlay(const filterChain::CPUBuffer& sketch, bool visual) {
    auto* overlay = overlayPart(visual);
    const int width = sketch.getWidth();
    const int height = sketch.getHeight();
    // An empty buffer has no bytes per pixel; a side the geometry record cannot hold is refused too.
    if (overlay == nullptr || sketch.getColorSpace() != ColorSpaceType::bgra ||
        sketch.getPixelType() != filterChain::PixelType::u8c4 || width < 1 || height < 1 ||
        width > UINT16_MAX || height > UINT16_MAX) {
        return invalidArgument();
    }
    cv::Mat matrix;
    if (const auto downloaded = sketch.download(matrix); !downloaded) {
        return downloaded.error();
    }
    std::vector<unsigned char> png;
    try {
        if (!cv::imencode(".png", matrix, png)) {
            png.clear();
        }
    } catch (const cv::Exception&) {
        png.clear();
    }
    if (png.empty()) {
        return std::make_error_code(std::errc::io_error);
    }

    const IMAGE_OVERLAY_DATA_T header{kEndianTest, records::kOverlayFormatPng, 1, 0};
    const auto geometry =
        VEXO::MakeGeometricInfo(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                                static_cast<std::uint16_t>(sketch.getBytesPerPixel()));
    std::vector<char> record(kSketchHeaderSize + png.size());
    std::memcpy(record.data(), &header, sizeof(header));
    std::memcpy(record.data() + kOverlayHeaderSize, &geometry, sizeof(geometry));
    std::memcpy(record.data() + kSketchHeaderSize, png.data(), png.size());
    VEXO::CResourceValue value(record.data(), static_cast<unsigned>(record.size()),
                               VEXO::CResourceValue::COPY_OWN, VEXO::CResourceValue::HINT_NONE,
                               records::kImageOverlayRevision);
    return make_error_code(overlay->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE));
}

std::optional<filterChain::CPUBuffer> SysImg::getSketchOverlay(bool visual) {
    auto* overlay = overlayPart(visual);
    if (overlay == nullptr) {
        return std::nullopt;
    }
    VEXO::CResourceValue value(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    if (overlay->ExtractDataBlock(value, records::kImageOverlayRevision, 0) != VEXO::RES_OK) {
        return std::nullopt;
    }
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned version = 0;
    if (value.GetTransparent(&bytes, size, version, VEXO::CResourceValue::COPY_REFERENCE) != VEXO::RES_OK ||
        bytes == nullptr || size <= kSketchHeaderSize) {
        return std::nullopt;
    }
    const auto* record = reinterpret_cast<const unsigned char*>(bytes);
    _geometric_info_t geometry{};
    VEXO::ReadGeometricInfo(record + kOverlayHeaderSize, sizeof(geometry), geometry);
    const auto* png = record + kSketchHeaderSize;
    const std::size_t pngSize = size - kSketchHeaderSize;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const int channels = pngChannels(png, pngSize, width, height);
    if (channels == 0 || width == 0 || height == 0 || width != geometry.imageWidth ||
        height != geometry.imageHeight || geometry.pixelSize < 1 || geometry.pixelSize > 4) {
        throw std::system_error(invalidArgument(), "The sketch is not a PNG of its record's size");
    }
    const cv::Mat stored(1, static_cast<int>(pngSize), CV_8UC1, const_cast<unsigned char*>(png));
    cv::Mat picture;
    try {
        picture = cv::imdecode(stored, cv::IMREAD_UNCHANGED);
    } catch (const cv::Exception&) {
        picture.release();
    }
    if (picture.empty() || picture.depth() != CV_8U || picture.channels() > channels ||
        picture.cols != static_cast<int>(width) || picture.rows != static_cast<int>(height)) {
        throw std::system_error(invalidArgument(), "The sketch could not be decoded");
    }
    filterChain::CPUBuffer sketch;
    sketch.setColorSpace(ColorSpaceType::bgra);
    if (const auto uploaded = sketch.upload(picture); !uploaded) {
        MORVA_LOG_ERROR("Upload to cpubuffer failed, ec: {}", uploaded.error().message());
        throw std::system_error(uploaded.error());
    }
    return sketch;
}

bool SysImg::isSketchInImage(bool visual) const {
    const auto* overlay = overlayPart(visual);
    return overlay != nullptr && overlay->IsInserted();
}

void SysImg::setSketchVisible(bool visual, bool visible) {
    auto* overlay = overlayPart(visual);
    if (overlay == nullptr || !overlay->IsInserted() || overlay->GetOverlayHeader() == nullptr) {
        return;
    }
    auto* header = static_cast<IMAGE_OVERLAY_DATA_T*>(overlay->GetDataBlockBasePtr());
    header->visible = visible ? 1 : 0;
}

bool SysImg::isSketchVisible(bool visual) const {
    const auto* overlay = overlayPart(visual);
    if (overlay == nullptr || !overlay->IsInserted()) {
        return false;
    }
    const auto* header = overlay->GetOverlayHeader();
    return header != nullptr && header->visible != 0;
}

}  // namespace morva::formats::alpha
