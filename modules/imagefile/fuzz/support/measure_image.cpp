#include "measure_image.h"

#include <algorithm>
#include <cstring>

#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/qvz/qvz_fileformat.h>
#include <imagefile/qvz/qvz_format.h>
#include <imagefile/system_image/system_image_container.h>

namespace measure_fuzz {

BASIC_IMAGE_DATA_T BasicImageData(std::uint16_t width, std::uint16_t height) {
    BASIC_IMAGE_DATA_T record{};
    record.geometricInfo = VEXO::MakeGeometricInfo(width, height, 2);
    record.geometricInfo.firstValidX = 1;
    record.geometricInfo.lastValidY = static_cast<std::uint16_t>(height - 2);
    record.objectParams.emissivity = 0.9f;
    record.objectParams.ambTemp = 293.15f;
    record.objectParams.atmTemp = 293.15f;
    record.objectParams.extOptTemp = 293.15f;
    record.objectParams.extOptTransm = 1.0f;
    record.calibParams.R = 16000.0f;
    record.calibParams.B = 1400.0f;
    record.calibParams.F = 1.0f;
    record.calibParams.TMaxClip = 600.0f;
    record.calibParams.TMinClip = 200.0f;
    record.calibParams.TMaxWarn = 590.0f;
    record.calibParams.TMinWarn = 210.0f;
    record.adjustParams.normGain = 1.0f;
    return record;
}

std::vector<char> RecordBytes(const BASIC_IMAGE_DATA_T& record) {
    std::vector<char> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

std::vector<char> BasicRecord(std::uint16_t width, std::uint16_t height) {
    return RecordBytes(BasicImageData(width, height));
}

std::vector<char> ImageFile(const std::vector<char>& basicRecord, std::uint16_t width, std::uint16_t height,
                            const std::vector<std::uint16_t>& signals, const std::vector<TaggedPart>& parts) {
    const GEOMETRIC_INFO_T info = VEXO::MakeGeometricInfo(width, height, 2);
    std::vector<char> block(static_cast<std::size_t>(VEXO::PixelBlockBytes(info)));
    std::memcpy(block.data(), &info, sizeof info);
    if (!signals.empty()) {
        std::memcpy(block.data() + sizeof info, signals.data(),
                    std::min(signals.size() * 2, block.size() - sizeof info));
    }
    VEXO::CImageBuffer source(VEXO::CImageBuffer::READ_LOAD_PARTS | VEXO::CImageBuffer::READ_TAG_LIST);
    source.SetFileMode(VEXO::CFileFormat::FILEFORMAT_QVZ);
    source.AddPart(QVZ_TAG_BASIC_IMAGE_DATA, 1, basicRecord.data(), static_cast<unsigned>(basicRecord.size()),
                   records::kBasicImageDataRevision, VEXO::CResourceValue::COPY_OWN);
    source.AddPart(QVZ_TAG_IR_PIXELS, 1, block.data(), static_cast<unsigned>(block.size()), 100,
                   VEXO::CResourceValue::COPY_OWN);
    for (const TaggedPart& part : parts) {
        source.AddPart(static_cast<QVZ_TAG_MAIN_T>(part.tag), 1, part.bytes.data(),
                       static_cast<unsigned>(part.bytes.size()), part.version,
                       VEXO::CResourceValue::COPY_OWN);
    }
    VEXO::CQVZfileFormat writer;
    writer.SetWriteLittleEndian(true);
    char* file = nullptr;
    unsigned fileSize = 0;
    std::vector<char> bytes;
    if (writer.WriteFile(source, &file, fileSize) == VEXO::RES_OK) {
        bytes.assign(file, file + fileSize);
    }
    delete[] file;
    return bytes;
}

VEXO::RESULT RecallFile(CSystemImageContainer& images, const std::vector<char>& file) {
    VEXO::CImageBuffer read(VEXO::CImageBuffer::READ_LOAD_PARTS | VEXO::CImageBuffer::READ_TAG_LIST);
    read.SetFileMode(VEXO::CFileFormat::FILEFORMAT_QVZ);
    VEXO::RESULT result = images.InitStandalone({});
    if (result == VEXO::RES_OK) {
        result = read.ReadBuffer(file.data(), static_cast<unsigned>(file.size()));
    }
    if (result == VEXO::RES_OK) {
        result = images.RecallBuffer(read, SYSIMG_TYPE_FIRST, false);
    }
    return result;
}

VEXO::RESULT RecallImage(CSystemImageContainer& images, const std::vector<char>& basicRecord,
                         std::uint16_t width, std::uint16_t height,
                         const std::vector<std::uint16_t>& signals) {
    const std::vector<char> file = ImageFile(basicRecord, width, height, signals);
    return file.empty() ? VEXO::ERR_BAD_DATA : RecallFile(images, file);
}

VEXO::RESULT RecallImage(CSystemImageContainer& images, std::uint16_t width, std::uint16_t height,
                         const std::vector<std::uint16_t>& signals) {
    return RecallImage(images, BasicRecord(width, height), width, height, signals);
}

}  // namespace measure_fuzz
