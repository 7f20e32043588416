// SysImg calibration data and empty images: a camera that streams raw frames first gets an empty image of
// its sensor's size, then its radiometric and fusion records from the camera's calibration text. The text
// is read by the container library's calibration parser; rows of later texts merge into earlier ones.

#include <formats/alpha/sysimg.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include <imagefile/system_image/basic_image_data.h>
#include <qvz/calibration_data_parser.h>
#include <qvz/calibration_records.h>
#include <qvz/default_records.h>
#include <qvz/fusion_calibration.h>
#include <qvz/gain_mode.h>
#include <qvz/record_helpers.h>

namespace morva::formats::alpha {

namespace {

constexpr unsigned kPartVersion = 100;
constexpr unsigned kBasicDataVersion = 116;
constexpr unsigned kFusionVersion = 102;
constexpr unsigned kPaletteVersion = 105;
constexpr std::uint16_t kSubTag = 1;
constexpr std::uint16_t kIrPixelSize = 2;
constexpr std::uint16_t kVisualPixelSize = 3;
constexpr std::size_t kPaletteHeaderSize = 112;

// A zeroed header of that size and pixel size; sides outside 1 to 65535 throw std::invalid_argument.
_geometric_info_t blockHeader(Size size, std::uint16_t pixelSize) {
    _geometric_info_t header{};
    qvz::setGeometricSize(header, size);
    header.pixelSize = pixelSize;
    return header;
}

// A block of header and zeroed pixels.
std::vector<char> zeroedBlock(const _geometric_info_t& header) {
    std::vector<char> block(VEXO::PixelBlockBytes(header), 0);
    std::memcpy(block.data(), &header, sizeof(header));
    return block;
}

}  // namespace

void CalibrationParserDeleter::operator()(qvz::CalibrationDataParser* parser) const noexcept {
    delete parser;
}

std::error_code SysImg::parseCalibrationData(span<const unsigned char> text) {
    std::unique_ptr<qvz::CalibrationDataParser, CalibrationParserDeleter> parsed;
    try {
        parsed.reset(new qvz::CalibrationDataParser(text));
    } catch (const std::out_of_range&) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    if (mCalibParser == nullptr) {
        mCalibParser = std::move(parsed);
    } else {
        mCalibParser->insertFrom(*parsed);
    }
    const auto& parser = *mCalibParser;

    const auto calibration = qvz::parseFusionCalibration(parser);
    if (auto* fusion = getFusionData()) {
        qvz::parseFusionData(*fusion, parser);
        qvz::calculatePanning(*fusion, calibration);
    } else {
        FUSION_DATA_T record{};
        qvz::parseFusionData(record, parser);
        qvz::calculatePanning(record, calibration);
        QvzPart<FUSION_DATA_T> part;
        part.index.mainTag = QVZ_TAG_FUSION;
        part.index.subTag = kSubTag;
        part.index.version = kFusionVersion;
        part.index.dataSize = sizeof(record);
        part.data = &record;
        if (const auto error = insertFusion(part)) {
            return error;
        }
    }

    if (getBasicImageData() != nullptr) {
        auto* basic = basicPart();
        const auto& names = qvz::calibResourceNames(qvz::GainMode::high);
        qvz::parseCalibInfo(*basic->GetCalibParameters(), parser, names);
        qvz::parseObjectParameters(*basic->GetObjectParameters(), parser);
        qvz::parseAdjustParams(*basic->GetAdjustParameters(), parser, names);
        qvz::parseDistrData(*basic->GetDistrData(), parser, names);
        qvz::parseCalibParameters(*basic->GetCalibInfo(), parser);
        // Sets the converter up again from the changed records.
        basic->GetMeasureConv();
    }
    recalcMeasure();
    return {};
}

std::error_code SysImg::loadNOP(Size size, std::optional<Size> visualSize) {
    // Every size is checked before anything changes.
    const auto basic = qvz::createDefaultBasicData(size);
    const auto ir = zeroedBlock(blockHeader(size, kIrPixelSize));
    std::vector<char> visual;
    if (visualSize) {
        visual = zeroedBlock(blockHeader(*visualSize, kVisualPixelSize));
    }
    const auto fusion = qvz::createDefaultFusionData(basic);
    const auto palette = qvz::createDefaultPalette();

    // The parts go into a fresh buffer that replaces the image only when all of them went in.
    const auto build = [&](VEXO::CImageBuffer& buffer) -> unsigned {
        const auto add = [&buffer](QVZ_TAG_MAIN_T tag, const void* data, std::size_t bytes,
                                   unsigned version) {
            return buffer.AddPart(tag, kSubTag, static_cast<const char*>(data), static_cast<unsigned>(bytes),
                                  version, VEXO::CResourceValue::COPY_OWN);
        };
        auto result = add(QVZ_TAG_BASIC_IMAGE_DATA, &basic, sizeof(basic), kBasicDataVersion);
        if (result == VEXO::RES_OK) {
            result = add(QVZ_TAG_IR_PIXELS, ir.data(), ir.size(), kPartVersion);
        }
        if (result == VEXO::RES_OK && visualSize) {
            result = add(QVZ_TAG_VISUAL_PIXELS, visual.data(), visual.size(), kPartVersion);
            if (result == VEXO::RES_OK) {
                result = add(QVZ_TAG_FUSION, &fusion, sizeof(fusion), kFusionVersion);
            }
        }
        if (result == VEXO::RES_OK) {
            result = add(QVZ_TAG_PALETTE, palette.first,
                         kPaletteHeaderSize + std::size_t{3} * palette.first->noOfColors, kPaletteVersion);
        }
        return result;
    };
    if (const auto error = loadImage(build, false)) {
        return error;
    }
    basicPart()->GetMeasureConv();
    return {};
}

}  // namespace morva::formats::alpha
