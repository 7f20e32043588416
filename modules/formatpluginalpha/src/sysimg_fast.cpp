// SysImg fast path and part insertion: single container parts put straight into the buffer and the system
// image (live frames), JPEG-LS IR parts decoded on the way. Every pixel block is checked here, once, against
// the bytes really there: the pixel facets read what was inserted without checking again.

#include <formats/alpha/sysimg.h>

#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>

#include <formats/errors.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/pixel_codecs.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/fusion_data.h>
#include <imagefile/system_image/pixel_data.h>

namespace morva::formats::alpha {

namespace {

constexpr std::uint16_t kSubTagRaw = 2;
constexpr std::uint16_t kSubTagJpegLs = 4;
constexpr std::uint16_t kIrPixelSize = 2;
constexpr std::uint16_t kVisualPixelSize = 3;
constexpr unsigned kPartVersion = 100;
constexpr std::uint64_t kHeaderSize = sizeof(tagVEXOFILEHEAD);
constexpr std::uint64_t kIndexSize = sizeof(tagVEXOFILEINDEX);
// The largest decoded block: a container is at most INT32_MAX bytes.
constexpr std::uint64_t kMaxBlockBytes = INT32_MAX;
constexpr LATCH_MODE_T kLatchFromRecord = 3;

std::uint16_t swap16(std::uint16_t value) {
    return static_cast<std::uint16_t>((value >> 8) | (value << 8));
}

std::uint32_t swap32(std::uint32_t value) {
    return __builtin_bswap32(value);
}

void swapHeader(tagVEXOFILEHEAD& head) {
    for (auto* field : {&head.formatId, &head.version, &head.indexOffset, &head.indexEntries,
                        &head.nextIndexId, &head.imageSize, &head.imageCount, &head.headerCrc}) {
        *field = swap32(*field);
    }
    head.swapIndicator = swap16(head.swapIndicator);
    for (auto& word : head.reserved) {
        word = swap16(word);
    }
}

void swapIndex(tagVEXOFILEINDEX& entry) {
    entry.mainTag = swap16(entry.mainTag);
    entry.subTag = swap16(entry.subTag);
    for (auto* field : {&entry.version, &entry.indexId, &entry.dataOffset, &entry.dataSize, &entry.reserved1,
                        &entry.reserved2, &entry.dataCrc}) {
        *field = swap32(*field);
    }
}

std::error_code badPixels() {
    return formats::make_error_code(errc::invalidPixelData);
}

// A raw block of dataSize bytes: a header of the wanted pixel size, a picture, and all its pixels.
std::error_code checkBlock(const _geometric_info_t* block, std::uint64_t dataSize, std::uint16_t pixelSize) {
    if (block == nullptr || dataSize < sizeof(_geometric_info_t)) {
        return badPixels();
    }
    _geometric_info_t header;
    std::memcpy(&header, block, sizeof(header));
    if (header.pixelSize != pixelSize || header.imageWidth == 0 || header.imageHeight == 0 ||
        dataSize < VEXO::PixelBlockBytes(header)) {
        return badPixels();
    }
    return {};
}

// Every field of the basic data's geometry takes the pixel header's value unless that is 0 and the basic
// data already holds one: a zero in the header never clears a set value.
void mergeGeometry(_geometric_info_t& basic, const _geometric_info_t& pixels) {
    const auto merge = [](auto& target, auto source) {
        if (target == 0 || source != 0) {
            target = source;
        }
    };
    merge(basic.pixelSize, pixels.pixelSize);
    merge(basic.imageWidth, pixels.imageWidth);
    merge(basic.imageHeight, pixels.imageHeight);
    merge(basic.upperLeftX, pixels.upperLeftX);
    merge(basic.upperLeftY, pixels.upperLeftY);
    merge(basic.firstValidX, pixels.firstValidX);
    merge(basic.lastValidX, pixels.lastValidX);
    merge(basic.firstValidY, pixels.firstValidY);
    merge(basic.lastValidY, pixels.lastValidY);
    merge(basic.detectorDeep, pixels.detectorDeep);
    merge(basic.detectorID, pixels.detectorID);
    merge(basic.upSampling, pixels.upSampling);
    merge(basic.frameCtr, pixels.frameCtr);
    merge(basic.minMeasRadius, pixels.minMeasRadius);
    merge(basic.stripeFields, pixels.stripeFields);
    merge(basic.fraction, pixels.fraction);
    merge(basic.frameCtr_MSB, pixels.frameCtr_MSB);
}

}  // namespace

std::variant<std::error_code, DecompressedPixels> decompressIrPixels(const tagVEXOFILEINDEX& index,
                                                                     const _geometric_info_t* pixels) {
    DecompressedPixels result;
    result.index = index;
    result.pixels = pixels;
    if (index.subTag != kSubTagJpegLs) {
        if (const auto error = checkBlock(pixels, index.dataSize, kIrPixelSize)) {
            return error;
        }
        return result;
    }
    if (pixels == nullptr || index.dataSize < sizeof(_geometric_info_t)) {
        return badPixels();
    }
    _geometric_info_t header;
    std::memcpy(&header, pixels, sizeof(header));
    const std::uint64_t n = VEXO::PixelBytes(header);
    // The decoded part's size goes into a 32-bit index field: refuse before allocating what cannot fit.
    if (header.pixelSize != kIrPixelSize || n == 0 || n + sizeof(header) > kMaxBlockBytes) {
        return badPixels();
    }
    result.owned.assign(n + sizeof(header), 0);
    const auto* stream = reinterpret_cast<const unsigned char*>(pixels) + sizeof(header);
    VEXO::CJPEGLScompress codec;
    if (codec.Decompress(stream, index.dataSize - static_cast<unsigned>(sizeof(header)), header.imageWidth,
                         header.imageHeight, static_cast<unsigned short>(header.pixelSize * 8),
                         result.owned.data() + sizeof(header)) != VEXO::RES_OK) {
        return badPixels();
    }
    std::memcpy(result.owned.data(), &header, sizeof(header));
    result.index.subTag = kSubTagRaw;
    result.index.dataSize = static_cast<std::uint32_t>(result.owned.size());
    result.pixels = reinterpret_cast<const _geometric_info_t*>(result.owned.data());
    return result;
}

std::error_code SysImg::loadQvzFast(span<const unsigned char> qvz) {
    const std::uint64_t size = qvz.size();
    if (size < kHeaderSize + kIndexSize) {
        throw std::logic_error("Invalid QVZ buffer");
    }
    tagVEXOFILEHEAD head;
    std::memcpy(&head, qvz.data(), sizeof(head));
    const bool swapped = head.swapIndicator != 1;
    if (swapped) {
        swapHeader(head);
    }
    std::optional<QvzPart<_geometric_info_t>> ir;
    std::optional<tagVEXOFILEINDEX> visual;
    std::optional<QvzPart<BASIC_IMAGE_DATA_T>> basic;
    std::optional<QvzPart<FUSION_DATA_T>> fusion;
    std::optional<QvzPart<GPS_DATA_T>> gps;
    for (std::uint64_t i = 0; i < head.indexEntries; ++i) {
        if (kHeaderSize + kIndexSize * (i + 1) > size) {
            throw std::out_of_range("Invalid QVZ buffer - too many indices");
        }
        tagVEXOFILEINDEX entry;
        std::memcpy(&entry, qvz.data() + kHeaderSize + kIndexSize * i, sizeof(entry));
        if (swapped) {
            swapIndex(entry);
        }
        if (std::uint64_t{entry.dataOffset} + entry.dataSize > size) {
            throw std::invalid_argument("Too many elements");
        }
        const auto* data = qvz.data() + entry.dataOffset;
        switch (entry.mainTag) {
            case QVZ_TAG_IR_PIXELS:
                ir = QvzPart<_geometric_info_t>{entry, reinterpret_cast<const _geometric_info_t*>(data)};
                break;
            case QVZ_TAG_VISUAL_PIXELS:
                visual = entry;
                break;
            case QVZ_TAG_BASIC_IMAGE_DATA:
                basic = QvzPart<BASIC_IMAGE_DATA_T>{entry, reinterpret_cast<const BASIC_IMAGE_DATA_T*>(data)};
                break;
            case QVZ_TAG_FUSION:
                fusion = QvzPart<FUSION_DATA_T>{entry, reinterpret_cast<const FUSION_DATA_T*>(data)};
                break;
            case QVZ_TAG_GPS:
                gps = QvzPart<GPS_DATA_T>{entry, reinterpret_cast<const GPS_DATA_T*>(data)};
                break;
            default:
                return loadImage(qvz, true);
        }
    }
    if (!ir) {
        throw std::logic_error("Invalid QVZ buffer, no IR pixels found");
    }
    // Everything is checked before the first part goes in, so a refused frame changes nothing.
    const auto* visualPixels =
        visual ? reinterpret_cast<const _geometric_info_t*>(qvz.data() + visual->dataOffset) : nullptr;
    if (visual) {
        if (const auto error = checkBlock(visualPixels, visual->dataSize, kVisualPixelSize)) {
            return error;
        }
    }
    if ((basic && basic->index.dataSize < sizeof(BASIC_IMAGE_DATA_T)) ||
        (fusion && fusion->index.dataSize < sizeof(FUSION_DATA_T)) ||
        (gps && gps->index.dataSize < sizeof(GPS_DATA_T))) {
        return make_error_code(VEXO::ERR_BAD_DATA);
    }
    if (const auto error = insertIrAndDc(*ir, visualPixels, basic ? &*basic : nullptr)) {
        return error;
    }
    if (fusion) {
        if (const auto error = updateFusion(*fusion)) {
            return error;
        }
    }
    if (gps) {
        return insertGps(*gps);
    }
    return {};
}

std::error_code SysImg::insertIrAndDc(const QvzPart<_geometric_info_t>& ir, const _geometric_info_t* visual,
                                      const QvzPart<BASIC_IMAGE_DATA_T>* basic) {
    auto decoded = decompressIrPixels(ir.index, ir.data);
    if (const auto* error = std::get_if<std::error_code>(&decoded)) {
        return *error;
    }
    if (visual != nullptr) {
        // Only the header is known here: the block's own size must at least be a visual one.
        _geometric_info_t header;
        std::memcpy(&header, visual, sizeof(header));
        if (header.pixelSize != kVisualPixelSize || header.imageWidth == 0 || header.imageHeight == 0) {
            return badPixels();
        }
    }
    if (basic != nullptr) {
        if (const auto error = updateBasicData(*basic)) {
            return error;
        }
    }
    const auto& pixels = std::get<DecompressedPixels>(decoded);
    if (const auto error = insertIr(pixels.index, pixels.pixels)) {
        return error;
    }
    return visual != nullptr ? insertDc(visual) : std::error_code{};
}

std::error_code SysImg::insertIr(const tagVEXOFILEINDEX& index, const _geometric_info_t* pixels) {
    auto decoded = decompressIrPixels(index, pixels);
    if (const auto* error = std::get_if<std::error_code>(&decoded)) {
        return *error;
    }
    const auto& block = std::get<DecompressedPixels>(decoded);
    _geometric_info_t header;
    std::memcpy(&header, block.pixels, sizeof(header));
    auto* basic = basicPart();
    const auto keptGeometry = *basic->GetGeometricInfo();
    mergeGeometry(*basic->GetGeometricInfo(), header);
    {
        MutexLock lock(mIrMutex);
        if (const auto error = putTaggedPart(QVZ_TAG_IR_PIXELS, block.index.subTag, block.pixels,
                                             block.index.dataSize, block.index.version)) {
            *basic->GetGeometricInfo() = keptGeometry;
            return error;
        }
    }
    setRecalledState();
    if (const auto error = insertTagValue(QVZ_TAG_IR_PIXELS, SYSIMG_PIXEL_DATA)) {
        *basic->GetGeometricInfo() = keptGeometry;
        return error;
    }
    basic->RecalcLatchMode(kLatchFromRecord, CSystemImagePart::LATCH_LEVEL_SPAN_DERIVE,
                           CSystemImagePart::LOCK_NOTIFY_NONE);
    basic->GetDistrData()->visualImage = 0;
    if (auto* fusion = getFusionData()) {
        const bool keepArea = fusion->fusionMode == 2 && fusion->lastFusionX != 0 && fusion->lastFusionY != 0;
        if (!keepArea) {
            fusion->lastFusionX = static_cast<std::uint16_t>(header.imageWidth - 1);
            fusion->lastFusionY = static_cast<std::uint16_t>(header.imageHeight - 1);
        }
    }
    if (auto* measure = getMeasureData()) {
        const auto* inserted = getGeometricInfo();
        const int width = inserted != nullptr ? inserted->imageWidth : 0;
        const int height = inserted != nullptr ? inserted->imageHeight : 0;
        VEXO::CVexoRect rect;
        rect.Set(0, 0, width - 1, height - 1);
        measure->SetFramebufRect(rect);
    }
    recalcMeasure();
    return {};
}

void SysImg::setRecalledState() {
    auto* image = getSystemImage();
    // A change of state makes every part's data stale; parts the frame already put in stay current.
    std::array<bool, SYSIMG_PART_COUNT> current{};
    for (int slot = 0; slot < SYSIMG_PART_COUNT; ++slot) {
        const auto* entry = part(static_cast<SYSIMG_PART_NAME_T>(slot));
        current[slot] = entry != nullptr && entry->IsInserted();
    }
    image->SetDistrState(2);
    for (int slot = 0; slot < SYSIMG_PART_COUNT; ++slot) {
        if (current[slot]) {
            part(static_cast<SYSIMG_PART_NAME_T>(slot))->UpdateInsertCount();
        }
    }
}

std::error_code SysImg::insertDc(const _geometric_info_t* visualPixels) {
    MutexLock lock(mVisualMutex);
    if (visualPixels == nullptr) {
        return badPixels();
    }
    _geometric_info_t header;
    std::memcpy(&header, visualPixels, sizeof(header));
    if (header.pixelSize != kVisualPixelSize || header.imageWidth == 0 || header.imageHeight == 0) {
        return badPixels();
    }
    if (const auto error = putTaggedPart(QVZ_TAG_VISUAL_PIXELS, 1, visualPixels,
                                         VEXO::PixelBlockBytes(header), kPartVersion)) {
        return error;
    }
    return insertTagValue(QVZ_TAG_VISUAL_PIXELS, SYSIMG_VISUAL_PIXEL_DATA);
}

template <typename Record>
std::error_code SysImg::insertRecord(QVZ_TAG_MAIN_T tag, SYSIMG_PART_NAME_T slot,
                                     const QvzPart<Record>& part) {
    if (part.data == nullptr || part.index.dataSize < sizeof(Record)) {
        return make_error_code(VEXO::ERR_BAD_DATA);
    }
    if (const auto error = putTaggedPart(tag, 1, part.data, part.index.dataSize, part.index.version)) {
        return error;
    }
    return insertTagValue(tag, slot);
}

std::error_code SysImg::insertBasicData(const QvzPart<BASIC_IMAGE_DATA_T>& part) {
    return insertRecord(QVZ_TAG_BASIC_IMAGE_DATA, SYSIMG_BASIC_IMAGE_DATA, part);
}

std::error_code SysImg::insertFusion(const QvzPart<FUSION_DATA_T>& part) {
    return insertRecord(QVZ_TAG_FUSION, SYSIMG_FUSION_DATA, part);
}

std::error_code SysImg::insertGps(const QvzPart<GPS_DATA_T>& part) {
    return insertRecord(QVZ_TAG_GPS, SYSIMG_GPS_DATA, part);
}

std::error_code SysImg::updateBasicData(const QvzPart<BASIC_IMAGE_DATA_T>& part) {
    auto* basic = basicPart();
    if (!basic->IsInserted()) {
        return insertBasicData(part);
    }
    const BASIC_IMAGE_DATA_T kept = *basic->GetBasicImageData();
    if (const auto error = insertBasicData(part)) {
        return error;
    }
    // The first update takes the new record whole; later ones keep what the user set in the image.
    if (mBasicDataUpdated) {
        auto& record = *basic->GetBasicImageData();
        record.objectParams = kept.objectParams;
        record.presentParams = kept.presentParams;
        record.extendedPresentParams = kept.extendedPresentParams;
    }
    mBasicDataUpdated = true;
    return {};
}

std::error_code SysImg::updateFusion(const QvzPart<FUSION_DATA_T>& part) {
    auto* current = getFusionData();
    if (current == nullptr) {
        return insertFusion(part);
    }
    const FUSION_DATA_T kept = *current;
    if (const auto error = insertFusion(part)) {
        return error;
    }
    // The alignment of visual to IR comes from the new part; the fusion settings stay as they were.
    auto& record = *getFusionData();
    FUSION_DATA_T merged = kept;
    merged.zoomFactor = record.zoomFactor;
    merged.xpanVal = record.xpanVal;
    merged.ypanVal = record.ypanVal;
    merged.rotateDeg = record.rotateDeg;
    std::memcpy(&merged.refDCX1, &record.refDCX1,
                offsetof(FUSION_DATA_T, refIRY3) + sizeof(record.refIRY3) - offsetof(FUSION_DATA_T, refDCX1));
    merged.originalMode = record.originalMode;
    record = merged;
    return {};
}

}  // namespace morva::formats::alpha
